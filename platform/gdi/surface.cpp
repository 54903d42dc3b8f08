#include "gdi/surface.h"

#include <algorithm>
#include <cstring>

namespace layer {

Surface::Surface(const Surface& other) : width_(other.width_), height_(other.height_) {
  heap_.assign(other.data_, other.data_ + other.pixelCount());
  data_ = heap_.data();
}

Surface& Surface::operator=(const Surface& other) {
  if (this != &other) *this = Surface(other);
  return *this;
}

Surface::Surface(Surface&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      data_(other.data_),
      heap_(std::move(other.heap_)),
      memory_(std::move(other.memory_)) {
  other.width_ = other.height_ = 0;
  other.data_ = nullptr;
}

Surface& Surface::operator=(Surface&& other) noexcept {
  if (this == &other) return *this;
  width_ = other.width_;
  height_ = other.height_;
  data_ = other.data_;
  heap_ = std::move(other.heap_);
  memory_ = std::move(other.memory_);
  other.width_ = other.height_ = 0;
  other.data_ = nullptr;
  return *this;
}

void Surface::resize(int width, int height, Color fill, std::unique_ptr<PixelMemory> memory) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  memory_.reset();
  if (memory) {
    heap_ = {};
    memory_ = std::move(memory);
    data_ = memory_->pixels();
    std::fill_n(data_, pixelCount(), fill);
    return;
  }
  heap_.assign(pixelCount(), fill);
  data_ = heap_.data();
}

void Surface::fill(Color color) { std::fill_n(data_, pixelCount(), color); }

Color Surface::pixel(int x, int y) const {
  if (!bounds().contains({x, y})) return colors::black;
  return row(y)[x];
}

void Surface::setPixel(int x, int y, Color color) {
  if (bounds().contains({x, y})) row(y)[x] = color;
}

void Surface::copyFrom(const Surface& src, Rect srcRect, Point dst) {
  // Clip the source to its surface, then the destination to ours, keeping
  // both rectangles the same size and in step.
  Rect from = srcRect.intersected(src.bounds());
  Rect to = from.translated(dst.x - srcRect.left, dst.y - srcRect.top).intersected(bounds());
  if (to.isEmpty()) return;
  from = to.translated(srcRect.left - dst.x, srcRect.top - dst.y);
  const size_t rowBytes = static_cast<size_t>(to.width()) * sizeof(uint32_t);
  // Copy bottom-up when moving down within one surface so no row is read after being overwritten.
  const bool upwards = &src == this && to.top > from.top;
  for (int i = 0; i < to.height(); ++i) {
    const int k = upwards ? to.height() - 1 - i : i;
    std::memmove(row(to.top + k) + to.left, src.row(from.top + k) + from.left, rowBytes);
  }
}

}  // namespace layer
