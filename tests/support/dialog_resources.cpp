#include "dialog_resources.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>

layer::DialogTemplate loadDialogTemplate(int number, uint16_t* language) {
  layer::DialogTemplate parsed;
  const layer::ResourceEntry* entry = layer::findResource(MAKEINTRESOURCEA(number), RT_DIALOG);
  EXPECT_NE(entry, nullptr) << "dialog " << number;
  if (entry) {
    EXPECT_TRUE(layer::parseDialogTemplate(entry->data, entry->size, parsed));
    if (language) *language = entry->language;
  }
  return parsed;
}

void expectProgramIcon(int number) {
  const layer::ResourceEntry* group =
      layer::findResourceById(layer::kResourceTypeGroupIcon, static_cast<uint16_t>(number));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(layer::findFirstResourceOfType(layer::kResourceTypeGroupIcon), group);
  constexpr int kSizes[] = {16, 32, 48, 256};
  constexpr size_t kEntryBytes = 14, kHeaderBytes = 6;
  ASSERT_GE(group->size, kHeaderBytes + kEntryBytes * std::size(kSizes));
  EXPECT_EQ(group->data[4] | (group->data[5] << 8), static_cast<int>(std::size(kSizes)));
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    const unsigned char* entry = group->data + kHeaderBytes + i * kEntryBytes;
    EXPECT_EQ(entry[0] == 0 ? 256 : entry[0], kSizes[i]);
    EXPECT_EQ(entry[6] | (entry[7] << 8), 32) << kSizes[i];  // bits per pixel
    layer::DecodedImage image;
    ASSERT_TRUE(layer::decodeIconGroup(*group, kSizes[i], image)) << kSizes[i];
    EXPECT_EQ(image.width, kSizes[i]);
    EXPECT_EQ(image.height, kSizes[i]);
    bool opaque = false, transparent = false, varied = false;
    for (uint32_t pixel : image.pixels) {
      opaque = opaque || (pixel >> 24) == 0xFF;
      transparent = transparent || (pixel >> 24) == 0;
      varied = varied || ((pixel ^ image.pixels[image.pixels.size() / 2]) & 0xFFFFFF) != 0;
    }
    EXPECT_TRUE(opaque && transparent && varied) << kSizes[i];
  }
}
