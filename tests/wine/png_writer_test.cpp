// The Windows client's PNG writer, read back with libpng: every pixel comes
// back as written, also when the image data spans several stored blocks.
#include "png_writer.h"

#include <png.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Size {
  int width;
  int height;
};

// A pattern in which neighbouring pixels and the three channels differ.
std::vector<uint8_t> patternOf(Size size) {
  std::vector<uint8_t> rgb(static_cast<size_t>(size.width) * size.height * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7 + i / 3);
  return rgb;
}

// Decodes a PNG file into 8-bit RGB; empty when libpng refuses it.
std::vector<uint8_t> decode(const std::vector<uint8_t>& file, Size& size) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  size = Size{static_cast<int>(image.width), static_cast<int>(image.height)};
  return pixels;
}

class PngWriterTest : public ::testing::TestWithParam<Size> {};

TEST_P(PngWriterTest, LibpngReadsBackEveryPixel) {
  const Size size = GetParam();
  const std::vector<uint8_t> rgb = patternOf(size);
  Size decoded{0, 0};
  const std::vector<uint8_t> pixels = decode(dlgclient::encodeRgbPng(size.width, size.height, rgb), decoded);
  ASSERT_FALSE(pixels.empty()) << "libpng refused the file";
  EXPECT_EQ(decoded.width, size.width);
  EXPECT_EQ(decoded.height, size.height);
  EXPECT_EQ(pixels, rgb);
}

// One pixel; a few rows; rows that straddle the 65535-byte limit of one
// stored block; a window-sized picture spanning many blocks.
INSTANTIATE_TEST_SUITE_P(Sizes, PngWriterTest,
                         ::testing::Values(Size{1, 1}, Size{3, 2}, Size{21845, 1}, Size{21846, 1}, Size{380, 440}));

TEST(PngWriterFileTest, WritesTheFileAndRefusesPixelsOfTheWrongSize) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("png-writer-" + std::to_string(getpid()) + ".png")).string();
  const Size size{4, 3};
  const std::vector<uint8_t> rgb = patternOf(size);
  ASSERT_TRUE(dlgclient::writeRgbPng(path, size.width, size.height, rgb));
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Size decoded{0, 0};
  EXPECT_EQ(decode(file, decoded), rgb);
  std::filesystem::remove(path);

  EXPECT_FALSE(dlgclient::writeRgbPng(path, size.width, size.height + 1, rgb));
  EXPECT_FALSE(dlgclient::writeRgbPng(path, 0, 0, {}));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(dlgclient::writeRgbPng("/nonexistent-directory/shot.png", size.width, size.height, rgb));
}

}  // namespace
