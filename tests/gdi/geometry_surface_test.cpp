#include "gdi/scale.h"
#include "gdi/color.h"
#include "gdi/geometry.h"
#include "gdi/surface.h"

#include <gtest/gtest.h>

using namespace layer;

TEST(Rect, IntersectUniteAndEmpty) {
  const Rect a{0, 0, 10, 10}, b{5, 5, 20, 20};
  EXPECT_EQ(a.intersected(b), (Rect{5, 5, 10, 10}));
  EXPECT_EQ(a.united(b), (Rect{0, 0, 20, 20}));
  EXPECT_TRUE(a.intersected({10, 0, 20, 10}).isEmpty());  // touching edges share nothing
  EXPECT_EQ(Rect{}.united(b), b);                         // an empty side does not stretch the union
  EXPECT_TRUE(a.contains({9, 9}));
  EXPECT_FALSE(a.contains({10, 5}));
  EXPECT_EQ(a.inflated(-2, -3), (Rect{2, 3, 8, 7}));
  EXPECT_EQ(a.translated(3, -1), (Rect{3, -1, 13, 9}));
}

TEST(SysColor, DocumentedIndexes) {
  EXPECT_EQ(sysColor(5), colors::window);       // COLOR_WINDOW
  EXPECT_EQ(sysColor(15), colors::buttonFace);  // COLOR_BTNFACE
  EXPECT_EQ(sysColor(13), 0x000080u);           // COLOR_HIGHLIGHT
  EXPECT_EQ(sysColor(24), 0xFFFFE1u);           // COLOR_INFOBK
  EXPECT_EQ(sysColor(21), 0x000000u);           // COLOR_3DDKSHADOW
  EXPECT_EQ(sysColor(-1), colors::black);
  EXPECT_EQ(sysColor(99), colors::black);
  EXPECT_EQ(colorFromColorref(0x00332211), 0x00112233u);
}

TEST(Surface, CopyClipsToBothSurfaces) {
  Surface src(4, 4, 0x111111);
  src.setPixel(0, 0, 0xABCDEF);
  Surface dst(6, 6, 0);
  dst.copyFrom(src, {0, 0, 4, 4}, {4, 4});  // only the 2 x 2 corner lands
  EXPECT_EQ(dst.pixel(4, 4), 0xABCDEFu);
  EXPECT_EQ(dst.pixel(5, 5), 0x111111u);
  EXPECT_EQ(dst.pixel(3, 3), 0u);
  dst.copyFrom(src, {-2, -2, 2, 2}, {0, 0});  // source outside its surface is skipped
  EXPECT_EQ(dst.pixel(2, 2), 0xABCDEFu);
  EXPECT_EQ(dst.pixel(1, 1), 0u);
}

TEST(Surface, OverlappingCopyWithinOneSurface) {
  Surface s(1, 5, 0);
  for (int y = 0; y < 5; ++y) s.setPixel(0, y, static_cast<Color>(y + 1));
  s.copyFrom(s, {0, 0, 1, 4}, {0, 1});  // scroll down by one
  for (int y = 1; y < 5; ++y) EXPECT_EQ(s.pixel(0, y), static_cast<Color>(y)) << y;
}

// Pictures are scaled smoothly: growing keeps the corners and mixes the
// colours between them; shrinking blends the pixels each new one covers;
// the same size is a copy.
TEST(ScaledSmoothlyTest, GrowsBilinearlyShrinksByAveragingAndCopiesAtTheSameSize) {
  layer::Surface source(2, 2);
  source.setPixel(0, 0, 0xFF0000);
  source.setPixel(1, 0, 0xFFFFFF);
  source.setPixel(0, 1, 0x0000FF);
  source.setPixel(1, 1, 0x00FF00);
  const layer::Surface grown = layer::scaledSmoothly(source, {4, 4});
  ASSERT_EQ(grown.width(), 4);
  ASSERT_EQ(grown.height(), 4);
  EXPECT_EQ(grown.pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(grown.pixel(3, 0), 0xFFFFFFu);
  EXPECT_EQ(grown.pixel(0, 3), 0x0000FFu);
  EXPECT_EQ(grown.pixel(3, 3), 0x00FF00u);
  // A quarter of the way from red to white: red stays full, the others rise to a quarter.
  EXPECT_EQ(grown.pixel(1, 0), 0xFF4040u);
  EXPECT_EQ(grown.pixel(2, 0), 0xFFBFBFu);

  layer::Surface stripes(4, 1);
  for (int x = 0; x < 4; ++x) stripes.setPixel(x, 0, x % 2 ? 0xFFFFFF : 0x000000);
  const layer::Surface shrunk = layer::scaledSmoothly(stripes, {2, 1});
  ASSERT_EQ(shrunk.width(), 2);
  for (int x = 0; x < 2; ++x) {
    const uint32_t grey = shrunk.pixel(x, 0) & 0xFF;
    EXPECT_NEAR(static_cast<int>(grey), 0x80, 0x20) << x;
  }

  const layer::Surface copy = layer::scaledSmoothly(source, {2, 2});
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(copy.pixel(x, y), source.pixel(x, y));
  EXPECT_TRUE(layer::scaledSmoothly(source, {0, 3}).isEmpty());
}
