// The edit and the PRIMARY selection of X: a selection made with the keys or
// the mouse is offered once it is made (a drag when the button comes up), a
// password never is, and a middle click pastes PRIMARY where it points,
// unless the edit is read-only. The headless display keeps PRIMARY in memory.
#include <string>

#include "controls_fixture.h"
#include "user/clipboard.h"

namespace layer::testing {
namespace {

constexpr Rect kFieldRect{8, 32, 106, 52};
constexpr int kFieldId = 1000;

std::string primaryNow() {
  std::string text;
  primaryText(text);
  return text;
}

std::string textOf(HWND hwnd) {
  char buffer[64] = {};
  GetWindowTextA(hwnd, buffer, sizeof buffer);
  return buffer;
}

class EditPrimaryTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    setPrimaryText("");
  }
  HWND field(const char* text, DWORD style = ES_AUTOHSCROLL) {
    HWND edit = add("Edit", text, WS_BORDER | WS_TABSTOP | style, kFieldId, kFieldRect);
    SetFocus(edit);
    pump();
    return edit;
  }
  void middleClick(HWND edit, Point at) {
    for (PointerAction action : {PointerAction::Press, PointerAction::Release}) {
      test_input::pointer(parent_, action, onSurface(edit, at), action == PointerAction::Press ? MK_MBUTTON : 0,
                          GetTickCount(), PointerButton::Middle);
    }
    pump();
  }
};

TEST_F(EditPrimaryTest, ASelectionIsOfferedOnceItIsMade) {
  HWND edit = field("1F2E");
  SendMessageA(edit, EM_SETSEL, 4, 4);
  chord(VK_SHIFT, VK_LEFT);
  EXPECT_EQ(primaryNow(), "E");
  chord(VK_SHIFT, VK_HOME);
  EXPECT_EQ(primaryNow(), "1F2E");

  // A drag: nothing while the button is held, the selection when it comes up.
  setPrimaryText("");
  SetWindowTextA(edit, "ABCDEF");
  SendMessageA(edit, EM_SETSEL, 0, 0);
  press(edit, {4, 10});
  move(edit, {30, 10});
  EXPECT_EQ(primaryNow(), "");
  release(edit, {30, 10});
  EXPECT_FALSE(primaryNow().empty());
  EXPECT_EQ(textOf(edit).rfind(primaryNow(), 0), 0u) << primaryNow();
}

TEST_F(EditPrimaryTest, APasswordIsNeverOffered) {
  HWND edit = field("secret", ES_AUTOHSCROLL | ES_PASSWORD);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  chord(VK_SHIFT, VK_HOME);
  EXPECT_EQ(primaryNow(), "");
}

TEST_F(EditPrimaryTest, AMiddleClickPastesWhereItPoints) {
  HWND edit = field("ab");
  setPrimaryText("XY");
  middleClick(edit, {90, 10});  // past the end of the text
  EXPECT_EQ(textOf(edit), "abXY");
  // One undo step takes the paste back.
  SendMessageA(edit, WM_UNDO, 0, 0);
  EXPECT_EQ(textOf(edit), "ab");

  SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
  middleClick(edit, {90, 10});
  EXPECT_EQ(textOf(edit), "ab");
}

}  // namespace
}  // namespace layer::testing
