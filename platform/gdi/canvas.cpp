// The canvas's primitives. Every one converts its client rectangle to the
// surface, clips it, and touches only the pixels left.

#include "gdi/canvas.h"

#include "gdi/font.h"
#include "gdi/gamma.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>

namespace layer {

namespace {

constexpr Color kInvertMask = 0xFFFFFF;

// Four pixels in one 16-byte store, for the short rows.
using FourPixels = uint32_t __attribute__((vector_size(16)));
constexpr int kPixelsPerStore = 4;
// From this many pixels on, a row goes to the C library's wmemset, which
// picks the widest stores the processor has when the program starts (32 or
// 64 bytes a store where our own code, built for every x86-64, has 16).
// Filling is most of what painting a dialog does.
constexpr int kLibraryFillFrom = 16;
static_assert(sizeof(wchar_t) == sizeof(uint32_t), "wmemset stores 32-bit pixels here");

void storeFour(uint32_t* at, const FourPixels& four) { std::memcpy(at, &four, sizeof four); }

// Most rows a dialog fills are short (a control's face, a bevel's side), so
// the part of a row that is not a whole number of stores is covered by one
// more store that overlaps the last, not by single pixels. A row handed
// here is at least one store long.
void fillRow(uint32_t* row, int count, const FourPixels& four) {
  if (count >= kLibraryFillFrom) {
    std::wmemset(reinterpret_cast<wchar_t*>(row), static_cast<wchar_t>(four[0]), static_cast<size_t>(count));
    return;
  }
  int x = 0;
  for (; x + kPixelsPerStore <= count; x += kPixelsPerStore) storeFour(row + x, four);
  if (x < count) storeFour(row + count - kPixelsPerStore, four);
}

unsigned blendChannel(unsigned under, unsigned over, unsigned coverage) {
  const GammaTables& g = kBlendGammaTables;
  const unsigned a = g.toLinear[under], b = g.toLinear[over];
  return g.fromLinear[(a * (255 - coverage) + b * coverage + 127) / 255];
}

Color blend(Color under, Color over, uint8_t coverage) {
  if (coverage == 0) return under;
  if (coverage == 255) return over;
  return makeColor(blendChannel(redOf(under), redOf(over), coverage),
                   blendChannel(greenOf(under), greenOf(over), coverage),
                   blendChannel(blueOf(under), blueOf(over), coverage));
}

// Text edges blend the same few colours again and again: one ink over the
// one colour a control fills behind its text. Each blend of a pair is worked
// out once per coverage and kept, so an edge pixel costs one lookup, not
// nine table reads and three divisions. The few pairs in use at a time
// (ink on the face, on a field's white, the embossed disabled pair) stay.
class EdgeBlends {
  static constexpr int kBitsPerWord = 64;
  static constexpr int kCoverageLevels = 256;

 public:
  // The blends of one ink over one colour, made as they are first asked for.
  struct Pair {
    Color under = 0, over = 0;
    bool used = false;
    uint64_t known[kCoverageLevels / kBitsPerWord] = {};
    Color mixed[kCoverageLevels];

    Color mix(uint8_t coverage) {
      uint64_t& word = known[coverage / kBitsPerWord];
      const uint64_t bit = uint64_t{1} << (coverage % kBitsPerWord);
      if (!(word & bit)) {
        mixed[coverage] = blend(under, over, coverage);
        word |= bit;
      }
      return mixed[coverage];
    }
  };

  // The pair's blends; the reference stays good until the next call.
  Pair& pairFor(Color under, Color over) {
    for (Pair& pair : pairs_) {
      if (pair.used && pair.under == under && pair.over == over) return pair;
    }
    // The pair made longest ago makes room.
    Pair& fresh = pairs_[next_];
    next_ = (next_ + 1) % kPairs;
    fresh.under = under;
    fresh.over = over;
    fresh.used = true;
    for (uint64_t& word : fresh.known) word = 0;
    return fresh;
  }

 private:
  static constexpr int kPairs = 4;
  Pair pairs_[kPairs];
  int next_ = 0;
};

EdgeBlends& edgeBlends() {
  static EdgeBlends blends;
  return blends;
}

}  // namespace

Canvas::Canvas(Surface& surface) : surface_(&surface), clip_(surface.bounds()) {}

Canvas::Canvas(Surface& surface, Point origin, Rect clip)
    : surface_(&surface), origin_(origin), clip_(clip.intersected(surface.bounds())) {}

void Canvas::setClip(Rect surfaceRect) { clip_ = surfaceRect.intersected(surface_->bounds()); }

Rect Canvas::intersectClip(Rect clientRect) {
  const Rect previous = clip_;
  clip_ = clip_.intersected(clientRect.translated(origin_.x, origin_.y));
  return previous;
}

void Canvas::fillRect(Rect r, Color color) {
  const Rect s = toSurface(r);
  if (s.isEmpty()) return;
  const int width = s.width(), stride = surface_->stride();
  uint32_t* row = surface_->row(s.top) + s.left;
  uint32_t* const end = row + static_cast<ptrdiff_t>(s.height()) * stride;
  // Narrower than one store: the sides of bevels and frames, a pixel or
  // two a row, where the per-row work has to be no more than the stores.
  if (width < kPixelsPerStore) {
    for (; row != end; row += stride)
      for (int x = 0; x < width; ++x) row[x] = color;
    return;
  }
  const FourPixels four = {color, color, color, color};
  for (; row != end; row += stride) fillRow(row, width, four);
}

void Canvas::fillFramed(Rect r, std::span<const FrameRing> rings, Color fill) {
  const int count = static_cast<int>(rings.size());
  // Rings that meet or cross in the middle leave no inside and may draw
  // over each other: the fill first, then every ring over it. Otherwise
  // the rings and the inside share no pixel, and the fill stays inside.
  if (r.width() <= 2 * count || r.height() <= 2 * count) {
    fillRect(r, fill);
  } else {
    fillRect(r.inflated(-count, -count), fill);
  }
  for (int i = 0; i < count; ++i) {
    const Rect ring = r.inflated(-i, -i);
    if (ring.isEmpty()) break;
    drawHLine(ring.left, ring.right - 1, ring.top, rings[i].topLeft);
    drawVLine(ring.left, ring.top + 1, ring.bottom - 1, rings[i].topLeft);
    drawHLine(ring.left, ring.right, ring.bottom - 1, rings[i].bottomRight);
    drawVLine(ring.right - 1, ring.top, ring.bottom - 1, rings[i].bottomRight);
  }
}

void Canvas::frameRect(Rect r, Color color) {
  if (r.isEmpty()) return;
  drawHLine(r.left, r.right, r.top, color);
  drawHLine(r.left, r.right, r.bottom - 1, color);
  drawVLine(r.left, r.top + 1, r.bottom - 1, color);
  drawVLine(r.right - 1, r.top + 1, r.bottom - 1, color);
}

void Canvas::drawHLine(int x0, int x1, int y, Color color) { fillRect({x0, y, x1, y + 1}, color); }

void Canvas::drawVLine(int x, int y0, int y1, Color color) { fillRect({x, y0, x + 1, y1}, color); }

void Canvas::setPixel(Point p, Color color) { fillRect({p.x, p.y, p.x + 1, p.y + 1}, color); }

void Canvas::blendPixel(Point p, Color color, uint8_t coverage) {
  const Point s{p.x + origin_.x, p.y + origin_.y};
  if (!clip_.contains(s)) return;
  uint32_t& px = surface_->row(s.y)[s.x];
  px = blend(px, color, coverage);
}

Color Canvas::pixel(Point p) const { return surface_->pixel(p.x + origin_.x, p.y + origin_.y); }

void Canvas::invertRect(Rect r) {
  const Rect s = toSurface(r);
  for (int y = s.top; y < s.bottom; ++y) {
    uint32_t* row = surface_->row(y);
    for (int x = s.left; x < s.right; ++x) row[x] ^= kInvertMask;
  }
}

void Canvas::drawFocusRect(Rect r) {
  if (r.isEmpty()) return;
  // Alternate pixels by their surface position, so neighbouring frames line
  // up and each pixel of the frame is visited exactly once.
  auto dot = [this](int x, int y) {
    const Point s{x + origin_.x, y + origin_.y};
    if (((s.x + s.y) & 1) == 0 && clip_.contains(s)) surface_->row(s.y)[s.x] ^= kInvertMask;
  };
  for (int x = r.left; x < r.right; ++x) dot(x, r.top);
  if (r.height() > 1)
    for (int x = r.left; x < r.right; ++x) dot(x, r.bottom - 1);
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.width() > 1) dot(r.right - 1, y);
  }
}

void Canvas::blit(const Surface& src, Rect srcRect, Point dst) {
  // Clip the destination in surface space first, then pull the source rectangle in to match.
  const Rect wanted = Rect::fromPointSize(dst, srcRect.size()).translated(origin_.x, origin_.y);
  const Rect to = wanted.intersected(clip_);
  if (to.isEmpty()) return;
  const Rect from = to.translated(srcRect.left - wanted.left, srcRect.top - wanted.top);
  surface_->copyFrom(src, from, to.topLeft());
}

void Canvas::drawGlyph(const Glyph& glyph, Point pen, Color color) {
  const Rect box = Rect::fromPointSize({pen.x + glyph.left, pen.y - glyph.top}, {glyph.width, glyph.height});
  const Rect s = toSurface(box);
  if (s.isEmpty()) return;
  const int dx = box.left + origin_.x, dy = box.top + origin_.y, width = s.width();
  EdgeBlends& blends = edgeBlends();
  // The pair of the last edge pixel: the pixels under one run of text are
  // nearly always of one colour, so the search for a pair is rare.
  EdgeBlends::Pair* pair = nullptr;
  const int stride = surface_->stride();
  uint32_t* out = surface_->row(s.top) + s.left;
  const uint8_t* cov = glyph.coverage.data() + static_cast<size_t>(s.top - dy) * glyph.width + (s.left - dx);
  for (int rows = s.height(); rows > 0; --rows, out += stride, cov += glyph.width) {
    // Most of a glyph's box is empty or solid ink; only its edges blend.
    for (int i = 0; i < width; ++i) {
      const uint8_t coverage = cov[i];
      if (coverage == 0) continue;
      if (coverage == 255) {
        out[i] = color;
        continue;
      }
      const Color under = out[i];
      if (pair == nullptr || pair->under != under) pair = &blends.pairFor(under, color);
      out[i] = pair->mix(coverage);
    }
  }
}

}  // namespace layer
