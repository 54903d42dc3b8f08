#include "gdi/damage.h"

namespace layer {
namespace {

int64_t areaOf(const Rect& r) { return r.isEmpty() ? 0 : int64_t{r.width()} * r.height(); }

// The pixels a union of the two would send that neither of them holds.
int64_t wasteOf(const Rect& a, const Rect& b) {
  return areaOf(a.united(b)) - areaOf(a) - areaOf(b) + areaOf(a.intersected(b));
}

bool shouldMerge(const Rect& a, const Rect& b) {
  return !a.intersected(b).isEmpty() || wasteOf(a, b) <= DamageList::kMergeWaste;
}

}  // namespace

void DamageList::add(Rect area) {
  if (area.isEmpty()) return;
  // Already held whole, the usual case while a window's controls paint
  // after the window itself: the list stays as it is.
  for (const Rect& r : rects_) {
    if (r.intersected(area) == area) return;
  }
  // Merging may make the new rectangle reach others it did not touch
  // before, so keep folding until nothing more joins it.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects_.size(); ++i) {
      if (!shouldMerge(rects_[i], area)) continue;
      area = area.united(rects_[i]);
      rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
      merged = true;
      break;
    }
  }
  rects_.push_back(area);
  if (rects_.size() <= kMaxRects) return;
  size_t bestA = 0, bestB = 1;
  int64_t bestWaste = wasteOf(rects_[0], rects_[1]);
  for (size_t a = 0; a < rects_.size(); ++a) {
    for (size_t b = a + 1; b < rects_.size(); ++b) {
      const int64_t waste = wasteOf(rects_[a], rects_[b]);
      if (waste < bestWaste) bestA = a, bestB = b, bestWaste = waste;
    }
  }
  const Rect joined = rects_[bestA].united(rects_[bestB]);
  rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestB));
  rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestA));
  // The joined rectangle may now overlap others; adding it again folds them in.
  add(joined);
}

Rect DamageList::bounds() const {
  Rect all;
  for (const Rect& r : rects_) all = all.united(r);
  return all;
}

int64_t DamageList::pixelCount() const {
  int64_t count = 0;
  for (const Rect& r : rects_) count += areaOf(r);
  return count;
}

}  // namespace layer
