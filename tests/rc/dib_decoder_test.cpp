// Decoding packed DIBs built byte by byte: row order, row padding, colour
// tables and the bit depths that resources use.
#include <gtest/gtest.h>

#include "kernel/resources.h"

namespace {

struct DibBuilder {
  int width;
  int height;  // negative for top-down rows
  int bitCount;
  std::vector<uint32_t> palette;                 // 0x00RRGGBB
  std::vector<std::vector<unsigned char>> rows;  // in storage order, unpadded

  std::vector<unsigned char> build() const {
    std::vector<unsigned char> out;
    auto u16 = [&](uint32_t v) { out.push_back(v & 0xFF), out.push_back((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    u32(40), u32(static_cast<uint32_t>(width)), u32(static_cast<uint32_t>(height));
    u16(1), u16(static_cast<uint32_t>(bitCount)), u32(0), u32(0), u32(0), u32(0);
    u32(static_cast<uint32_t>(palette.size())), u32(0);
    for (uint32_t colour : palette) u32(colour);
    size_t stride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
    for (const auto& row : rows) {
      std::vector<unsigned char> padded = row;
      padded.resize(stride, 0xEE);  // padding must be ignored, whatever it holds
      out.insert(out.end(), padded.begin(), padded.end());
    }
    return out;
  }
};

layer::DecodedImage decode(const DibBuilder& builder) {
  std::vector<unsigned char> bytes = builder.build();
  layer::DecodedImage image;
  EXPECT_TRUE(layer::decodeDib(bytes.data(), bytes.size(), image));
  return image;
}

TEST(DibDecoder, TwentyFourBitBottomUpWithPadding) {
  // 3 x 2: rows are stored bottom row first, pixels as blue, green, red.
  DibBuilder dib{3,
                 2,
                 24,
                 {},
                 {
                     {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00},  // bottom: red, green, blue
                     {0x10, 0x20, 0x30, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF},  // top: 0x302010, black, white
                 }};
  layer::DecodedImage image = decode(dib);
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 2);
  EXPECT_EQ(image.pixels,
            (std::vector<uint32_t>{0xFF302010, 0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}));
}

TEST(DibDecoder, FourBitTopDownOddWidth) {
  // 3 x 2 top-down: the third pixel of a row sits in the high nibble of its byte.
  DibBuilder dib{3,
                 -2,
                 4,
                 {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
                 {
                     {0x12, 0x30}, {0x33, 0x2F},  // the low nibble F is past the row's end and unused
                 }};
  layer::DecodedImage image = decode(dib);
  ASSERT_EQ(image.width, 3);
  EXPECT_EQ(image.pixels,
            (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF00FF00}));
}

TEST(DibDecoder, OneEightAndThirtyTwoBits) {
  layer::DecodedImage mono = decode({10, 1, 1, {0x000000, 0xFFFFFF}, {{0x80, 0x40}}});
  ASSERT_EQ(mono.pixels.size(), 10u);
  EXPECT_EQ(mono.pixels[0], 0xFFFFFFFFu);
  EXPECT_EQ(mono.pixels[1], 0xFF000000u);
  EXPECT_EQ(mono.pixels[9], 0xFFFFFFFFu);

  layer::DecodedImage indexed = decode({2, 1, 8, {0x112233, 0x445566, 0x778899}, {{0x02, 0x00}}});
  EXPECT_EQ(indexed.pixels, (std::vector<uint32_t>{0xFF778899, 0xFF112233}));

  // In a plain bitmap the fourth byte is reserved: the pixel stays opaque.
  layer::DecodedImage full = decode({1, 1, 32, {}, {{0x33, 0x22, 0x11, 0x00}}});
  EXPECT_EQ(full.pixels, (std::vector<uint32_t>{0xFF112233}));
}

}  // namespace
