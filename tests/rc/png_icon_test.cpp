// Icon images stored PNG-compressed, as the large sizes of Windows icons
// are: decoded to the same straight-alpha 0xAARRGGBB words as a bitmap
// image, whatever the PNG's colour type, and refused when damaged or
// larger than any icon, before anything of that size is allocated.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gdi/png.h"
#include "kernel/png_library.h"
#include "kernel/resources.h"

namespace {

// 2 x 2, 8-bit RGBA: opaque red, half-transparent green; transparent
// blue, opaque (10, 20, 30).
const std::vector<unsigned char> kRgba = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d,
    0x24, 0x00, 0x00, 0x00, 0x16, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
    0x9f, 0xa1, 0x01, 0x08, 0x41, 0x34, 0x97, 0x88, 0xdc, 0x7f, 0x00, 0x31, 0x8c, 0x05, 0x39, 0xd3,
    0xb7, 0xd9, 0x1a, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// 1 x 1, 8-bit grey 0x5A, no alpha.
const std::vector<unsigned char> kGrey = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3a, 0x7e, 0x9b, 0x55, 0x00,
    0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x88, 0x02, 0x00, 0x00, 0x5c, 0x00, 0x5b,
    0x75, 0x3c, 0x2c, 0xd7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// Offset of the IHDR chunk's CRC, and of its width's lowest byte.
constexpr size_t kHeaderCrc = 29;
constexpr size_t kWidthLowByte = 19;
// Where kRgba's image data ends and its closing IEND chunk starts. libpng
// reads a file that ends there, since every pixel is in it.
constexpr size_t kRgbaImageDataEnd = 67;

bool decode(const std::vector<unsigned char>& bytes, layer::DecodedImage& image) {
  // A buffer of exactly that size, so the sanitizer build catches a read past it.
  std::vector<unsigned char> exact(bytes);
  return layer::decodeIconImage(exact.data(), exact.size(), image);
}

TEST(PngIconImages, DecodeToStraightAlphaWordsOfAnyColourType) {
  struct Case {
    const char* what;
    const std::vector<unsigned char>& bytes;
    int width, height;
    std::vector<uint32_t> pixels;
  };
  const Case cases[] = {
      {"RGBA", kRgba, 2, 2, {0xFFFF0000, 0x80008000, 0x000000FF, 0xFF0A141E}},
      {"grey without alpha", kGrey, 1, 1, {0xFF5A5A5A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layer::DecodedImage image;
    ASSERT_TRUE(decode(c.bytes, image));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.pixels, c.pixels);
  }
}

TEST(PngIconImages, DamagedImagesAreRefused) {
  layer::DecodedImage image;
  ASSERT_EQ(std::string(kRgba.begin() + kRgbaImageDataEnd + 4, kRgba.begin() + kRgbaImageDataEnd + 8), "IEND");
  for (size_t length = 0; length < kRgbaImageDataEnd; ++length) {
    const std::vector<unsigned char> prefix(kRgba.begin(), kRgba.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(decode(prefix, image)) << "accepted " << length << " of " << kRgba.size() << " bytes";
  }
  std::vector<unsigned char> badCrc = kRgba;
  badCrc[kHeaderCrc] ^= 0xFF;
  EXPECT_FALSE(decode(badCrc, image));
  std::vector<unsigned char> wrongWidth = kRgba;  // more columns than the data holds
  wrongWidth[kWidthLowByte] = 3;
  EXPECT_FALSE(decode(wrongWidth, image));
  EXPECT_TRUE(image.pixels.empty()) << "a refused image left pixels behind";
}

// A well-formed PNG one pixel wider than any icon is refused, while one of
// the largest size is read.
TEST(PngIconImages, OnlyIconSizesAreRead) {
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / ("dlg-png-icon-" + std::to_string(getpid()) + ".png");
  for (const int side : {layer::kMaxPngImageSide, layer::kMaxPngImageSide + 1}) {
    SCOPED_TRACE(side);
    ASSERT_TRUE(layer::writePng(layer::Surface(side, 1), file.string()));
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    layer::DecodedImage image;
    EXPECT_EQ(decode(bytes, image), side <= layer::kMaxPngImageSide);
  }
  fs::remove(file);
}

}  // namespace
