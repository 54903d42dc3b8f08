// The single-line edit through real windows: the text messages, the
// notifications, the keyboard and mouse, and the clipboard.

#include <algorithm>
#include <cstring>
#include <functional>

#include "controls_fixture.h"
#include "gdi/font.h"
#include "user/clipboard.h"
#include "user/window_manager.h"

namespace layer::testing {
namespace {

constexpr DWORD kFieldStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// Where the caret of an empty field stands: past WS_BORDER's line and the text margin.
constexpr int kCaretX = 2;
constexpr Rect kFieldRect{8, 32, 106, 52};  // 65 x 12 dialog units
constexpr int kFieldId = 1000;

std::string textOf(HWND hwnd) {
  char buffer[256] = {};
  GetWindowTextA(hwnd, buffer, sizeof buffer);
  return buffer;
}

std::pair<DWORD, DWORD> selectionOf(HWND edit) {
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

class EditTest : public ControlsTest {
 protected:
  HWND field(const char* text = "", DWORD style = kFieldStyle) {
    return add("Edit", text, style, kFieldId, kFieldRect);
  }
};

TEST_F(EditTest, GetTextCopiesWhatFitsWithATerminator) {
  HWND edit = field("DEADBEEF");
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, 5, reinterpret_cast<LPARAM>(buffer)), 4);
  EXPECT_STREQ(buffer, "DEAD");
  EXPECT_EQ(buffer[5], 'x') << "nothing written past the buffer";
  EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
  EXPECT_EQ(buffer[0], 'D');
  EXPECT_EQ(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0), 8);
  EXPECT_EQ(textOf(edit), "DEADBEEF");
}

TEST_F(EditTest, SetTextSendsUpdateThenChangeAndResetsTheSelection) {
  HWND edit = field("old");
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SetWindowTextA(edit, "\xE8 new");
  EXPECT_EQ(codesFrom(edit), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(textOf(edit), "\xE8 new");
  EXPECT_EQ(selectionOf(edit), (std::pair<DWORD, DWORD>{0, 0}));
}

TEST_F(EditTest, TypingChangesTheTextAndNotifiesEachTime) {
  HWND edit = field();
  clickAt(edit, {5, 10});
  ASSERT_EQ(GetFocus(), edit);
  parentLog().commands.clear();
  type("ab");
  EXPECT_EQ(textOf(edit), "ab");
  EXPECT_EQ(codesFrom(edit), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  // Control characters and the dialog's keys are refused.
  SendMessageA(edit, WM_CHAR, '\t', 0);
  SendMessageA(edit, WM_CHAR, '\r', 0);
  SendMessageA(edit, WM_CHAR, 0x01, 0);
  EXPECT_EQ(textOf(edit), "ab");
  EXPECT_EQ(SendMessageA(edit, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}

TEST_F(EditTest, EditingKeysWorkThroughTheKeyboard) {
  HWND edit = field("one two");
  SetFocus(edit);
  tap(VK_END);
  chord(VK_CONTROL, VK_LEFT);
  EXPECT_EQ(selectionOf(edit), (std::pair<DWORD, DWORD>{4, 4}));
  chord(VK_SHIFT, VK_END);
  EXPECT_EQ(selectionOf(edit), (std::pair<DWORD, DWORD>{4, 7}));
  tap(VK_BACK);
  EXPECT_EQ(textOf(edit), "one ");
  chord(VK_CONTROL, 'Z');
  EXPECT_EQ(textOf(edit), "one two");
  chord(VK_CONTROL, 'A');
  EXPECT_EQ(selectionOf(edit), (std::pair<DWORD, DWORD>{0, 7}));
  tap(VK_DELETE);
  EXPECT_EQ(textOf(edit), "");
}

TEST_F(EditTest, CutAndPasteGoThroughTheClipboard) {
  HWND source = field("abcdef");
  HWND target = add("Edit", "12", kFieldStyle, kFieldId + 2, {8, 60, 106, 80});
  SetFocus(source);
  SendMessageA(source, EM_SETSEL, 1, 3);
  chord(VK_CONTROL, 'X');
  EXPECT_EQ(textOf(source), "adef");
  std::string clip;
  ASSERT_TRUE(clipboardText(clip));
  EXPECT_EQ(clip, "bc");

  SetFocus(target);
  SendMessageA(target, EM_SETSEL, 1, 1);
  chord(VK_CONTROL, 'V');
  EXPECT_EQ(textOf(target), "1bc2");
  chord(VK_SHIFT, VK_INSERT);
  EXPECT_EQ(textOf(target), "1bcbc2");

  // The messages do the same without keys; WM_COPY leaves the text alone.
  SendMessageA(target, EM_SETSEL, 0, 1);
  SendMessageA(target, WM_COPY, 0, 0);
  ASSERT_TRUE(clipboardText(clip));
  EXPECT_EQ(clip, "1");
  SendMessageA(target, WM_CLEAR, 0, 0);
  EXPECT_EQ(textOf(target), "bcbc2");
  SendMessageA(target, WM_PASTE, 0, 0);
  EXPECT_EQ(textOf(target), "1bcbc2");
}

// Keys typed in the same breath as a click on another field, before the
// program has read the click, go to the field the click gives the keyboard
// to, as on Windows, where input belongs to the window that has the
// keyboard when the program reads it. A key message a program posts to a
// field of its choice stays with that field.
TEST_F(EditTest, KeysTypedRightAfterAClickGoToTheFieldClicked) {
  HWND first = field();
  HWND second = add("Edit", "", kFieldStyle, kFieldId + 2, {8, 60, 106, 80});
  SetFocus(first);
  test_input::setPacing(test_input::Pacing::AsItComes);
  clickAt(second, {5, 10});
  type("ab");
  pump();
  EXPECT_EQ(GetFocus(), second);
  EXPECT_EQ(textOf(first), "");
  EXPECT_EQ(textOf(second), "ab");

  PostMessageA(first, WM_KEYDOWN, 'C', 1);
  pump();
  EXPECT_EQ(textOf(first), "c");
  EXPECT_EQ(textOf(second), "ab");
}

TEST_F(EditTest, ReadOnlyRefusesChangesButCopies) {
  HWND edit = field("fixed", kFieldStyle | ES_READONLY);
  setClipboardText("before");
  SetFocus(edit);
  type("x");
  tap(VK_BACK);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, WM_CUT, 0, 0);
  EXPECT_EQ(textOf(edit), "fixed");
  std::string clip;
  ASSERT_TRUE(clipboardText(clip));
  EXPECT_EQ(clip, "fixed") << "WM_CUT copies even when it may not delete";
}

TEST_F(EditTest, TheLimitShortensInsertionsAndReportsMaxText) {
  HWND edit = field();
  SendMessageA(edit, EM_LIMITTEXT, 3, 0);
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("12345"));
  EXPECT_EQ(textOf(edit), "123");
  EXPECT_EQ(codesFrom(edit), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));
  EXPECT_TRUE(SendMessageA(edit, EM_CANUNDO, 0, 0));
  EXPECT_TRUE(SendMessageA(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(textOf(edit), "");
}

TEST_F(EditTest, WithoutAutoScrollTypingStopsAtTheRightEdge) {
  HWND narrow = add("Edit", "", WS_BORDER, 1, {8, 8, 40, 28});
  HWND scrolling = add("Edit", "", WS_BORDER | ES_AUTOHSCROLL, 2, {8, 40, 40, 60});
  const std::string longText(40, 'W');
  for (HWND edit : {narrow, scrolling}) {
    SetFocus(edit);
    for (char c : longText) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
  }
  const size_t narrowLength = textOf(narrow).size();
  EXPECT_GT(narrowLength, 0u);
  EXPECT_LT(narrowLength, longText.size());
  EXPECT_EQ(textOf(scrolling), longText);
  const std::vector<WORD> codes = codesFrom(narrow);
  EXPECT_NE(std::find(codes.begin(), codes.end(), EN_MAXTEXT), codes.end());
}

TEST_F(EditTest, MouseClickDragShiftClickAndDoubleClick) {
  HWND edit = field("alpha beta");
  clickAt(edit, {3, 10});
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(selectionOf(edit), (std::pair<DWORD, DWORD>{0, 0}));
  // Press at the start and drag to the far right: everything is selected.
  press(edit, {3, 10});
  EXPECT_EQ(GetCapture(), edit);
  move(edit, {95, 10});
  release(edit, {95, 10});
  EXPECT_EQ(selectionOf(edit), (std::pair<DWORD, DWORD>{0, 10}));
  EXPECT_EQ(GetCapture(), nullptr);
  // Shift+click keeps the anchor at the start.
  clickAt(edit, {3, 10});
  clickAt(edit, {95, 10}, MK_SHIFT);
  EXPECT_EQ(selectionOf(edit), (std::pair<DWORD, DWORD>{0, 10}));
  doubleClickAt(edit, {8, 10});
  EXPECT_EQ(selectionOf(edit), (std::pair<DWORD, DWORD>{0, 5}));
}

// The caret blinks on the edit's timer while it has the focus, and is gone
// without the focus.
TEST_F(EditTest, CaretBlinksOnlyWhileFocused) {
  constexpr UINT_PTR kCaretTimer = 1;
  HWND edit = field();
  // An empty edit's caret stands just inside the 1-pixel border and the margin.
  const Point caretPixel = onSurface(edit, {kCaretX, 10});
  auto caretShows = [&] {
    UpdateWindow(parent_);
    pump();
    return findLocalWindow(parent_)->top->surface.pixel(caretPixel.x, caretPixel.y) == colors::black;
  };
  EXPECT_FALSE(caretShows());
  SetFocus(edit);
  EXPECT_TRUE(caretShows());
  SendMessageA(edit, WM_TIMER, kCaretTimer, 0);
  EXPECT_FALSE(caretShows());
  SendMessageA(edit, WM_TIMER, kCaretTimer, 0);
  EXPECT_TRUE(caretShows());
  SetFocus(parent_);
  EXPECT_FALSE(caretShows());
  SendMessageA(edit, WM_TIMER, kCaretTimer, 0);
  EXPECT_FALSE(caretShows());
}

// Ten seconds after the last key or click the caret rests: shown steadily,
// with no timer left to wake the program. The next key or click, even one
// that changes nothing, sets it blinking again. The timers' clock is moved
// on rather than waited for.
TEST_F(EditTest, CaretRestsWithoutInputAndWakesOnTheNextKeyOrClick) {
  constexpr uint64_t kBlinkMs = 530;
  constexpr uint64_t kRestMs = 10000;
  struct Case {
    const char* what;
    std::function<void()> wake;
  };
  HWND edit = field();
  const Case cases[] = {
      {"a character typed", [this] { type("a"); }},
      {"a key that changes nothing", [this] { tap(VK_SHIFT); }},
      {"a click",
       [this, edit] {
         clickAt(edit, {3, 10});
       }},
  };
  // The caret stands after the text: at the end, once something is typed.
  auto caretShows = [&] {
    UpdateWindow(parent_);
    pump();
    const Font& font = fontOf(reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0)));
    const Point caretPixel = onSurface(edit, {kCaretX + font.textWidth(textOf(edit)), 10});
    return findLocalWindow(parent_)->top->surface.pixel(caretPixel.x, caretPixel.y) == colors::black;
  };
  auto after = [&](uint64_t ms) {
    advanceTimerClockForTesting(ms);
    pump();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetWindowTextA(edit, "");
    SetFocus(edit);
    pump();
    after(kRestMs - 100);
    EXPECT_GE(millisecondsToNextTimer(), 0) << "rested too early";
    after(100);
    EXPECT_EQ(millisecondsToNextTimer(), -1) << "a timer is still armed after the rest";
    EXPECT_TRUE(caretShows()) << "a resting caret is shown";
    after(60000);
    EXPECT_TRUE(caretShows());

    c.wake();
    EXPECT_GE(millisecondsToNextTimer(), 0) << "the caret did not wake";
    EXPECT_TRUE(caretShows());
    after(kBlinkMs);
    EXPECT_FALSE(caretShows()) << "the caret does not blink again";
    after(kBlinkMs);
    EXPECT_TRUE(caretShows());
    SetFocus(parent_);
  }
}

TEST_F(EditTest, SetSelHandlesMinusOne) {
  HWND edit = field("hello");
  SendMessageA(edit, EM_SETSEL, 0, -1);
  EXPECT_EQ(selectionOf(edit), (std::pair<DWORD, DWORD>{0, 5}));
  EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), MAKELRESULT(0, 5));
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(selectionOf(edit), (std::pair<DWORD, DWORD>{5, 5}));
}

}  // namespace
}  // namespace layer::testing
