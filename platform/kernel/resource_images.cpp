// Decoders for the picture resources: packed DIBs (RT_BITMAP) and icons
// (RT_GROUP_ICON directories pointing at RT_ICON images).
#include <cstdlib>

#include "kernel/byte_reader.h"
#include "kernel/png_library.h"
#include "kernel/resources.h"

namespace layer {
namespace {

constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER; V4 and V5 headers are larger
constexpr uint32_t kBiRgb = 0;
constexpr int32_t kMaxDimension = 32768;
constexpr size_t kPaletteEntrySize = 4;  // RGBQUAD
constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint16_t kGroupIconType = 1;
constexpr size_t kGroupEntrySize = 14;
constexpr int kIconSizeForZero = 256;  // a directory width of 0 means 256

// Whether 32-bit pixels keep their fourth byte as alpha: icons may carry an
// alpha channel, while for plain bitmaps that byte is reserved.
enum class AlphaSource { Opaque, FromPixels };

struct DibLayout {
  int width = 0, height = 0;
  bool topDown = false;
  int bitCount = 0;
  size_t paletteOffset = 0;
  uint32_t paletteCount = 0;
  size_t bitsOffset = 0;
  size_t rowBytes = 0;
};

size_t strideFor(int width, int bitCount) { return ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4; }

bool supportedBitCount(uint16_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

// Reads BITMAPINFOHEADER and checks that the colour table and `rows` rows of
// bits lie inside the data. `heightDivisor` is 2 for icons, whose header
// counts the AND mask's rows too.
bool readDibLayout(const unsigned char* data, size_t size, int heightDivisor, DibLayout& out) {
  ByteReader reader(data, size);
  uint32_t headerSize = 0, compression = 0, sizeImage = 0, clrUsed = 0;
  int32_t width = 0, height = 0, xPels = 0, yPels = 0;
  uint16_t planes = 0, bitCount = 0;
  if (!reader.readU32(headerSize) || headerSize < kInfoHeaderSize || headerSize > size) return false;
  if (!reader.readI32(width) || !reader.readI32(height) || !reader.readU16(planes) || !reader.readU16(bitCount) ||
      !reader.readU32(compression) || !reader.readU32(sizeImage) || !reader.readI32(xPels) || !reader.readI32(yPels) ||
      !reader.readU32(clrUsed)) {
    return false;
  }
  if (planes != 1 || !supportedBitCount(bitCount) || compression != kBiRgb) return false;
  if (width <= 0 || width > kMaxDimension || height == 0) return false;
  if (height < 0 && (heightDivisor != 1 || height < -kMaxDimension)) return false;
  if (height > kMaxDimension * heightDivisor || height % heightDivisor != 0) return false;
  uint32_t maxColours = bitCount <= 8 ? (1u << bitCount) : 0;
  if (clrUsed > maxColours && bitCount <= 8) return false;
  out.width = width;
  out.height = std::abs(height) / heightDivisor;
  out.topDown = height < 0;
  out.bitCount = bitCount;
  out.paletteOffset = headerSize;
  // Above 8 bits a colour table is only an optimisation hint; it is skipped.
  out.paletteCount = clrUsed != 0 ? clrUsed : maxColours;
  out.bitsOffset = headerSize + static_cast<size_t>(out.paletteCount) * kPaletteEntrySize;
  out.rowBytes = strideFor(width, bitCount);
  return out.bitsOffset <= size && out.rowBytes * out.height <= size - out.bitsOffset;
}

uint32_t paletteColour(const unsigned char* data, const DibLayout& layout, uint32_t index) {
  const unsigned char* entry = data + layout.paletteOffset + index * kPaletteEntrySize;
  return kOpaque | (entry[2] << 16) | (entry[1] << 8) | entry[0];
}

// One pixel of a row; returns false for a colour index outside the table.
bool readPixel(const unsigned char* data, const DibLayout& layout, const unsigned char* row, int x, AlphaSource alpha,
               uint32_t& pixel) {
  if (layout.bitCount <= 8) {
    int perByte = 8 / layout.bitCount;
    int shift = 8 - layout.bitCount * (x % perByte + 1);
    uint32_t index = (row[x / perByte] >> shift) & ((1u << layout.bitCount) - 1);
    if (index >= layout.paletteCount) return false;
    pixel = paletteColour(data, layout, index);
    return true;
  }
  const unsigned char* p = row + static_cast<size_t>(x) * (layout.bitCount / 8);
  uint32_t a = (layout.bitCount == 32 && alpha == AlphaSource::FromPixels) ? p[3] : 0xFF;
  pixel = (a << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
  return true;
}

bool decodePixels(const unsigned char* data, const DibLayout& layout, AlphaSource alpha, DecodedImage& out) {
  out.width = layout.width;
  out.height = layout.height;
  out.pixels.assign(static_cast<size_t>(layout.width) * layout.height, 0);
  for (int y = 0; y < layout.height; ++y) {
    int sourceRow = layout.topDown ? y : layout.height - 1 - y;
    const unsigned char* row = data + layout.bitsOffset + sourceRow * layout.rowBytes;
    for (int x = 0; x < layout.width; ++x) {
      if (!readPixel(data, layout, row, x, alpha, out.pixels[static_cast<size_t>(y) * layout.width + x])) {
        return false;
      }
    }
  }
  return true;
}

// Whether every colour index of a paletted DIB lies inside its table, as
// decodePixels needs; deeper pixels are always valid.
bool indicesInTable(const unsigned char* data, const DibLayout& layout) {
  if (layout.bitCount > 8) return true;
  uint32_t pixel = 0;
  for (int y = 0; y < layout.height; ++y) {
    const unsigned char* row = data + layout.bitsOffset + y * layout.rowBytes;
    for (int x = 0; x < layout.width; ++x) {
      if (!readPixel(data, layout, row, x, AlphaSource::Opaque, pixel)) return false;
    }
  }
  return true;
}

bool hasAnyAlpha(const DecodedImage& image) {
  for (uint32_t pixel : image.pixels) {
    if ((pixel >> 24) != 0) return true;
  }
  return false;
}

size_t maskOffset(const DibLayout& layout) { return layout.bitsOffset + layout.rowBytes * layout.height; }

// The 1-bit AND mask follows the colour bits; it belongs to every icon image,
// even one whose alpha channel makes it unused.
bool hasWholeMask(size_t size, const DibLayout& layout) {
  size_t offset = maskOffset(layout);
  return offset <= size && strideFor(layout.width, 1) * layout.height <= size - offset;
}

// Applies the AND mask: a set bit is a transparent pixel.
void applyAndMask(const unsigned char* data, const DibLayout& layout, DecodedImage& image) {
  size_t maskStride = strideFor(layout.width, 1);
  for (int y = 0; y < layout.height; ++y) {
    const unsigned char* row = data + maskOffset(layout) + (layout.height - 1 - y) * maskStride;
    for (int x = 0; x < layout.width; ++x) {
      bool transparent = (row[x / 8] >> (7 - x % 8)) & 1;
      uint32_t& pixel = image.pixels[static_cast<size_t>(y) * layout.width + x];
      pixel = transparent ? (pixel & 0x00FFFFFF) : (pixel | kOpaque);
    }
  }
}

struct GroupIconEntry {
  int size = 0;
  uint16_t bitCount = 0;
  uint16_t id = 0;
};

bool readGroupEntry(ByteReader& reader, GroupIconEntry& entry) {
  uint8_t width = 0, height = 0, colours = 0, reserved = 0;
  uint16_t planes = 0;
  uint32_t bytes = 0;
  if (!reader.readU8(width) || !reader.readU8(height) || !reader.readU8(colours) || !reader.readU8(reserved) ||
      !reader.readU16(planes) || !reader.readU16(entry.bitCount) || !reader.readU32(bytes) ||
      !reader.readU16(entry.id)) {
    return false;
  }
  entry.size = width == 0 ? kIconSizeForZero : width;
  return true;
}

// The wanted size is best, then the nearest larger one (scaled down looks
// better than scaled up), then the largest smaller one; more colours break ties.
bool isBetterIcon(const GroupIconEntry& a, const GroupIconEntry& b, int wanted) {
  if (a.size == b.size) return a.bitCount > b.bitCount;
  bool aFits = a.size >= wanted, bFits = b.size >= wanted;
  if (aFits != bFits) return aFits;
  return aFits ? a.size < b.size : a.size > b.size;
}

}  // namespace

bool decodeDib(const unsigned char* data, size_t size, DecodedImage& out) {
  DibLayout layout;
  if (data == nullptr || !readDibLayout(data, size, 1, layout)) return false;
  return decodePixels(data, layout, AlphaSource::Opaque, out);
}

bool checkDib(const unsigned char* data, size_t size, int& width, int& height) {
  DibLayout layout;
  if (data == nullptr || !readDibLayout(data, size, 1, layout) || !indicesInTable(data, layout)) return false;
  width = layout.width;
  height = layout.height;
  return true;
}

bool decodeIconImage(const unsigned char* data, size_t size, DecodedImage& out) {
  // Large icon images are stored as PNG files, as Windows stores them, so a
  // program carries a few kilobytes for its 256-pixel picture, not a quarter
  // of a megabyte.
  if (isPngData(data, size)) return decodePngImage(data, size, out);
  DibLayout layout;
  if (data == nullptr || !readDibLayout(data, size, 2, layout) || !hasWholeMask(size, layout)) return false;
  if (!decodePixels(data, layout, AlphaSource::FromPixels, out)) return false;
  if (layout.bitCount != 32 || !hasAnyAlpha(out)) applyAndMask(data, layout, out);
  return true;
}

bool decodeIconGroup(const ResourceEntry& group, int wantedSize, DecodedImage& out) {
  if (group.typeId != kResourceTypeGroupIcon || group.data == nullptr) return false;
  ByteReader reader(group.data, group.size);
  uint16_t reserved = 0, type = 0, count = 0;
  if (!reader.readU16(reserved) || !reader.readU16(type) || !reader.readU16(count)) return false;
  if (reserved != 0 || type != kGroupIconType || count == 0) return false;
  if (reader.remaining() < count * kGroupEntrySize) return false;
  GroupIconEntry best;
  for (uint16_t i = 0; i < count; ++i) {
    GroupIconEntry entry;
    if (!readGroupEntry(reader, entry)) return false;
    if (i == 0 || isBetterIcon(entry, best, wantedSize)) best = entry;
  }
  const ResourceEntry* image = findResourceById(kResourceTypeIcon, best.id);
  return image != nullptr && decodeIconImage(image->data, image->size, out);
}

}  // namespace layer
