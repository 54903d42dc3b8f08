#include "image_files.h"

#include <cstring>

#include "kernel/byte_reader.h"
#include "kernel/png_library.h"
#include "kernel/resources.h"

namespace rc {
namespace {

constexpr size_t kBitmapFileHeaderSize = 14;
constexpr size_t kBitsOffsetField = 10;
constexpr size_t kInfoHeaderSize = 40;
// Field offsets inside BITMAPINFOHEADER.
constexpr size_t kBitCountField = 14;
constexpr size_t kClrUsedField = 32;
constexpr size_t kPaletteEntrySize = 4;
constexpr uint16_t kIcoType = 1;
constexpr size_t kIcoDirectorySize = 6;
constexpr size_t kIcoEntrySize = 16;

std::vector<unsigned char> bytesOf(const std::string& file) { return {file.begin(), file.end()}; }

uint32_t readU32At(const std::vector<unsigned char>& bytes, size_t offset) {
  layer::ByteReader reader(bytes.data(), bytes.size());
  uint32_t value = 0;
  if (!reader.seek(offset) || !reader.readU32(value)) return 0;
  return value;
}

// Size of BITMAPINFOHEADER plus colour table, the part before the bits.
size_t headerAndPaletteSize(const std::vector<unsigned char>& bytes, size_t start) {
  layer::ByteReader reader(bytes.data(), bytes.size());
  uint32_t headerSize = 0, clrUsed = 0;
  uint16_t bitCount = 0;
  if (!reader.seek(start) || !reader.readU32(headerSize)) return 0;
  if (!reader.seek(start + kBitCountField) || !reader.readU16(bitCount)) return 0;
  if (!reader.seek(start + kClrUsedField) || !reader.readU32(clrUsed)) return 0;
  size_t colours = clrUsed != 0 ? clrUsed : (bitCount <= 8 ? (size_t{1} << bitCount) : 0);
  return headerSize + colours * kPaletteEntrySize;
}

}  // namespace

std::vector<unsigned char> packedDibFromBmpFile(const std::string& fileText, const std::string& path,
                                                const SourcePos& pos) {
  std::vector<unsigned char> file = bytesOf(fileText);
  if (file.size() < kBitmapFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M') {
    failAt(pos, "'" + path + "' is not a BMP file");
  }
  // The bits may stand apart from the colour table in a file; a resource
  // holds them right after it.
  size_t prefix = headerAndPaletteSize(file, kBitmapFileHeaderSize);
  size_t bitsOffset = readU32At(file, kBitsOffsetField);
  if (prefix == 0 || bitsOffset < kBitmapFileHeaderSize + prefix || bitsOffset > file.size()) {
    failAt(pos, "'" + path + "' is not a valid BMP file (bad header or bits offset)");
  }
  std::vector<unsigned char> dib(file.begin() + kBitmapFileHeaderSize, file.begin() + kBitmapFileHeaderSize + prefix);
  dib.insert(dib.end(), file.begin() + bitsOffset, file.end());
  layer::DecodedImage image;
  if (!layer::decodeDib(dib.data(), dib.size(), image)) {
    failAt(pos, "'" + path + "' is not a supported BMP (uncompressed 1, 4, 8, 24 or 32 bits per pixel)");
  }
  return dib;
}

IconFile iconFromIcoFile(const std::string& fileText, const std::string& path, const SourcePos& pos) {
  std::vector<unsigned char> file = bytesOf(fileText);
  layer::ByteReader reader(file.data(), file.size());
  uint16_t reserved = 1, type = 0, count = 0;
  if (!reader.readU16(reserved) || !reader.readU16(type) || !reader.readU16(count) || reserved != 0 ||
      type != kIcoType || count == 0 || file.size() < kIcoDirectorySize + count * kIcoEntrySize) {
    failAt(pos, "'" + path + "' is not an ICO file");
  }
  IconFile icon;
  // The images of a file never share bytes, so together they fit in what
  // follows the directory. Without this, entries that all name one large
  // image would make the compiler copy it for every entry.
  const size_t imageSpace = file.size() - (kIcoDirectorySize + count * kIcoEntrySize);
  size_t imageBytes = 0;
  for (uint16_t i = 0; i < count; ++i) {
    IconImageInfo info;
    uint8_t reservedByte = 0;
    uint32_t offset = 0;
    reader.readU8(info.width), reader.readU8(info.height), reader.readU8(info.colourCount);
    reader.readU8(reservedByte), reader.readU16(info.planes), reader.readU16(info.bitCount);
    reader.readU32(info.size), reader.readU32(offset);
    std::string which = "image " + std::to_string(i + 1) + " of '" + path + "'";
    if (offset > file.size() || info.size > file.size() - offset || info.size == 0) {
      failAt(pos, which + " lies outside the file");
    }
    imageBytes += info.size;
    if (imageBytes > imageSpace) failAt(pos, which + " overlaps another image");
    const unsigned char* data = file.data() + offset;
    // A PNG-compressed image (how large sizes are stored) is kept as it is:
    // Windows and the layer both read it so.
    const bool png = layer::isPngData(data, info.size);
    layer::DecodedImage image;
    if (!layer::decodeIconImage(data, info.size, image))
      failAt(pos, which + (png ? " is not a PNG image that can be read" : " is not a valid icon bitmap"));
    // Older files leave these two zero; the image's own header has them (a
    // PNG's pixels are always 32-bit with alpha once read).
    if (info.planes == 0) info.planes = 1;
    if (info.bitCount == 0)
      info.bitCount = png ? 32 : static_cast<uint16_t>(data[kBitCountField] | (data[kBitCountField + 1] << 8));
    icon.infos.push_back(info);
    icon.images.emplace_back(data, data + info.size);
  }
  return icon;
}

std::vector<unsigned char> encodeIconGroup(const IconFile& icon, uint16_t firstId) {
  std::vector<unsigned char> out;
  auto u8 = [&](uint8_t v) { out.push_back(v); };
  auto u16 = [&](uint16_t v) { u8(static_cast<uint8_t>(v & 0xFF)), u8(static_cast<uint8_t>(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(static_cast<uint16_t>(v & 0xFFFF)), u16(static_cast<uint16_t>(v >> 16)); };
  u16(0);
  u16(kIcoType);
  u16(static_cast<uint16_t>(icon.infos.size()));
  for (size_t i = 0; i < icon.infos.size(); ++i) {
    const IconImageInfo& info = icon.infos[i];
    u8(info.width), u8(info.height), u8(info.colourCount), u8(0);
    u16(info.planes), u16(info.bitCount), u32(info.size);
    u16(static_cast<uint16_t>(firstId + i));
  }
  return out;
}

}  // namespace rc
