// Every control in every state on one panel, saved as controls_look.png in
// the build directory for people to look at, with the facts about the
// pixels that matter checked here.
//
// Columns: normal, pressed, checked, focused, disabled. Focus can be on one
// control at a time, so the focused column is copied in control by control.

#include <array>
#include <functional>

#include "controls_fixture.h"
#include "gdi/font.h"
#include "gdi/png.h"

namespace layer::testing {
namespace {

enum Column { kNormal, kPressed, kChecked, kFocused, kDisabled, kColumns };
constexpr int kColumnWidth = 92;
constexpr int kLeft = 6;
constexpr int kRowGap = 6;
// How much lighter than the grey text colour an anti-aliased grey pixel may be.
constexpr int kInkMargin = 0x30;

const std::string kBinaryString = "1 0 1 0 1 1 1 1 0 0 0 0 1 1 1 1 1 0 1 0 1 1 1 1 0 0 0 0 1 1 1 1";

struct Row {
  const char* className;
  const char* text;
  DWORD style;
  Size size;
};

// Sizes are the dialog-unit sizes of the two programs at 6 x 13 base units.
const Row kRows[] = {
    {"Button", "Send", BS_PUSHBUTTON, {75, 23}},
    {"Button", "Reset Comunication", BS_PUSHBUTTON | BS_MULTILINE, {75, 33}},
    {"Button", "&Check me", BS_AUTOCHECKBOX, {80, 16}},
    {"Button", "Check1", BS_AUTOCHECKBOX, {15, 16}},
    {"Button", "", BS_AUTOCHECKBOX | BS_PUSHLIKE, {15, 16}},
    {"Button", "Arrived", BS_AUTORADIOBUTTON, {80, 16}},
    {"Button", "", BS_AUTORADIOBUTTON, {15, 16}},
    {"Edit", "DEADBEEF", WS_BORDER | ES_AUTOHSCROLL, {83, 20}},
    {"Static", "Recived", SS_LEFT, {80, 16}},
};
constexpr int kPushRow = 0, kBitRow = 4, kSmallRadioRow = 6, kEditRow = 7;

class LookTest : public ControlsTest {
 protected:
  Rect surfaceRectOf(HWND control) {
    RECT client;
    GetClientRect(control, &client);
    const Point origin = onSurface(control, {0, 0});
    return {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  }
  Surface& topSurface() { return findLocalWindow(parent_)->top->surface; }

  // Builds the grid; returns the controls by row and column.
  void buildGrid() {
    int y = kLeft;
    for (const Row& row : kRows) {
      std::array<HWND, kColumns> line{};
      for (int column = 0; column < kColumns; ++column) {
        const Rect r = Rect::fromPointSize({kLeft + column * kColumnWidth, y}, row.size);
        line[column] = add(row.className, row.text, row.style | WS_TABSTOP, 100 + column, r);
        // Radio buttons get a group each so checking one clears none.
        SetWindowLongA(line[column], GWL_STYLE, GetWindowLongA(line[column], GWL_STYLE) | WS_GROUP);
      }
      grid.push_back(line);
      y += row.size.cy + kRowGap;
    }
    nextY = y;
  }

  void setStates() {
    for (auto& line : grid) {
      SendMessageA(line[kPressed], BM_SETSTATE, TRUE, 0);
      SendMessageA(line[kChecked], BM_SETCHECK, BST_CHECKED, 0);
      SendMessageA(line[kDisabled], BM_SETCHECK, BST_CHECKED, 0);
      EnableWindow(line[kDisabled], FALSE);
    }
    SendMessageA(grid[kPushRow][kChecked], BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);  // the default look
    SendMessageA(grid[kEditRow][kPressed], WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>("0123456789ABCDEF0123456789"));  // scrolled to the end below
    SendMessageA(grid[kEditRow][kPressed], EM_SETSEL, 26, 26);
    SendMessageA(grid[kEditRow][kChecked], EM_SETREADONLY, TRUE, 0);
    for (int column : {kNormal, kChecked, kFocused, kDisabled}) SendMessageA(grid[kEditRow][column], EM_SETSEL, 2, 6);
  }

  void addPanelStatics() {
    int y = nextY;
    add("Static", "X", SS_CENTER | WS_BORDER, 1042, Rect::fromPointSize({kLeft, y}, {15, 16}));
    add("Static", "C", SS_CENTER, -1, Rect::fromPointSize({kLeft + 30, y}, {15, 16}));
    add("Static", "Hex String", SS_LEFT | SS_CENTERIMAGE, -1, Rect::fromPointSize({kLeft + 60, y}, {60, 24}));
    hexDisplay = add("Static", "AF0FAF0F", SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN | WS_BORDER, 1043,
                     Rect::fromPointSize({kLeft + 129, y}, {186, 24}));
    add("Static", "A wrapped left label over two lines", SS_LEFT, -1, Rect::fromPointSize({kLeft + 330, y}, {110, 30}));
    y += 36;
    binaryDisplay = add("Static", kBinaryString.c_str(), SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN | WS_BORDER, 1045,
                        Rect::fromPointSize({kLeft, y}, {345, 24}));
    add("Button", "Group", BS_GROUPBOX, -1, Rect::fromPointSize({kLeft + 355, y - 4}, {100, 40}));
    y += 32;
    add("Edit", "centred", WS_BORDER | ES_CENTER, 1, Rect::fromPointSize({kLeft, y}, {98, 20}));
    add("Edit", "right", WS_BORDER | ES_RIGHT, 2, Rect::fromPointSize({kLeft + 110, y}, {98, 20}));
    add("Button", "A &multiline check box that wraps", BS_AUTOCHECKBOX | BS_MULTILINE, 3,
        Rect::fromPointSize({kLeft + 220, y}, {120, 28}));
  }

  // The focused column: one control at a time, copied onto the picture.
  void paintFocusedColumn(Surface& picture) {
    for (auto& line : grid) {
      HWND control = line[kFocused];
      SetFocus(control);
      if (control == grid[kEditRow][kFocused]) SendMessageA(control, EM_SETSEL, 2, 6);
      UpdateWindow(parent_);
      pump();
      const Rect r = surfaceRectOf(control);
      picture.copyFrom(topSurface(), r, r.topLeft());
    }
  }

  int countPixels(const Surface& s, Rect r, const std::function<bool(Color)>& match) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) count += match(s.pixel(x, y));
    return count;
  }

  std::vector<std::array<HWND, kColumns>> grid;
  int nextY = 0;
  HWND hexDisplay = nullptr, binaryDisplay = nullptr;
};

TEST_F(LookTest, EveryControlInEveryStateLooksRight) {
  buildGrid();
  setStates();
  addPanelStatics();
  SetFocus(parent_);
  UpdateWindow(parent_);
  pump();
  Surface picture = topSurface();
  paintFocusedColumn(picture);
  ASSERT_TRUE(writePng(picture, std::string(CONTROLS_OUTPUT_DIR) + "/controls_look.png"));

  auto isWhite = [](Color c) { return c == colors::white; };
  auto isInk = [](Color c) { return redOf(c) < 0x60 && greenOf(c) < 0x60 && blueOf(c) < 0x60; };

  // A checked bit box is plainly different from an unchecked one: its inside
  // is the half-tone, not the flat face.
  const Rect plainBit = surfaceRectOf(grid[kBitRow][kNormal]).inflated(-3, -3);
  const Rect checkedBit = surfaceRectOf(grid[kBitRow][kChecked]).inflated(-3, -3);
  EXPECT_EQ(countPixels(picture, plainBit, isWhite), 0);
  EXPECT_GT(countPixels(picture, checkedBit, isWhite), plainBit.width() * plainBit.height() / 3);

  // A checked radio button has its dot; an unchecked one has none.
  auto centre = [&](HWND h) { return surfaceRectOf(h).inflated(-5, -6); };
  EXPECT_EQ(countPixels(picture, centre(grid[kSmallRadioRow][kNormal]), isInk), 0);
  EXPECT_GT(countPixels(picture, centre(grid[kSmallRadioRow][kChecked]), isInk), 4);

  // The selection shows in the focused edit only.
  auto isHighlight = [](Color c) { return c == colors::highlight; };
  EXPECT_EQ(countPixels(picture, surfaceRectOf(grid[kEditRow][kNormal]), isHighlight), 0);
  EXPECT_GT(countPixels(picture, surfaceRectOf(grid[kEditRow][kFocused]), isHighlight), 20);

  // A disabled push button's caption is grey, never black.
  const Rect disabledFace = surfaceRectOf(grid[kPushRow][kDisabled]).inflated(-3, -3);
  EXPECT_EQ(countPixels(picture, disabledFace, [](Color c) { return c == colors::black; }), 0);
  // Its ink is the grey text colour, with the anti-aliased edges between it
  // and the face: count what is clearly darker than the face.
  auto isGreyInk = [](Color c) { return c != colors::black && redOf(c) <= redOf(colors::grayText) + kInkMargin; };
  EXPECT_GT(countPixels(picture, disabledFace, isGreyInk), 10);

  // The 63-character binary string fits its sunken box, with ink inside.
  const Font& font = Font::defaultGui();
  EXPECT_LE(font.textWidth(kBinaryString), 345 - 4);
  EXPECT_GT(countPixels(picture, surfaceRectOf(binaryDisplay).inflated(-2, -2), isInk), 100);
}

}  // namespace
}  // namespace layer::testing
