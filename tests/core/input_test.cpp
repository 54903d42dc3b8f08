// Input routing and painting: hit testing, transparent children, capture,
// disabled windows, double-clicks, focus messages, key translation, and
// WM_PAINT order (parents before children).
#include <windows.h>
#include <windowsx.h>

#include "core_fixture.h"
#include "user/window.h"

namespace core_test {
namespace {

using layer::PointerAction;
using layer::PointerButton;

struct Point {
  int x, y;
};

class InputTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    top_ = makeTopLevel(200, 150);
    left_ = makeChild(top_, 1, 10, 10, 50, 50);
    inner_ = makeChild(left_, 2, 5, 5, 20, 20);
    drain();
    seen().clear();
  }

  void press(Point where, DWORD time = 1000, PointerButton button = PointerButton::Left) {
    deliver(PointerAction::Press, where, time, button);
    deliver(PointerAction::Release, where, time + 10, button);
  }

  void deliver(PointerAction action, Point where, DWORD time, PointerButton button = PointerButton::Left) {
    test_input::pointer(top_, action, layer::Point{where.x, where.y}, 0, time, button);
    drain();
  }

  // The mouse messages each window got, as (window, message, x, y).
  std::vector<std::tuple<HWND, UINT, int, int>> mouse() const {
    std::vector<std::tuple<HWND, UINT, int, int>> out;
    for (const Seen& s : seen()) {
      if (s.message >= WM_MOUSEMOVE && s.message <= WM_MBUTTONDBLCLK) {
        out.emplace_back(s.hwnd, s.message, GET_X_LPARAM(s.lParam), GET_Y_LPARAM(s.lParam));
      }
    }
    return out;
  }

  HWND top_ = nullptr, left_ = nullptr, inner_ = nullptr;
};

TEST_F(InputTest, ClicksGoToTheDeepestChildInClientCoordinates) {
  press({17, 18});
  using M = std::tuple<HWND, UINT, int, int>;
  EXPECT_EQ(mouse(), (std::vector<M>{{inner_, WM_LBUTTONDOWN, 2, 3}, {inner_, WM_LBUTTONUP, 2, 3}}));
  seen().clear();
  press({100, 100});
  EXPECT_EQ(mouse(), (std::vector<M>{{top_, WM_LBUTTONDOWN, 100, 100}, {top_, WM_LBUTTONUP, 100, 100}}));
}

LRESULT CALLBACK transparentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  return recordingProc(hwnd, message, wParam, lParam);
}

TEST_F(InputTest, MovesInARowCollapseIntoTheNewest) {
  for (int x = 100; x < 110; ++x) test_input::pointer(top_, PointerAction::Move, layer::Point{x, 100}, 0, 0);
  drain();
  using M = std::tuple<HWND, UINT, int, int>;
  EXPECT_EQ(mouse(), (std::vector<M>{{top_, WM_MOUSEMOVE, 109, 100}}));
}

TEST_F(InputTest, TransparentAndDisabledChildrenPassClicksToTheirParent) {
  SetWindowLongPtrA(inner_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(transparentProc));
  press({17, 18});
  ASSERT_FALSE(mouse().empty());
  EXPECT_EQ(std::get<0>(mouse().front()), left_);
  seen().clear();
  EnableWindow(left_, FALSE);
  press({17, 18});
  ASSERT_FALSE(mouse().empty());
  EXPECT_EQ(std::get<0>(mouse().front()), top_);
}

TEST_F(InputTest, ADisabledTopLevelWindowGetsNoInput) {
  EnableWindow(top_, FALSE);
  press({17, 18});
  press({100, 100});
  EXPECT_TRUE(mouse().empty());
}

TEST_F(InputTest, APressOnTheOwnerOfAModalBoxBringsTheBoxForward) {
  HWND box =
      CreateWindowExA(0, kTestClass, "Box", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, top_, nullptr, nullptr, nullptr);
  EnableWindow(top_, FALSE);
  SetActiveWindow(top_);
  seen().clear();
  press({100, 100});
  EXPECT_TRUE(mouse().empty());
  EXPECT_EQ(GetActiveWindow(), box);
}

TEST_F(InputTest, CaptureOverridesHitTestingUntilReleased) {
  SetCapture(inner_);
  press({150, 120});
  using M = std::tuple<HWND, UINT, int, int>;
  // Client coordinates of the capturing window: outside its own area.
  EXPECT_EQ(mouse(), (std::vector<M>{{inner_, WM_LBUTTONDOWN, 135, 105}, {inner_, WM_LBUTTONUP, 135, 105}}));
  seen().clear();
  ReleaseCapture();
  EXPECT_EQ(messagesOf(inner_), std::vector<UINT>{WM_CAPTURECHANGED});
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, SecondPressSoonAndCloseIsADoubleClick) {
  struct Case {
    DWORD secondAt;
    Point secondWhere;
    bool doubleClick;
  };
  const Case cases[] = {{1300, {17, 18}, true}, {1600, {17, 18}, false}, {1300, {25, 18}, false}};
  DWORD base = 10000;
  for (const Case& c : cases) {
    seen().clear();
    press({17, 18}, base + 1000);
    press(c.secondWhere, base + c.secondAt);
    UINT second = std::get<1>(mouse()[2]);
    EXPECT_EQ(second, c.doubleClick ? static_cast<UINT>(WM_LBUTTONDBLCLK) : static_cast<UINT>(WM_LBUTTONDOWN))
        << c.secondAt << " " << c.secondWhere.x;
    base += 10000;
  }
}

TEST_F(InputTest, FocusSendsKillFocusThenSetFocusAndSkipsDisabledWindows) {
  SetFocus(left_);
  seen().clear();
  EXPECT_EQ(SetFocus(inner_), left_);
  ASSERT_EQ(seen().size(), 2u);
  EXPECT_EQ(seen()[0].hwnd, left_);
  EXPECT_EQ(seen()[0].message, static_cast<UINT>(WM_KILLFOCUS));
  EXPECT_EQ(seen()[1].hwnd, inner_);
  EXPECT_EQ(seen()[1].message, static_cast<UINT>(WM_SETFOCUS));
  EXPECT_EQ(GetFocus(), inner_);
  HWND disabled = makeChild(top_, 3, 100, 0, 10, 10, WS_VISIBLE | WS_DISABLED);
  EXPECT_EQ(SetFocus(disabled), nullptr);
  EXPECT_EQ(GetFocus(), inner_);
}

TEST_F(InputTest, KeysGoToTheFocusAndTranslateIntoCharacters) {
  SetFocus(inner_);
  seen().clear();
  test_input::tap(top_, 'A', "a\xE8");
  drain();
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const Seen& s : seen()) got.emplace_back(s.message, s.wParam);
  std::vector<std::pair<UINT, WPARAM>> expected{{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_CHAR, 0xE8}, {WM_KEYUP, 'A'}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(GetKeyState('A') & 0x8000, 0);
}

// A display may hand over a whole chord before the program reads any of it;
// while the program handles the C, Ctrl must still read as held, and once
// the release has been read it must read as up.
TEST_F(InputTest, KeyStateFollowsTheMessagesAsTheyAreRead) {
  SetFocus(inner_);
  struct Step {
    UINT key;
    bool down;
  };
  for (Step step : {Step{VK_CONTROL, true}, Step{'C', true}, Step{'C', false}, Step{VK_CONTROL, false}}) {
    test_input::key(top_, step.key, step.down);
  }
  EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0) << "nothing has been read yet";
  std::vector<std::pair<UINT, bool>> controlHeld;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
      controlHeld.emplace_back(static_cast<UINT>(msg.wParam), (GetKeyState(VK_CONTROL) & 0x8000) != 0);
    }
  }
  std::vector<std::pair<UINT, bool>> expected{{VK_CONTROL, true}, {'C', true}, {'C', true}, {VK_CONTROL, false}};
  EXPECT_EQ(controlHeld, expected);
}

TEST_F(InputTest, KeyMessagesAProgramPostsTranslateFromTheirVirtualKey) {
  PostMessageA(inner_, WM_KEYDOWN, 'Q', 1);
  PostMessageA(inner_, WM_KEYDOWN, VK_LEFT, 1);
  drain();
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const Seen& s : seen()) got.emplace_back(s.message, s.wParam);
  std::vector<std::pair<UINT, WPARAM>> expected{{WM_KEYDOWN, 'Q'}, {WM_CHAR, 'q'}, {WM_KEYDOWN, VK_LEFT}};
  EXPECT_EQ(got, expected);
}

TEST_F(InputTest, PaintComesParentsFirstAndValidates) {
  InvalidateRect(top_, nullptr, TRUE);
  seen().clear();
  drain();
  std::vector<HWND> painted;
  for (const Seen& s : seen()) {
    if (s.message == WM_PAINT) painted.push_back(s.hwnd);
  }
  EXPECT_EQ(painted, (std::vector<HWND>{top_, left_, inner_}));
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

// Where siblings overlap, the one created first is on top (it is the one a
// click reaches), so it must also be the one painted last.
TEST_F(InputTest, OverlappingSiblingsPaintFromTheBottomUp) {
  HWND upper = makeChild(top_, 7, 100, 100, 40, 20);
  HWND lower = makeChild(top_, 8, 100, 110, 40, 20);
  InvalidateRect(top_, nullptr, TRUE);
  seen().clear();
  drain();
  std::vector<HWND> painted;
  for (const Seen& s : seen()) {
    if (s.message == WM_PAINT && (s.hwnd == upper || s.hwnd == lower)) painted.push_back(s.hwnd);
  }
  EXPECT_EQ(painted, (std::vector<HWND>{lower, upper}));
  seen().clear();
  press({110, 115});
  auto clicks = mouse();
  ASSERT_FALSE(clicks.empty());
  EXPECT_EQ(std::get<0>(clicks.front()), upper);
}

TEST_F(InputTest, ClassBrushErasesTheBackgroundIntoTheSurface) {
  InvalidateRect(top_, nullptr, TRUE);
  drain();
  layer::Window* window = layer::findLocalWindow(top_);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->top->surface.pixel(150, 120), layer::sysColor(COLOR_BTNFACE));
}

}  // namespace
}  // namespace core_test
