// A surface is a plain array of 32-bit pixels, 0x00RRGGBB with the top byte
// zero, rows top to bottom with no padding. Window contents, memory bitmaps
// and PNG files all meet here.
#pragma once

#include "gdi/color.h"
#include "gdi/geometry.h"

#include <cstdint>
#include <vector>

namespace layer {

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height, Color fill = colors::black) { resize(width, height, fill); }

  // Replaces the contents with width x height pixels of fill (negative sizes count as 0).
  void resize(int width, int height, Color fill);
  void fill(Color color);

  int width() const { return width_; }
  int height() const { return height_; }
  Rect bounds() const { return {0, 0, width_, height_}; }
  bool isEmpty() const { return width_ == 0 || height_ == 0; }
  // Pixels per row (equal to width(); rows are packed).
  int stride() const { return width_; }
  int bytesPerRow() const { return width_ * static_cast<int>(sizeof(uint32_t)); }

  uint32_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const uint32_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  uint32_t* bits() { return pixels_.data(); }
  const uint32_t* bits() const { return pixels_.data(); }

  // Reads outside the surface give black; writes outside are ignored.
  Color pixel(int x, int y) const;
  void setPixel(int x, int y, Color color);

  // Copies src's srcRect so its top-left lands on dst; clipped to both
  // surfaces. Works when src is this surface too (overlap included).
  void copyFrom(const Surface& src, Rect srcRect, Point dst);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
};

}  // namespace layer
