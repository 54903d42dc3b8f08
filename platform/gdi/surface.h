// A surface is a plain array of 32-bit pixels, 0x00RRGGBB with the top byte
// zero, rows top to bottom with no padding. Window contents, memory bitmaps
// and PNG files all meet here.
//
// The pixels live on the process's heap, unless whoever sizes the surface
// hands it memory of its own: a display that shares a segment with its
// server lets the renderer draw straight into that segment, so showing the
// pixels copies nothing and the program keeps no second copy of them.
#pragma once

#include "gdi/color.h"
#include "gdi/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace layer {

// Memory for a surface's pixels that is not the process's heap.
class PixelMemory {
 public:
  virtual ~PixelMemory() = default;
  // Room for at least as many pixels as it was made for.
  virtual uint32_t* pixels() = 0;
};

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height, Color fill = colors::black) { resize(width, height, fill); }
  // A copy keeps its pixels on the heap, whatever memory the original has.
  Surface(const Surface& other);
  Surface& operator=(const Surface& other);
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&& other) noexcept;
  ~Surface() = default;

  // Replaces the contents with width x height pixels of fill (negative sizes
  // count as 0), in `memory` when it is given (it must hold that many
  // pixels), else on the heap.
  void resize(int width, int height, Color fill, std::unique_ptr<PixelMemory> memory = nullptr);
  void fill(Color color);

  int width() const { return width_; }
  int height() const { return height_; }
  Rect bounds() const { return {0, 0, width_, height_}; }
  bool isEmpty() const { return width_ == 0 || height_ == 0; }
  // Pixels per row (equal to width(); rows are packed).
  int stride() const { return width_; }
  int bytesPerRow() const { return width_ * static_cast<int>(sizeof(uint32_t)); }

  uint32_t* row(int y) { return data_ + static_cast<size_t>(y) * width_; }
  const uint32_t* row(int y) const { return data_ + static_cast<size_t>(y) * width_; }
  uint32_t* bits() { return data_; }
  const uint32_t* bits() const { return data_; }
  // The memory the pixels were given, or null when they are on the heap.
  const PixelMemory* memory() const { return memory_.get(); }

  // Reads outside the surface give black; writes outside are ignored.
  Color pixel(int x, int y) const;
  void setPixel(int x, int y, Color color);

  // Copies src's srcRect so its top-left lands on dst; clipped to both
  // surfaces. Works when src is this surface too (overlap included).
  void copyFrom(const Surface& src, Rect srcRect, Point dst);

 private:
  size_t pixelCount() const { return static_cast<size_t>(width_) * height_; }

  int width_ = 0;
  int height_ = 0;
  uint32_t* data_ = nullptr;  // into heap_ or memory_
  std::vector<uint32_t> heap_;
  std::unique_ptr<PixelMemory> memory_;
};

}  // namespace layer
