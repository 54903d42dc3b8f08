// MessageBoxA: a modal "#32770" owned by its owner, which is disabled while
// the box is up and enabled again before the box is destroyed; the text
// static 0xFFFF and the buttons with their return ids; a size that follows
// the text; the warning icon; and the WM_QUIT rule of every modal loop.
#include <ostream>
#include <string>

#include "dialogs_fixture.h"
#include "gdi/color.h"
#include "user/dialog.h"
#include "gdi/font.h"

namespace layer::testing {
namespace {

constexpr const char* kCaption = "Box caption";
// Ticks to wait for the box before giving up (the quit then ends the call with 0).
constexpr int kTicksBeforeGivingUp = 500;

LRESULT CALLBACK ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// What the box looked like, and what the test does to it, one action per
// timer tick (each tick comes once the loop handled the previous one's keys).
struct BoxSession {
  HWND owner = nullptr;
  const char* caption = kCaption;
  std::vector<std::function<void(HWND box)>> actions;
  size_t next = 0;
  int ticks = 0;
  HWND box = nullptr;
  bool ownerEnabledWhileUp = true;
  bool ownerEnabledAtDestroy = false;
  WNDPROC boxProc = nullptr;
};
BoxSession session;

LRESULT CALLBACK boxSpy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) session.ownerEnabledAtDestroy = IsWindowEnabled(session.owner);
  return CallWindowProcA(session.boxProc, hwnd, message, wParam, lParam);
}

void CALLBACK actOnBox(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  if (session.box == nullptr) {
    session.box = FindWindowA("#32770", session.caption);
    if (session.box == nullptr) {
      if (++session.ticks == kTicksBeforeGivingUp) PostQuitMessage(0);
      return;
    }
    session.ownerEnabledWhileUp = IsWindowEnabled(session.owner);
    session.boxProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(session.box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(boxSpy)));
  }
  if (session.next >= session.actions.size()) {
    KillTimer(hwnd, id);
    return;
  }
  session.actions[session.next++](session.box);
}

class MessageBoxTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    session = {};
    WNDCLASSA wc{};
    wc.lpfnWndProc = ownerProc;
    wc.lpszClassName = "BoxOwner";
    RegisterClassA(&wc);
    owner_ = CreateWindowExA(0, "BoxOwner", "Owner", WS_POPUP | WS_VISIBLE, 20, 20, 500, 400, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(owner_, nullptr);
    session.owner = owner_;
  }
  void TearDown() override {
    DestroyWindow(owner_);
    DialogsTest::TearDown();
  }
  int show(const char* text, UINT type) {
    SetTimer(owner_, 1, 1, actOnBox);
    return MessageBoxA(owner_, text, session.caption, type);
  }
  HWND owner_ = nullptr;
};

TEST_F(MessageBoxTest, IsAnOwnedStandardDialogWithTheTextStaticAndTheOkButton) {
  std::string staticClass, staticText, buttonClass, buttonText;
  HWND boxOwner = nullptr;
  int focus = 0;
  session.actions.push_back([&](HWND box) {
    boxOwner = GetWindow(box, GW_OWNER);
    staticClass = classOf(GetDlgItem(box, 0xFFFF));
    staticText = windowText(GetDlgItem(box, 0xFFFF));
    buttonClass = classOf(GetDlgItem(box, IDOK));
    buttonText = windowText(GetDlgItem(box, IDOK));
    focus = focusedId();
    tap(box, VK_RETURN, "\r");
  });
  EXPECT_EQ(show("First line\nSecond line", MB_OK), IDOK);
  EXPECT_EQ(classOf(session.box), "");  // gone after the call
  EXPECT_EQ(boxOwner, owner_);
  EXPECT_EQ(staticClass, "Static");
  EXPECT_EQ(staticText, "First line\nSecond line");
  EXPECT_EQ(buttonClass, "Button");
  EXPECT_EQ(buttonText, "OK");
  EXPECT_EQ(focus, IDOK);
  EXPECT_FALSE(session.ownerEnabledWhileUp);
  EXPECT_TRUE(session.ownerEnabledAtDestroy) << "the owner is enabled before the box is destroyed";
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

struct AnswerCase {
  const char* name;
  UINT type;
  std::vector<std::function<void(HWND)>> actions;
  int expected;
};
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class MessageBoxAnswers : public MessageBoxTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(MessageBoxAnswers, ReturnThePressedButtonsId) {
  session.actions = GetParam().actions;
  EXPECT_EQ(show("Question?", GetParam().type), GetParam().expected);
}

void pressEnter(HWND box) { tap(box, VK_RETURN, "\r"); }
void pressEscape(HWND box) { tap(box, VK_ESCAPE, "\x1b"); }
void closeBox(HWND box) { deliverCloseRequest(box); }
std::function<void(HWND)> click(int id) {
  return [id](HWND box) { SendDlgItemMessageA(box, id, BM_CLICK, 0, 0); };
}

INSTANTIATE_TEST_SUITE_P(
    MessageBox, MessageBoxAnswers,
    ::testing::Values(AnswerCase{"OkByEnter", MB_OK, {pressEnter}, IDOK},
                      AnswerCase{"OkByEscape", MB_OK, {pressEscape}, IDOK},
                      AnswerCase{"OkByCloseBox", MB_OK, {closeBox}, IDOK},
                      AnswerCase{"OkByClick", MB_OK | MB_ICONWARNING, {click(IDOK)}, IDOK},
                      AnswerCase{"CancelByEscape", MB_OKCANCEL, {pressEscape}, IDCANCEL},
                      AnswerCase{"CancelByClick", MB_OKCANCEL, {click(IDCANCEL)}, IDCANCEL},
                      AnswerCase{"YesNoIgnoresEscape", MB_YESNO, {pressEscape, closeBox, click(IDNO)}, IDNO},
                      AnswerCase{"YesByEnter", MB_YESNO, {pressEnter}, IDYES}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(MessageBoxTest, QuitEndsTheBoxWithZeroAndIsPostedAgain) {
  session.actions.push_back([](HWND) { PostQuitMessage(7); });
  EXPECT_EQ(show("Bye", MB_OK), 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

struct BoxShape {
  RECT client{};
  RECT text{};
  RECT button{};
  int iconInk = 0;  // the warning sign's yellow pixels near the top left corner
};

BoxShape measure(HWND box) {
  BoxShape shape;
  GetClientRect(box, &shape.client);
  shape.text = rectInParent(GetDlgItem(box, 0xFFFF));
  shape.button = rectInParent(GetDlgItem(box, IDOK));
  const Window* window = findLocalWindow(box);
  const Point origin = clientOriginOnSurface(*window);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (window->top->surface.pixel(origin.x + x, origin.y + y) == colors::warningYellow) ++shape.iconInk;
  return shape;
}

TEST_F(MessageBoxTest, WarningIconStandsLeftOfTheTextAndTheButtonIsCentredBelow) {
  BoxShape shape;
  session.actions.push_back([&](HWND box) {
    shape = measure(box);
    pressEnter(box);
  });
  ASSERT_EQ(show("Load failed.\nSecond line", MB_ICONWARNING), IDOK);
  EXPECT_GT(shape.iconInk, 100) << "the warning icon is drawn at the top left";
  EXPECT_GE(shape.text.left, 32) << "the text stands right of the 32-pixel icon";
  EXPECT_GE(shape.text.bottom - shape.text.top, 2 * 13) << "two lines";
  EXPECT_GE(shape.button.top, shape.text.bottom);
  const int buttonCentre = (shape.button.left + shape.button.right) / 2;
  EXPECT_NEAR(buttonCentre, shape.client.right / 2, 1);
  EXPECT_EQ(shape.button.right - shape.button.left, 75);
}

TEST_F(MessageBoxTest, SizeFollowsTheTextAndLongLinesWrap) {
  BoxShape shortBox, longBox;
  session.actions.push_back([&](HWND box) {
    shortBox = measure(box);
    pressEnter(box);
  });
  ASSERT_EQ(show("Ok", MB_OK), IDOK);
  EXPECT_EQ(shortBox.iconInk, 0) << "no icon without MB_ICONWARNING";
  EXPECT_LT(shortBox.text.left, 32);

  session = {};
  session.owner = owner_;
  session.actions.push_back([&](HWND box) {
    longBox = measure(box);
    pressEnter(box);
  });
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "word ";
  ASSERT_EQ(show(longText.c_str(), MB_OK), IDOK);
  EXPECT_GT(longBox.client.right, shortBox.client.right);
  EXPECT_LE(longBox.text.right - longBox.text.left, 360) << "long lines wrap at the widest text";
  EXPECT_GE(longBox.text.bottom - longBox.text.top, 2 * 13);
  EXPECT_LE(longBox.text.right, longBox.client.right);
}

// Boxes opened one inside the other, each from a posted message that the
// box around it dispatches, as a flood of commands does.
struct Nesting {
  static constexpr UINT kOpenBox = WM_APP + 20;
  static constexpr UINT kOpenDialog = WM_APP + 21;
  static constexpr UINT kUnwind = WM_APP + 22;
  static inline int refusedBoxes = 0;
  static inline bool unwinding = false;  // boxes that return now were ended by WM_QUIT
  static inline INT_PTR dialogResult = 0;
  static inline DWORD dialogError = 0;

  static INT_PTR CALLBACK endAtOnce(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) EndDialog(dialog, IDOK);
    return message == WM_INITDIALOG;
  }
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case kOpenBox:
        SetLastError(ERROR_SUCCESS);
        if (MessageBoxA(hwnd, "nested", "Nested", MB_OK) == 0 && GetLastError() == ERROR_STACK_OVERFLOW && !unwinding) {
          ++refusedBoxes;
        }
        return 0;
      case kOpenDialog:
        SetLastError(ERROR_SUCCESS);
        dialogResult = DialogBoxParamA(instance(), MAKEINTRESOURCEA(IDD_PLAIN), hwnd, endAtOnce, 0);
        dialogError = GetLastError();
        return 0;
      case kUnwind:
        unwinding = true;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
};

TEST_F(MessageBoxTest, BoxesAndDialogsPastTheModalLimitFailInsteadOfNestingDeeper) {
  constexpr int kBeyond = 3;
  SetWindowLongPtrA(owner_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Nesting::proc));
  for (int i = 0; i < kMaxModalDepth + kBeyond; ++i) ASSERT_TRUE(PostMessageA(owner_, Nesting::kOpenBox, 0, 0));
  PostMessageA(owner_, Nesting::kOpenDialog, 0, 0);
  PostMessageA(owner_, Nesting::kUnwind, 0, 0);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  EXPECT_EQ(Nesting::refusedBoxes, kBeyond);
  EXPECT_EQ(Nesting::dialogResult, -1);
  EXPECT_EQ(Nesting::dialogError, static_cast<DWORD>(ERROR_STACK_OVERFLOW));
  // Below the limit again, a box opens as ever.
  session.actions.push_back([](HWND box) { tap(box, VK_RETURN, "\r"); });
  EXPECT_EQ(show("again", MB_OK), IDOK);
}

// A box leaves room for its caption beside the caption buttons a desktop's
// frame draws (the system menu's icon, minimize, maximize and close, each a
// caption's height wide) and air around the text. Narrower, a window manager
// drops the caption to make room for its buttons.
struct CaptionCase {
  const char* caption;
  const char* text;
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << '"' << c.caption << '"'; }

class MessageBoxCaptionWidth : public MessageBoxTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(MessageBoxCaptionWidth, LeavesRoomForTheCaptionBesideItsButtons) {
  RECT client{};
  session.caption = GetParam().caption;
  session.actions.push_back([&](HWND box) {
    GetClientRect(box, &client);
    pressEnter(box);
  });
  ASSERT_EQ(show(GetParam().text, MB_OK), IDOK);
  // Captions are bold, and wider than the dialog font's narrow stand-in.
  const Font& captionFont = Font::get("Tahoma", 8, currentDpi(), FontWeight::Bold);
  const int needed = captionFont.textWidth(GetParam().caption) + 5 * GetSystemMetrics(SM_CYCAPTION);
  EXPECT_GE(client.right - client.left, needed) << GetParam().caption;
}

INSTANTIATE_TEST_SUITE_P(Captions, MessageBoxCaptionWidth,
                         ::testing::Values(CaptionCase{"Ok", "Pellix caricato"},
                                           CaptionCase{"Una didascalia assai piu lunga del testo", "x"},
                                           CaptionCase{"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "Ok"}));

}  // namespace
}  // namespace layer::testing
