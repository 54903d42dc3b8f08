// Helpers the renderer's tests share: counting pixels in and out of a box.
#pragma once

#include "gdi/surface.h"

namespace gditest {

enum class Area { Inside, Outside };

// Pixels inside r (or outside it) that differ from background.
inline int countInk(const layer::Surface& s, layer::Rect r, layer::Color background, Area area = Area::Inside) {
  int n = 0;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (r.contains({x, y}) == (area == Area::Inside) && s.pixel(x, y) != background) ++n;
  return n;
}

// The bounding box of the pixels that differ from background.
inline layer::Rect inkBounds(const layer::Surface& s, layer::Color background) {
  layer::Rect box;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (s.pixel(x, y) != background) box = box.united({x, y, x + 1, y + 1});
  return box;
}

}  // namespace gditest
