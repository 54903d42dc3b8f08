// The parts of a surface that changed since it was last shown, as a short
// list of rectangles. A click usually changes a few small controls far apart
// (a result field and some indicators); one bounding box around them would
// send the whole dialog between them again, so each stays its own rectangle.
// Rectangles that overlap, or whose union wastes few pixels, are merged; past
// kMaxRects the pair whose union wastes least is merged, so the list stays
// short and the cost of sending it stays bounded.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gdi/geometry.h"

namespace layer {

class DamageList {
 public:
  // A display sends one request per rectangle; beyond this many, the
  // requests cost more than the few extra pixels a merge sends.
  static constexpr size_t kMaxRects = 16;
  // Two rectangles whose union holds at most this many pixels they do not
  // cover are sent as one.
  static constexpr int64_t kMergeWaste = 256;

  void add(Rect area);
  void clear() { rects_.clear(); }
  bool isEmpty() const { return rects_.empty(); }
  std::span<const Rect> rects() const { return rects_; }
  // The smallest rectangle holding every damaged pixel.
  Rect bounds() const;
  // How many pixels the rectangles hold (none is counted twice, since
  // overlapping rectangles are merged).
  int64_t pixelCount() const;

 private:
  std::vector<Rect> rects_;
};

}  // namespace layer
