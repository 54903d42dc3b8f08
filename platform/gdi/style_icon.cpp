// The warning sign, drawn with anti-aliased shapes rather than a bitmap so it
// stays crisp at any size the icon is asked for.

#include "gdi/style.h"

#include <algorithm>
#include <cmath>

namespace layer {

namespace {

struct PointF {
  double x, y;
};

// Samples per pixel side when estimating a shape's coverage.
constexpr int kSamples = 4;
constexpr Color kShadowColor = 0x808080;
constexpr uint8_t kShadowOpacity = 110;
constexpr double kShadowOffset = 1.5;
constexpr double kOutlineWidth = 1.4;

// The triangle and the "!" on the 32-pixel grid.
constexpr PointF kTriangle[3] = {{16.0, 1.5}, {30.8, 28.5}, {1.2, 28.5}};
constexpr PointF kBar[4] = {{14.3, 9.0}, {17.7, 9.0}, {16.9, 20.5}, {15.1, 20.5}};
constexpr PointF kDotCenter{16.0, 24.3};
constexpr double kDotRadius = 1.9;

// True inside a convex polygon given in either winding.
template <size_t N>
bool insideConvex(const PointF (&poly)[N], double x, double y) {
  int sign = 0;
  for (size_t i = 0; i < N; ++i) {
    const PointF a = poly[i], b = poly[(i + 1) % N];
    const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    const int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
    if (s != 0 && sign != 0 && s != sign) return false;
    if (s != 0) sign = s;
  }
  return true;
}

// Fills every pixel of the 32 x 32 cell at origin by the fraction of samples the shape covers.
template <typename Inside>
void fillShape(Canvas& canvas, Point origin, Color color, Inside inside, uint8_t opacity = 255) {
  for (int py = 0; py < style::warningIconSize; ++py) {
    for (int px = 0; px < style::warningIconSize; ++px) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx)
          hits += inside(px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples) ? 1 : 0;
      if (hits == 0) continue;
      const int coverage = hits * opacity / (kSamples * kSamples);
      canvas.blendPixel({origin.x + px, origin.y + py}, color, static_cast<uint8_t>(coverage));
    }
  }
}

// The triangle shrunk towards its centre by d pixels along every edge (approximately).
void insetTriangle(const PointF (&in)[3], double d, PointF (&out)[3]) {
  const PointF c{(in[0].x + in[1].x + in[2].x) / 3, (in[0].y + in[1].y + in[2].y) / 3};
  // The inradius scales the inset into a shrink factor about the centroid.
  const double a = std::hypot(in[1].x - in[2].x, in[1].y - in[2].y);
  const double b = std::hypot(in[0].x - in[2].x, in[0].y - in[2].y);
  const double e = std::hypot(in[0].x - in[1].x, in[0].y - in[1].y);
  const double area =
      std::abs((in[1].x - in[0].x) * (in[2].y - in[0].y) - (in[2].x - in[0].x) * (in[1].y - in[0].y)) / 2;
  const double inradius = 2 * area / (a + b + e);
  const double k = (inradius - d) / inradius;
  for (int i = 0; i < 3; ++i) out[i] = {c.x + (in[i].x - c.x) * k, c.y + (in[i].y - c.y) * k};
}

}  // namespace

void drawWarningIcon(Canvas& canvas, Point topLeft) {
  PointF shadow[3];
  for (int i = 0; i < 3; ++i) shadow[i] = {kTriangle[i].x + kShadowOffset, kTriangle[i].y + kShadowOffset};
  PointF face[3];
  insetTriangle(kTriangle, kOutlineWidth, face);
  fillShape(
      canvas, topLeft, kShadowColor, [&](double x, double y) { return insideConvex(shadow, x, y); }, kShadowOpacity);
  fillShape(canvas, topLeft, colors::black, [&](double x, double y) { return insideConvex(kTriangle, x, y); });
  fillShape(canvas, topLeft, colors::warningYellow, [&](double x, double y) { return insideConvex(face, x, y); });
  fillShape(canvas, topLeft, colors::black, [&](double x, double y) { return insideConvex(kBar, x, y); });
  fillShape(canvas, topLeft, colors::black,
            [&](double x, double y) { return std::hypot(x - kDotCenter.x, y - kDotCenter.y) <= kDotRadius; });
}

}  // namespace layer
