// A parent's background is left out only under a child that paints every
// pixel of that area in the same pass; wherever the child will not (it is
// hidden, a program's procedure paints it, or it was validated without
// painting), the background is painted there as before. Each case starts
// from a surface of a colour nobody paints, so a pixel nobody painted shows.
#include <functional>
#include <string>

#include "core_fixture.h"
#include "gdi/color.h"
#include "user/window.h"

namespace core_test {
namespace {

constexpr layer::Color kUnpainted = 0xFF00FF;
constexpr int kChildLeft = 20, kChildTop = 10, kChildWidth = 60, kChildHeight = 30;

// A program's procedure for a static that paints nothing at all.
LRESULT CALLBACK paintNothing(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

struct BackgroundCase {
  const char* name;
  std::function<void(HWND child)> prepare;   // before the repaint is asked for
  std::function<void(HWND child)> afterAsk;  // between asking and painting
  bool childPixelsAreTheBackground;
};

void PrintTo(const BackgroundCase& c, std::ostream* os) { *os << c.name; }

class BackgroundTest : public CoreTest, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundTest, IsPaintedWhereNoChildPaintsOverIt) {
  const BackgroundCase& c = GetParam();
  HWND top = makeTopLevel(120, 80);
  HWND child = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | WS_BORDER, kChildLeft, kChildTop, kChildWidth,
                               kChildHeight, top, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  if (c.prepare) c.prepare(child);
  drain();
  layer::Surface& surface = layer::findLocalWindow(top)->top->surface;
  surface.fill(kUnpainted);
  InvalidateRect(top, nullptr, TRUE);
  if (c.afterAsk) c.afterAsk(child);
  drain();

  const layer::Color face = layer::sysColor(COLOR_BTNFACE);
  EXPECT_EQ(surface.pixel(5, 5), face) << "the background beside the child";
  // The static's border is black; its inside, and the background, face.
  const layer::Color corner = surface.pixel(kChildLeft, kChildTop);
  const layer::Color inside = surface.pixel(kChildLeft + kChildWidth / 2, kChildTop + kChildHeight / 2);
  EXPECT_NE(inside, kUnpainted) << "nobody painted the child's area";
  EXPECT_NE(corner, kUnpainted) << "nobody painted the child's area";
  if (c.childPixelsAreTheBackground) {
    EXPECT_EQ(corner, face) << "the child's place shows the background";
  } else {
    EXPECT_EQ(corner, layer::colors::black) << "the static's own border shows";
  }
}

INSTANTIATE_TEST_SUITE_P(Children, BackgroundTest,
                         ::testing::Values(BackgroundCase{"ABuiltInControlPaintsItsOwnPlace", nullptr, nullptr, false},
                                           BackgroundCase{"AHiddenControlLeavesItToTheBackground",
                                                          [](HWND child) { ShowWindow(child, SW_HIDE); }, nullptr,
                                                          true},
                                           BackgroundCase{"ASubclassedControlMayPaintLess",
                                                          [](HWND child) {
                                                            SetWindowLongPtrA(child, GWLP_WNDPROC,
                                                                              reinterpret_cast<LONG_PTR>(paintNothing));
                                                          },
                                                          nullptr, true},
                                           BackgroundCase{"AValidatedControlPaintsNothing", nullptr,
                                                          [](HWND child) { ValidateRect(child, nullptr); }, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace core_test
