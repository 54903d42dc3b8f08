// The order WM_PAINT comes out of the queue in: the parent first, then its
// children from the top of the z order (the last created) down, each once,
// and a window invalidated while the others paint is painted again in the
// same pass, wherever it stands (a child that comes or goes invalidates its
// place in the parent, so the parent paints again first). The search for the next window to paint
// skips what it knows is painted; these cases change the tree under it.
#include <functional>
#include <string>
#include <vector>

#include "core_fixture.h"

namespace core_test {
namespace {

constexpr int kChildren = 10;
constexpr int kTop = -1;  // the top-level window in an expected order
constexpr int kChildWidth = 15, kChildHeight = 10;

std::vector<HWND> children;
HWND topWindow = nullptr;
std::vector<int> painted;          // indices into children, kTop for the parent
std::function<void(int)> onPaint;  // after each WM_PAINT, with the window's index

int indexOf(HWND hwnd) {
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i] == hwnd) return static_cast<int>(i);
  }
  return hwnd == topWindow ? kTop : -2;
}

LRESULT CALLBACK orderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    const int index = indexOf(hwnd);
    painted.push_back(index);
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    if (onPaint) onPaint(index);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

constexpr char kOrderClass[] = "PaintOrderWindow";

HWND makeOrderChild(int index, DWORD visible = WS_VISIBLE) {
  return CreateWindowExA(0, kOrderClass, "", WS_CHILD | visible, (index % 5) * 20, (index / 5) * 20, kChildWidth,
                         kChildHeight, topWindow, nullptr, nullptr, nullptr);
}

struct OrderCase {
  const char* name;
  // `act` runs once, right after the window `when` (a child's index or
  // kTop) has painted.
  int when;
  std::function<void()> act;
  std::vector<int> expected;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class PaintOrderTest : public CoreTest, public ::testing::WithParamInterface<OrderCase> {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    WNDCLASSA wc{};
    wc.lpfnWndProc = orderProc;
    wc.lpszClassName = kOrderClass;
    RegisterClassA(&wc);
    topWindow = CreateWindowExA(0, kOrderClass, "Top", WS_POPUP | WS_VISIBLE, 100, 100, 120, 60, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(topWindow, nullptr);
    children.clear();
    for (int i = 0; i < kChildren; ++i) children.push_back(makeOrderChild(i));
    drain();
    painted.clear();
  }
  void TearDown() override {
    onPaint = nullptr;
    children.clear();
    CoreTest::TearDown();
  }
};

TEST_P(PaintOrderTest, EveryWindowWaitingIsPaintedInZOrder) {
  const OrderCase& c = GetParam();
  bool acted = false;
  onPaint = [&](int index) {
    if (acted || index != c.when) return;
    acted = true;
    c.act();
  };
  InvalidateRect(topWindow, nullptr, TRUE);
  drain();
  EXPECT_TRUE(acted);
  EXPECT_EQ(painted, c.expected);
}

void invalidateChild(int index) { InvalidateRect(children[index], nullptr, TRUE); }

const OrderCase kOrderCases[] = {
    {"NothingHappensOnTheWay", kTop, [] {}, {kTop, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    {"APaintedChildIsInvalidatedAgain", 5, [] { invalidateChild(8); }, {kTop, 9, 8, 7, 6, 5, 8, 4, 3, 2, 1, 0}},
    {"TheLastChildIsInvalidatedAtTheEnd", 0, [] { invalidateChild(9); }, {kTop, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9}},
    {"AChildNotYetPaintedIsInvalidatedAgain", 7, [] { invalidateChild(2); }, {kTop, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    {"TheParentIsInvalidatedAgain",
     4,
     [] { InvalidateRect(topWindow, nullptr, TRUE); },
     {kTop, 9, 8, 7, 6, 5, 4, kTop, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    {"AChildStillWaitingIsDestroyed", 7, [] { DestroyWindow(children[2]); }, {kTop, 9, 8, 7, kTop, 6, 5, 4, 3, 1, 0}},
    {"APaintedChildIsDestroyed", 5, [] { DestroyWindow(children[8]); }, {kTop, 9, 8, 7, 6, 5, kTop, 4, 3, 2, 1, 0}},
    {"AChildIsAddedOnTop",
     6,
     [] {
       children.push_back(makeOrderChild(kChildren));
       invalidateChild(kChildren);
     },
     {kTop, 9, 8, 7, 6, kTop, 10, 5, 4, 3, 2, 1, 0}},
};

INSTANTIATE_TEST_SUITE_P(Pass, PaintOrderTest, ::testing::ValuesIn(kOrderCases),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// A hidden child keeps what it was asked to repaint; shown by its style
// alone, with no new invalidation, it is painted at the next look.
TEST_F(PaintOrderTest, AHiddenChildShownByItsStyleIsPainted) {
  HWND hidden = makeOrderChild(kChildren, 0);
  children.push_back(hidden);
  InvalidateRect(topWindow, nullptr, TRUE);
  InvalidateRect(hidden, nullptr, TRUE);
  drain();
  EXPECT_EQ(painted, (std::vector<int>{kTop, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  painted.clear();
  SetWindowLongA(hidden, GWL_STYLE, GetWindowLongA(hidden, GWL_STYLE) | WS_VISIBLE);
  drain();
  EXPECT_EQ(painted, std::vector<int>{kChildren});
}

}  // namespace
}  // namespace core_test
