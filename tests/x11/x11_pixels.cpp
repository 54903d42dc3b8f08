#include "x11_pixels.h"

#include <cstring>

namespace x11test {
namespace {

// The fields of XWDFileHeader that matter here, by index; every field is a
// 32-bit big-endian number.
enum HeaderField {
  kHeaderSize = 0,
  kWidth = 4,
  kHeight = 5,
  kByteOrder = 7,
  kBitsPerPixel = 11,
  kBytesPerLine = 12,
  kColorCount = 19,
  kHeaderFields = 25,
};
constexpr size_t kColorEntryBytes = 12;  // XWDColor
constexpr uint32_t kMsbFirst = 1;
constexpr uint32_t kRgbMask = 0x00FFFFFF;

uint32_t bigEndianAt(const std::string& data, size_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint32_t pixelAt(const unsigned char* p, bool msbFirst) {
  if (msbFirst) return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

}  // namespace

bool decodeXwd(const std::string& dump, layer::Surface& surface) {
  if (dump.size() < kHeaderFields * 4) return false;
  auto field = [&](HeaderField f) { return bigEndianAt(dump, static_cast<size_t>(f) * 4); };
  if (field(kBitsPerPixel) != 32) return false;
  size_t width = field(kWidth), height = field(kHeight), bytesPerLine = field(kBytesPerLine);
  size_t start = field(kHeaderSize) + field(kColorCount) * kColorEntryBytes;
  if (bytesPerLine < width * 4 || start > dump.size() || (dump.size() - start) / bytesPerLine < height) return false;
  bool msbFirst = field(kByteOrder) == kMsbFirst;
  surface.resize(static_cast<int>(width), static_cast<int>(height), layer::Color{});
  const auto* bytes = reinterpret_cast<const unsigned char*>(dump.data() + start);
  for (size_t y = 0; y < height; ++y) {
    uint32_t* row = surface.row(static_cast<int>(y));
    for (size_t x = 0; x < width; ++x) row[x] = pixelAt(bytes + y * bytesPerLine + x * 4, msbFirst) & kRgbMask;
  }
  return true;
}

long countDifferentPixels(const layer::Surface& a, const layer::Surface& b) {
  if (a.width() != b.width() || a.height() != b.height()) return static_cast<long>(a.width()) * a.height();
  long different = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) different += (a.row(y)[x] & kRgbMask) != (b.row(y)[x] & kRgbMask);
  }
  return different;
}

}  // namespace x11test
