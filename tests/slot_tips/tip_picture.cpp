#include "tip_picture.h"

#include "gdi/color.h"
#include "gdi/png.h"
#include "gdi/surface.h"

namespace slot_tips {
namespace {

using layer::Color;
using layer::Surface;

// Whether every pixel of the ring `inset` pixels in from the edge has `color`.
bool ringHas(const Surface& s, int inset, Color color) {
  const int right = s.width() - 1 - inset;
  const int bottom = s.height() - 1 - inset;
  if (right < inset || bottom < inset) return false;
  for (int x = inset; x <= right; ++x) {
    if (s.pixel(x, inset) != color || s.pixel(x, bottom) != color) return false;
  }
  for (int y = inset; y <= bottom; ++y) {
    if (s.pixel(inset, y) != color || s.pixel(right, y) != color) return false;
  }
  return true;
}

bool rowHoldsText(const Surface& s, int y) {
  for (int x = 1; x < s.width() - 1; ++x) {
    if (s.pixel(x, y) != layer::colors::infoBackground) return true;
  }
  return false;
}

// The text of the tip's lines has no descenders, so each line is one band
// of rows with ink, apart from the next by rows of plain background.
int countTextBands(const Surface& s) {
  int bands = 0;
  bool inBand = false;
  for (int y = 1; y < s.height() - 1; ++y) {
    const bool ink = rowHoldsText(s, y);
    if (ink && !inBand) ++bands;
    inBand = ink;
  }
  return bands;
}

}  // namespace

bool examineTipPicture(const std::string& path, TipPicture& picture) {
  Surface surface;
  if (!layer::readPng(path, surface)) return false;
  picture.width = surface.width();
  picture.height = surface.height();
  picture.blackFrame = ringHas(surface, 0, layer::colors::black);
  picture.clearInside = ringHas(surface, 1, layer::colors::infoBackground);
  picture.textLines = countTextBands(surface);
  return true;
}

}  // namespace slot_tips
