// The modal loop: EndDialog's result, nesting to any depth with owners
// disabled and enabled again, dialogs without an owner, and WM_QUIT, which
// ends every loop, is posted again and leaves 0 as the result.
#include "dialogs_fixture.h"

namespace layer::testing {
namespace {

TEST_F(DialogsTest, EndDialogResultIsReturnedAndTheDialogIsGone) {
  DialogScript script;
  HWND found = nullptr;
  script.steps.push_back([&](HWND dialog) {
    // A template naming no class makes a "#32770": that is how another program finds it.
    found = FindWindowA("#32770", "Plain");
    EndDialog(dialog, 42);
  });
  script.steps.push_back([&](HWND) { ADD_FAILURE() << "the loop ran on after EndDialog"; });
  EXPECT_EQ(runDialog(IDD_PLAIN, nullptr, script), 42);
  EXPECT_EQ(found, script.dialog);
  EXPECT_FALSE(IsWindow(script.dialog));
}

// What the innermost box saw, recorded by its timer.
struct BoxWitness {
  HWND outer = nullptr;
  HWND inner = nullptr;
  bool sawBox = false;
  bool outerEnabled = true;
  bool innerEnabled = true;
};
BoxWitness boxWitness;

void CALLBACK pressEnterOnNestedBox(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  KillTimer(hwnd, id);
  HWND box = FindWindowA("#32770", "Nested");
  boxWitness.sawBox = box != nullptr && GetWindow(box, GW_OWNER) == boxWitness.inner;
  boxWitness.outerEnabled = IsWindowEnabled(boxWitness.outer);
  boxWitness.innerEnabled = IsWindowEnabled(boxWitness.inner);
  if (box) tap(box, VK_RETURN, "\r");
}

TEST_F(DialogsTest, ModalLoopsNestAMessageBoxInsideADialogInsideADialog) {
  boxWitness = {};
  DialogScript outer;
  DialogScript inner;
  INT_PTR innerResult = 0;
  int boxResult = 0;
  bool outerEnabledUnderInner = true;
  bool innerEnabledAfterBox = false;
  bool outerEnabledAfterInner = false;
  inner.steps.push_back([&](HWND dialog) {
    boxWitness.inner = dialog;
    outerEnabledUnderInner = IsWindowEnabled(boxWitness.outer);
    SetTimer(dialog, 1, 1, pressEnterOnNestedBox);
    boxResult = MessageBoxA(dialog, "Inside", "Nested", MB_OK);
    innerEnabledAfterBox = IsWindowEnabled(dialog);
  });
  inner.steps.push_back([&](HWND dialog) { EndDialog(dialog, 9); });
  outer.steps.push_back([&](HWND dialog) {
    boxWitness.outer = dialog;
    innerResult = runDialog(IDD_PLAIN, dialog, inner);
    outerEnabledAfterInner = IsWindowEnabled(dialog);
  });
  outer.steps.push_back([&](HWND dialog) { EndDialog(dialog, 5); });

  EXPECT_EQ(runDialog(IDD_FORM, nullptr, outer), 5);
  EXPECT_EQ(innerResult, 9);
  EXPECT_EQ(boxResult, IDOK);
  EXPECT_TRUE(boxWitness.sawBox);
  EXPECT_FALSE(outerEnabledUnderInner);
  EXPECT_FALSE(boxWitness.innerEnabled) << "the box disables its owner";
  EXPECT_FALSE(boxWitness.outerEnabled) << "and the outer dialog stays disabled by the inner one";
  EXPECT_TRUE(innerEnabledAfterBox);
  EXPECT_TRUE(outerEnabledAfterInner);
}

void CALLBACK pressEnterOnFocusBox(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  KillTimer(hwnd, id);
  if (HWND box = FindWindowA("#32770", "Focus")) tap(box, VK_RETURN, "\r");
}

// The ways a control gets the focus before a message box takes it away.
enum class FocusWay { NextDlgCtl, SetFocus, PointerPress };
struct FocusCase {
  const char* name;
  FocusWay way;
  int control;
};
void PrintTo(const FocusCase& c, std::ostream* out) { *out << c.name; }

// A press and release in the middle of a control, as the display delivers them.
void clickControl(HWND dialog, HWND control) {
  RECT client;
  GetClientRect(control, &client);
  const Point origin = clientOriginOnSurface(*findLocalWindow(control));
  PointerEvent event;
  event.button = PointerButton::Left;
  event.position = {origin.x + client.right / 2, origin.y + client.bottom / 2};
  for (PointerAction action : {PointerAction::Press, PointerAction::Release}) {
    event.action = action;
    deliverPointerEvent(dialog, event);
  }
}

class FocusAfterMessageBox : public DialogsTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusAfterMessageBox, ComesBackToTheControlThatHadIt) {
  const FocusCase& c = GetParam();
  DialogScript script;
  int focusBefore = 0;
  int focusInBox = 0;
  int focusAfter = 0;
  script.steps.push_back([&](HWND dialog) {
    HWND control = GetDlgItem(dialog, c.control);
    if (c.way == FocusWay::NextDlgCtl) SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    if (c.way == FocusWay::SetFocus) SetFocus(control);
    if (c.way == FocusWay::PointerPress) clickControl(dialog, control);
  });
  script.steps.push_back([&](HWND dialog) {
    focusBefore = focusedId();
    SetTimer(dialog, 1, 1, pressEnterOnFocusBox);
    MessageBoxA(dialog, "Wait", "Focus", MB_OK);
    focusInBox = IsChild(dialog, GetFocus()) ? focusedId() : 0;
  });
  script.steps.push_back([&](HWND dialog) {
    focusAfter = focusedId();
    EndDialog(dialog, 1);
  });
  ASSERT_EQ(runDialog(IDD_FORM, nullptr, script), 1);
  ASSERT_EQ(focusBefore, c.control);
  EXPECT_EQ(focusInBox, c.control);
  EXPECT_EQ(focusAfter, c.control);
}

// The edit is the first tab stop, where the focus starts: the cases move it elsewhere.
INSTANTIATE_TEST_SUITE_P(DialogLoop, FocusAfterMessageBox,
                         ::testing::Values(FocusCase{"NextDlgCtl", FocusWay::NextDlgCtl, IDC_CHECK},
                                           FocusCase{"SetFocus", FocusWay::SetFocus, IDC_CHECK},
                                           FocusCase{"PressOnPushButton", FocusWay::PointerPress, IDC_OR},
                                           FocusCase{"PressOnCheckBox", FocusWay::PointerPress, IDC_CHECK}),
                         [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

TEST_F(DialogsTest, DialogWithoutOwnerLeavesOtherWindowsEnabled) {
  DialogScript main;
  DialogScript about;
  about.endOnCommand = true;
  bool mainEnabled = false;
  INT_PTR aboutResult = 0;
  about.steps.push_back([&](HWND dialog) {
    mainEnabled = IsWindowEnabled(main.dialog);
    tap(dialog, VK_ESCAPE, "\x1b");
  });
  main.steps.push_back([&](HWND) { aboutResult = runDialog(IDD_ABOUT, nullptr, about); });
  main.steps.push_back([&](HWND dialog) { EndDialog(dialog, 1); });
  EXPECT_EQ(runDialog(IDD_FORM, nullptr, main), 1);
  EXPECT_TRUE(mainEnabled);
  EXPECT_EQ(aboutResult, IDCANCEL);
}

// The ways an About box closes: its button, Enter, Escape and the close box.
struct CloseCase {
  const char* name;
  int expected;
};
void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class AboutBoxCloses : public DialogsTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(AboutBoxCloses, WithTheCommandOfEachWay) {
  const std::string way = GetParam().name;
  DialogScript about;
  about.endOnCommand = true;
  about.steps.push_back([&](HWND dialog) {
    if (way == "Enter") tap(dialog, VK_RETURN, "\r");
    if (way == "Escape") tap(dialog, VK_ESCAPE, "\x1b");
    if (way == "CloseBox") deliverCloseRequest(dialog);
    if (way == "Button") SendDlgItemMessageA(dialog, IDC_ABOUT_OK, BM_CLICK, 0, 0);
  });
  EXPECT_EQ(runDialog(IDD_ABOUT, nullptr, about), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(DialogLoop, AboutBoxCloses,
                         ::testing::Values(CloseCase{"Enter", IDOK}, CloseCase{"Escape", IDCANCEL},
                                           CloseCase{"CloseBox", IDCANCEL}, CloseCase{"Button", IDC_ABOUT_OK}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// After a loop ended by WM_QUIT the quit waits in the queue again.
bool takeQuit(WPARAM& code) {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
  code = msg.wParam;
  return msg.message == WM_QUIT;
}

TEST_F(DialogsTest, QuitPostedToTheDialogEndsTheLoopWithZero) {
  DialogScript script;
  script.steps.push_back([&](HWND dialog) {
    // The programs' Exit item does exactly this, without EndDialog.
    PostMessageA(dialog, WM_QUIT, 0, 0);
    script.stopped = true;
  });
  EXPECT_EQ(runDialog(IDD_PLAIN, nullptr, script), 0);
  EXPECT_FALSE(IsWindow(script.dialog));
  WPARAM code = 99;
  ASSERT_TRUE(takeQuit(code)) << "the quit is posted again for the loop outside";
  EXPECT_EQ(code, 0u);
}

TEST_F(DialogsTest, QuitEndsEveryNestedLoopAndIsPostedAgainEachTime) {
  DialogScript outer;
  DialogScript inner;
  INT_PTR innerResult = -1;
  inner.steps.push_back([&](HWND) {
    PostQuitMessage(42);
    inner.stopped = true;
  });
  inner.steps.push_back([&](HWND) { ADD_FAILURE() << "the inner loop ran on after the quit"; });
  outer.steps.push_back([&](HWND dialog) {
    innerResult = runDialog(IDD_PLAIN, dialog, inner);
    outer.stopped = true;
  });
  outer.steps.push_back([&](HWND) { ADD_FAILURE() << "the outer loop ran on after the quit"; });
  EXPECT_EQ(runDialog(IDD_FORM, nullptr, outer), 0);
  EXPECT_EQ(innerResult, 0);
  WPARAM code = 0;
  ASSERT_TRUE(takeQuit(code));
  EXPECT_EQ(code, 42u);
  EXPECT_TRUE(outer.clickedIds().empty());
}

}  // namespace
}  // namespace layer::testing
