#include "gdi/canvas.h"
#include "gdi/font.h"
#include "gdi/gamma.h"
#include "gdi_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <span>
#include <string_view>

using namespace layer;
using gditest::countInk;

namespace {
constexpr Color kGround = 0x102030;
constexpr Color kInk = 0xFF8000;
}  // namespace

TEST(Canvas, FillOutsideClipChangesNothing) {
  Surface s(40, 40, kGround);
  Canvas c(s, {10, 10}, {10, 10, 30, 30});
  c.fillRect({-20, -20, -1, 50}, kInk);  // client space: left of the clip
  c.fillRect({25, 0, 40, 40}, kInk);     // lands at surface x 35.., right of the clip
  EXPECT_EQ(countInk(s, s.bounds(), kGround), 0);
  c.fillRect({-5, -5, 100, 100}, kInk);
  EXPECT_EQ(countInk(s, {10, 10, 30, 30}, kGround), 400);
  EXPECT_EQ(countInk(s, {10, 10, 30, 30}, kGround, gditest::Area::Outside), 0);
}

TEST(Canvas, OriginMovesClientCoordinates) {
  Surface s(20, 20, kGround);
  Canvas c(s, {5, 7}, s.bounds());
  c.setPixel({0, 0}, kInk);
  EXPECT_EQ(s.pixel(5, 7), kInk);
  EXPECT_EQ(c.pixel({0, 0}), kInk);
}

TEST(Canvas, IntersectClipAndRestore) {
  Surface s(20, 20, kGround);
  Canvas c(s, {2, 2}, s.bounds());
  const Rect saved = c.intersectClip({0, 0, 4, 4});
  EXPECT_EQ(c.clip(), (Rect{2, 2, 6, 6}));
  c.fillRect({0, 0, 20, 20}, kInk);
  EXPECT_EQ(countInk(s, s.bounds(), kGround), 16);
  c.setClip(saved);
  EXPECT_EQ(c.clip(), s.bounds());
}

TEST(Canvas, FrameAndLinesTouchOnlyTheirPixels) {
  Surface s(10, 10, kGround);
  Canvas c(s);
  c.frameRect({1, 1, 9, 9}, kInk);
  EXPECT_EQ(countInk(s, s.bounds(), kGround), 28);  // 8 x 8 ring
  EXPECT_EQ(s.pixel(1, 1), kInk);
  EXPECT_EQ(s.pixel(8, 8), kInk);
  EXPECT_EQ(s.pixel(2, 2), kGround);
  c.drawHLine(0, 3, 0, 0x1);
  c.drawVLine(0, 0, 3, 0x1);
  EXPECT_EQ(s.pixel(2, 0), 0x1u);
  EXPECT_EQ(s.pixel(3, 0), kGround);  // end is exclusive
  EXPECT_EQ(s.pixel(0, 2), 0x1u);
}

// Rows are filled in stores of several pixels, the last overlapping the one
// before, and columns narrower than a store pixel by pixel: every width and
// offset must give exactly the rectangle, no pixel short or over.
TEST(Canvas, FillsOfEveryWidthCoverExactlyTheirRectangle) {
  constexpr int kWidest = 40, kSurfaceWidth = 64, kSurfaceHeight = 6;
  for (int height : {1, 3}) {
    for (int left : {0, 1, 2, 3, 5}) {
      for (int width = 1; width <= kWidest; ++width) {
        SCOPED_TRACE(testing::Message() << "width " << width << " at " << left << ", height " << height);
        Surface s(kSurfaceWidth, kSurfaceHeight, kGround);
        Canvas c(s);
        const Rect r{left, 1, left + width, 1 + height};
        c.fillRect(r, kInk);
        EXPECT_EQ(countInk(s, r, kGround), width * height);
        EXPECT_EQ(countInk(s, r, kGround, gditest::Area::Outside), 0);
      }
    }
  }
}

// A framed fill is written row by row, each pixel once; it must give the
// pixels of the fill and then each ring drawn over it with lines, for every
// size (rings that meet in the middle included), every number of rings and
// wherever the clip cuts it.
TEST(Canvas, FramedFillIsTheFillWithEachRingDrawnOverIt) {
  const FrameRing rings[] = {{0x000001, 0x000002}, {0x000003, 0x000004}, {0x000005, 0x000005}};
  constexpr Color kFill = 0x0000AA;
  constexpr int kSize = 24;
  const Rect clips[] = {{0, 0, kSize, kSize}, {4, 4, 9, 12}, {7, 2, 20, 5}, {5, 9, 6, 30}, {0, 0, 0, 0}};
  for (size_t count = 0; count <= std::size(rings); ++count) {
    for (int width = 1; width <= 12; ++width) {
      for (int height = 1; height <= 12; ++height) {
        for (const Rect& clip : clips) {
          SCOPED_TRACE(testing::Message() << count << " rings on " << width << " x " << height << ", clip " << clip.left
                                          << "," << clip.top << "," << clip.right << "," << clip.bottom);
          const Rect r{-1, 2, -1 + width, 2 + height};
          Surface framed(kSize, kSize, kGround), drawn(kSize, kSize, kGround);
          Canvas(framed, {3, 1}, clip).fillFramed(r, std::span(rings, count), kFill);
          Canvas byLines(drawn, {3, 1}, clip);
          byLines.fillRect(r, kFill);
          for (size_t i = 0; i < count; ++i) {
            const Rect ring = r.inflated(-static_cast<int>(i), -static_cast<int>(i));
            if (ring.isEmpty()) break;  // as the style painter's rings do
            byLines.drawHLine(ring.left, ring.right - 1, ring.top, rings[i].topLeft);
            byLines.drawVLine(ring.left, ring.top + 1, ring.bottom - 1, rings[i].topLeft);
            byLines.drawHLine(ring.left, ring.right, ring.bottom - 1, rings[i].bottomRight);
            byLines.drawVLine(ring.right - 1, ring.top, ring.bottom - 1, rings[i].bottomRight);
          }
          for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) ASSERT_EQ(framed.pixel(x, y), drawn.pixel(x, y)) << "at " << x << "," << y;
        }
      }
    }
  }
}

// Text edges are blended through a small store of the blends already made,
// keyed on the two colours: whichever pairs come and go, every edge pixel
// must be what blending that pixel on its own gives.
TEST(Canvas, TextEdgesBlendAsEachPixelOnItsOwn) {
  const Font& font = Font::get("MS Sans Serif", 8, 96);
  const struct {
    Color under, ink;
  } pairs[] = {{0xD4D0C8, 0x000000}, {0xFFFFFF, 0x000000}, {0xD4D0C8, 0x808080}, {0xD4D0C8, 0xFFFFFF},
               {0x0A246A, 0xFFFFFF}, {0xFFFFE1, 0x000000}, {0x102030, 0xFF8000}};
  constexpr char kText[] = "W@g";
  constexpr Point kAt{2, 2};
  constexpr int kRounds = 2;  // the second finds some pairs kept, others long gone
  for (int round = 0; round < kRounds; ++round) {
    for (const auto& pair : pairs) {
      SCOPED_TRACE(testing::Message() << std::hex << "ink " << pair.ink << " over " << pair.under);
      Surface drawn(48, 24, pair.under), wanted(48, 24, pair.under);
      Canvas(drawn).drawString(kAt, kText, font, pair.ink);
      Canvas reference(wanted);
      int x = kAt.x, edges = 0;
      unsigned char previous = 0;
      for (char ch : std::string_view(kText)) {
        const auto byte = static_cast<unsigned char>(ch);
        x += font.pairAdjustment(previous, byte);
        const Glyph& g = font.glyph(byte);
        const Point box{x + g.left, kAt.y + font.ascent() - g.top};
        for (int gy = 0; gy < g.height; ++gy) {
          for (int gx = 0; gx < g.width; ++gx) {
            const uint8_t coverage = g.coverage[static_cast<size_t>(gy) * g.width + gx];
            if (coverage != 0 && coverage != 255) ++edges;
            reference.blendPixel({box.x + gx, box.y + gy}, pair.ink, coverage);
          }
        }
        x += g.advance;
        previous = byte;
      }
      EXPECT_GT(edges, 10) << "the text has too few edge pixels to show anything";
      for (int y = 0; y < drawn.height(); ++y)
        for (int px = 0; px < drawn.width(); ++px)
          ASSERT_EQ(drawn.pixel(px, y), wanted.pixel(px, y)) << "at " << px << "," << y;
    }
  }
}

TEST(Canvas, FocusRectIsDottedAndErasesItself) {
  Surface s(10, 10, 0xC0C0C0);
  Canvas c(s);
  c.drawFocusRect({0, 0, 10, 10});
  EXPECT_NE(s.pixel(0, 0), s.pixel(1, 0));  // alternate pixels
  EXPECT_EQ(s.pixel(0, 0), 0x3F3F3Fu);
  EXPECT_EQ(s.pixel(5, 5), 0xC0C0C0u);
  c.drawFocusRect({0, 0, 10, 10});
  EXPECT_EQ(countInk(s, s.bounds(), 0xC0C0C0), 0);
}

TEST(Canvas, BlitCopiesAndClips) {
  Surface src(4, 4, kInk);
  Surface s(10, 10, kGround);
  Canvas c(s, {1, 1}, {0, 0, 4, 10});
  c.blit(src, {0, 0, 4, 4}, {1, 1});  // surface 2..6, clipped at x 4
  EXPECT_EQ(s.pixel(2, 2), kInk);
  EXPECT_EQ(s.pixel(3, 5), kInk);
  EXPECT_EQ(s.pixel(4, 2), kGround);
  EXPECT_EQ(countInk(s, s.bounds(), kGround), 8);
}

TEST(Canvas, BlendPixelByCoverage) {
  Surface s(3, 1, 0x000000);
  Canvas c(s);
  c.blendPixel({0, 0}, 0xFFFFFF, 0);
  c.blendPixel({1, 0}, 0xFFFFFF, 128);
  c.blendPixel({2, 0}, 0xFFFFFF, 255);
  EXPECT_EQ(s.pixel(0, 0), 0u);
  EXPECT_GT(redOf(s.pixel(1, 0)), 100u);
  EXPECT_LT(redOf(s.pixel(1, 0)), 255u);
  EXPECT_EQ(s.pixel(2, 0), 0xFFFFFFu);
}

// The blending tables are computed while compiling; every entry must be
// what the maths library's pow gives, or text would change its pixels.
TEST(BlendGamma, TablesMatchThePowerFunction) {
  const double gamma = double(kBlendGammaNumerator) / kBlendGammaDenominator;
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(kBlendGammaTables.toLinear[i], std::lround(std::pow(i / 255.0, gamma) * (kLinearLevels - 1))) << i;
  }
  for (int i = 0; i < kLinearLevels; ++i) {
    EXPECT_EQ(kBlendGammaTables.fromLinear[i], std::lround(std::pow(i / double(kLinearLevels - 1), 1 / gamma) * 255))
        << i;
  }
}
