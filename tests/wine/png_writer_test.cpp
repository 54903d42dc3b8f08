// The Windows client's PNG writer, read back with libpng: every pixel comes
// back as written, and a picture such as a dialog's comes out compressed.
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

// One pixel; a few rows; rows around 64 KiB, where deflate's blocks end; a
// window-sized picture.
INSTANTIATE_TEST_SUITE_P(Sizes, PngWriterTest,
                         ::testing::Values(Size{1, 1}, Size{3, 2}, Size{21845, 1}, Size{21846, 1}, Size{380, 440}));

// A dialog is mostly its face colour with a few dark lines: its file must be
// a small part of its pixels, as an image editor would write it, not the
// pixels stored as they are.
TEST(PngWriterSizeTest, AFlatPictureComesOutCompressed) {
  const Size size{380, 440};
  std::vector<uint8_t> rgb(static_cast<size_t>(size.width) * size.height * 3, 0xD4);
  for (int y = 0; y < size.height; y += 23)
    for (int x = 0; x < size.width; ++x) rgb[(static_cast<size_t>(y) * size.width + x) * 3] = 0x40;
  const std::vector<uint8_t> file = dlgclient::encodeRgbPng(size.width, size.height, rgb);
  EXPECT_LT(file.size(), rgb.size() / 50) << "the image data is not compressed";
  Size decoded{0, 0};
  EXPECT_EQ(decode(file, decoded), rgb);
}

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
