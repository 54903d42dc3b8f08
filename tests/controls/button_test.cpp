// Buttons through real windows: when a click counts, Space, BM_CLICK,
// check boxes and the radio group rule.

#include "controls_fixture.h"

namespace layer::testing {
namespace {

constexpr Rect kButtonRect{20, 20, 95, 43};  // 50 x 14 dialog units
constexpr Point kInside{30, 10};
constexpr Point kOutside{200, 10};
constexpr int kButtonId = 1034;

Notification clickedBy(HWND button, int id) { return {WORD(id), BN_CLICKED, button}; }

class ButtonTest : public ControlsTest {};

TEST_F(ButtonTest, PressAndReleaseInsideClicksOnce) {
  HWND button = add("Button", "Bin Convert", BS_PUSHBUTTON | WS_TABSTOP, kButtonId, kButtonRect);
  press(button, kInside);
  EXPECT_TRUE(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(GetCapture(), button);
  EXPECT_EQ(GetFocus(), button);
  EXPECT_TRUE(commandsFrom(button).empty()) << "the click comes on release";
  release(button, kInside);
  EXPECT_FALSE(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(commandsFrom(button), std::vector<Notification>{clickedBy(button, kButtonId)});
}

TEST_F(ButtonTest, ReleaseOutsideDoesNotClickAndThePressedLookFollowsThePointer) {
  HWND button = add("Button", "Send", BS_PUSHBUTTON, kButtonId, kButtonRect);
  press(button, kInside);
  move(button, kOutside);
  EXPECT_FALSE(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
  move(button, kInside);
  EXPECT_TRUE(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
  move(button, kOutside);
  release(button, kOutside);
  EXPECT_TRUE(commandsFrom(button).empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ButtonTest, DisabledButtonSendsNothing) {
  HWND button = add("Button", "Send", BS_PUSHBUTTON, kButtonId, kButtonRect);
  EnableWindow(button, FALSE);
  clickAt(button, kInside);
  SendMessageA(button, BM_CLICK, 0, 0);
  EXPECT_TRUE(commandsFrom(button).empty());
}

TEST_F(ButtonTest, SpaceDownShowsPressedAndSpaceUpClicks) {
  HWND button = add("Button", "Send", BS_PUSHBUTTON | WS_TABSTOP, kButtonId, kButtonRect);
  SetFocus(button);
  key(VK_SPACE, true, " ");
  EXPECT_TRUE(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_TRUE(commandsFrom(button).empty());
  key(VK_SPACE, false);
  EXPECT_FALSE(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(commandsFrom(button), std::vector<Notification>{clickedBy(button, kButtonId)});
}

TEST_F(ButtonTest, BmClickClicksWithoutThePointer) {
  HWND button = add("Button", "Send", BS_PUSHBUTTON, kButtonId, kButtonRect);
  SendMessageA(button, BM_CLICK, 0, 0);
  EXPECT_EQ(commandsFrom(button), std::vector<Notification>{clickedBy(button, kButtonId)});
}

TEST_F(ButtonTest, DialogCodesTellTheKindOfButton) {
  struct Case {
    DWORD style;
    LRESULT code;
  };
  const Case cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},  {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON}, {BS_AUTOCHECKBOX, DLGC_BUTTON},
      {BS_AUTOCHECKBOX | BS_PUSHLIKE, DLGC_BUTTON},
  };
  for (const Case& c : cases) {
    HWND button = add("Button", "", c.style, 1, kButtonRect);
    EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0), c.code) << std::hex << c.style;
    DestroyWindow(button);
  }
  // BM_SETSTYLE turns a push button into the default one and back.
  HWND button = add("Button", "OK", BS_PUSHBUTTON, 1, kButtonRect);
  SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}

TEST_F(ButtonTest, AutoCheckBoxTogglesThenNotifies) {
  HWND box = add("Button", "Check1", BS_AUTOCHECKBOX | WS_TABSTOP, 1001, {90, 7, 105, 23});
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  clickAt(box, {7, 8});
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageA(box, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(commandsFrom(box).size(), 2u);
  // BM_SETCHECK changes the state quietly.
  SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(commandsFrom(box).size(), 2u);
  // A push-like box toggles the same way.
  HWND bit = add("Button", "", BS_AUTOCHECKBOX | BS_PUSHLIKE, 1040, {120, 7, 135, 23});
  clickAt(bit, {7, 8});
  EXPECT_EQ(SendMessageA(bit, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(codesFrom(bit), std::vector<WORD>{BN_CLICKED});
}

// The viewer's layout: a group that starts at a WS_GROUP static, two radio
// buttons with a plain static between them, and the next WS_GROUP static
// closing the group; one more radio button in each neighbouring group.
class RadioGroupTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    before = add("Button", "", BS_AUTORADIOBUTTON | WS_GROUP, 10, {5, 5, 20, 21});
    add("Static", "0", SS_CENTER | WS_GROUP | WS_BORDER, 1042, {30, 5, 90, 21});
    first = add("Button", "", BS_AUTORADIOBUTTON, 1043, {100, 5, 115, 21});
    add("Static", "between", SS_LEFT, -1, {120, 5, 170, 21});
    second = add("Button", "", BS_AUTORADIOBUTTON, 1044, {180, 5, 195, 21});
    add("Static", "Binary String", SS_LEFT | WS_GROUP, -1, {200, 5, 260, 21});
    after = add("Button", "", BS_AUTORADIOBUTTON, 11, {270, 5, 285, 21});
  }
  static LRESULT checkOf(HWND radio) { return SendMessageA(radio, BM_GETCHECK, 0, 0); }

  HWND before = nullptr, first = nullptr, second = nullptr, after = nullptr;
};

TEST_F(RadioGroupTest, ClickChecksItAndClearsOnlyItsOwnGroup) {
  for (HWND radio : {before, first, after}) SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
  clickAt(second, {7, 8});
  EXPECT_EQ(checkOf(second), BST_CHECKED);
  EXPECT_EQ(checkOf(first), BST_UNCHECKED);
  EXPECT_EQ(checkOf(before), BST_CHECKED);
  EXPECT_EQ(checkOf(after), BST_CHECKED);
  EXPECT_EQ(codesFrom(second), std::vector<WORD>{BN_CLICKED});
  EXPECT_TRUE(commandsFrom(first).empty()) << "a cleared radio button does not notify";

  clickAt(first, {7, 8});
  EXPECT_EQ(checkOf(first), BST_CHECKED);
  EXPECT_EQ(checkOf(second), BST_UNCHECKED);
}

TEST_F(RadioGroupTest, SetCheckClearsNoSiblingAndSendsNothing) {
  SendMessageA(first, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(second, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(checkOf(first), BST_CHECKED);
  EXPECT_EQ(checkOf(second), BST_CHECKED);
  EXPECT_TRUE(parentLog().commands.empty());
}

}  // namespace
}  // namespace layer::testing
