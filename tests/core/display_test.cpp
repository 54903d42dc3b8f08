// The headless display: its DPI setting, and windows saved as PNG with the
// pixels the window painted.
#include "core_fixture.h"
#include "display/display.h"
#include "gdi/canvas.h"
#include "gdi/png.h"
#include "user/window.h"

namespace core_test {
namespace {

using DisplayTest = CoreTest;

TEST_F(DisplayTest, DpiComesFromTheEnvironmentAndScalesMetrics) {
  setenv("DLG_DPI", "192", 1);
  EXPECT_STREQ(layer::display().name(), "headless");
  EXPECT_EQ(layer::currentDpi(), 192);
  EXPECT_EQ(GetSystemMetrics(SM_CYMENU), 38);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
}

TEST_F(DisplayTest, SavedPngHoldsTheWindowsPixels) {
  HWND top = makeTopLevel(120, 80);
  HWND child = makeChild(top, 1, 10, 10, 30, 20);
  drain();
  layer::Window* window = layer::findLocalWindow(child);
  ASSERT_NE(window, nullptr);
  layer::Canvas canvas = layer::canvasForWindow(*window, layer::clientRectOf(*window));
  canvas.fillRect(layer::Rect{0, 0, 30, 20}, layer::colors::highlight);
  std::string whole = desktopDir_ + "/whole.png", part = desktopDir_ + "/part.png";
  ASSERT_TRUE(layer::saveWindowPng(top, whole));
  ASSERT_TRUE(layer::saveWindowPng(child, part));
  layer::Surface read;
  ASSERT_TRUE(layer::readPng(whole, read));
  EXPECT_EQ(read.width(), 120);
  EXPECT_EQ(read.pixel(15, 15), layer::colors::highlight);
  EXPECT_EQ(read.pixel(5, 5), layer::sysColor(COLOR_BTNFACE));
  ASSERT_TRUE(layer::readPng(part, read));
  EXPECT_EQ(read.width(), 30);
  EXPECT_EQ(read.pixel(0, 0), layer::colors::highlight);
}

}  // namespace
}  // namespace core_test
