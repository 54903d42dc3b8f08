// A damaged resource must be refused, never read past its end. Each test
// copies the data into a buffer of exactly the damaged size, so the
// sanitizer build catches any read beyond it.
#include <gtest/gtest.h>

#include <functional>

#include "resource_test_support.h"

namespace {

using rctest::findById;
using Parse = std::function<bool(const unsigned char*, size_t)>;

// The entry is dereferenced straight away, so it must not be null. The result is a copy of exactly
// entry->size bytes, which lets a test damage it without touching the resource itself.
std::vector<unsigned char> bytesOf(const layer::ResourceEntry* entry) {
  return {entry->data, entry->data + entry->size};
}

// Every strict prefix of a resource whose fields are all required must fail.
void expectEveryTruncationRefused(const std::vector<unsigned char>& whole, const Parse& parse) {
  // Unless the whole resource parses, the refusals below would prove nothing. A failed ASSERT
  // leaves only this helper; the calling test goes on to its next resource.
  ASSERT_TRUE(parse(whole.data(), whole.size()));
  // Starts at length 0, so a parser must also refuse empty data, and stops one byte short of the
  // whole.
  for (size_t length = 0; length < whole.size(); ++length) {
    std::vector<unsigned char> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(parse(prefix.data(), prefix.size())) << "accepted " << length << " of " << whole.size() << " bytes";
  }
}

// The parse wrappers share the Parse signature and drop the decoded result, since these tests ask
// only whether the data was accepted.
bool parseDialog(const unsigned char* data, size_t size) {
  layer::DialogTemplate dialog;
  return layer::parseDialogTemplate(data, size, dialog);
}

bool parseMenu(const unsigned char* data, size_t size) {
  std::vector<layer::MenuTemplateItem> menu;
  return layer::parseMenuTemplate(data, size, menu);
}

bool parseDib(const unsigned char* data, size_t size) {
  layer::DecodedImage image;
  return layer::decodeDib(data, size, image);
}

bool parseIconImage(const unsigned char* data, size_t size) {
  layer::DecodedImage image;
  return layer::decodeIconImage(data, size, image);
}

TEST(DamagedResources, TruncatedDataIsRefused) {
  expectEveryTruncationRefused(bytesOf(findById(layer::kResourceTypeDialog, 101)), parseDialog);
  expectEveryTruncationRefused(bytesOf(findById(layer::kResourceTypeMenu, 102)), parseMenu);
  expectEveryTruncationRefused(bytesOf(findById(layer::kResourceTypeIcon, 1)), parseIconImage);
  expectEveryTruncationRefused(bytesOf(findById(layer::kResourceTypeIcon, 2)), parseIconImage);
  // This bitmap is named by a string, so findById, which takes integer ids, cannot look it up.
  const layer::ResourceEntry* bitmap =
      layer::findResource("IDB_BITMAP", rctest::intResource(layer::kResourceTypeBitmap));
  ASSERT_NE(bitmap, nullptr);
  expectEveryTruncationRefused(bytesOf(bitmap), parseDib);
}

// Writes the low byte first, as resource data is little-endian: 999 (0x03E7) becomes E7 03. It
// overwrites in place and never grows the vector, so offset + 1 must lie inside it.
void putU16(std::vector<unsigned char>& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<unsigned char>(value & 0xFF);
  bytes[offset + 1] = static_cast<unsigned char>(value >> 8);
}

// The low half goes first: 0xFFFF0001 is stored as 01 00 FF FF.
void putU32(std::vector<unsigned char>& bytes, size_t offset, uint32_t value) {
  putU16(bytes, offset, static_cast<uint16_t>(value & 0xFFFF));
  putU16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

TEST(DamagedResources, CorruptFieldsAreRefused) {
  std::vector<unsigned char> dialog = bytesOf(findById(layer::kResourceTypeDialog, 106));
  // The one item's class follows its 18 fixed bytes, which start at the first
  // DWORD boundary after the header (no menu, no class, empty caption).
  size_t item = 18 + 2 + 2 + 2;
  // The outer % 4 adds nothing to an aligned offset. Here 24 stays 24, putting the class at bytes
  // 42 to 45; an offset of 26 would move to 28.
  item += (4 - item % 4) % 4;
  // Confirms the computed offset against the fixture, because the first case overwrites item + 20
  // and would otherwise damage some unrelated byte if the layout changed.
  ASSERT_EQ(dialog[item + 18], 0xFF);
  ASSERT_EQ(dialog[item + 19], 0xFF);
  ASSERT_EQ(dialog[item + 20], 0x80);  // the Button atom

  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    std::function<void(std::vector<unsigned char>&)> damage;
    Parse parse;
  };
  std::vector<unsigned char> menu = bytesOf(findById(layer::kResourceTypeMenu, 102));
  std::vector<unsigned char> bitmap =
      bytesOf(layer::findResource("IDB_BITMAP", rctest::intResource(layer::kResourceTypeBitmap)));
  std::vector<unsigned char> icon = bytesOf(findById(layer::kResourceTypeIcon, 1));
  // Offsets are fixed by the formats. In a dialog, 8 is the item count and the last word is the
  // item's creation data size. In a bitmap header, 0 is its size, 4 the width, 8 the height, 14
  // the bit depth, 16 the compression and 32 the colour count. An icon's height covers image and
  // mask together, so it must be even. The menu case relies on the last item's flags lying 14
  // bytes before the end, so it depends on that item's text length.
  const Case cases[] = {
      {"unknown class atom", dialog, [&](auto& b) { b[item + 20] = 0x99; }, parseDialog},
      {"extended template", dialog, [](auto& b) { putU32(b, 0, 0xFFFF0001); }, parseDialog},
      {"more items than data", dialog, [](auto& b) { putU16(b, 8, 2); }, parseDialog},
      {"creation data past the end", dialog, [](auto& b) { putU16(b, b.size() - 2, 40); }, parseDialog},
      {"menu version 1", menu, [](auto& b) { putU16(b, 0, 1); }, parseMenu},
      {"menu header offset past the end", menu, [](auto& b) { putU16(b, 2, 0xFFF0); }, parseMenu},
      {"menu without an end mark", menu,
       [](auto& b) { b[b.size() - 14] &= static_cast<unsigned char>(~layer::kMenuEnd); }, parseMenu},
      {"16 bits per pixel", bitmap, [](auto& b) { putU16(b, 14, 16); }, parseDib},
      {"compressed", bitmap, [](auto& b) { putU32(b, 16, 1); }, parseDib},
      {"negative width", bitmap, [](auto& b) { putU32(b, 4, 0xFFFFFFFE); }, parseDib},
      {"huge height", bitmap, [](auto& b) { putU32(b, 8, 0x7FFFFFFF); }, parseDib},
      {"header size past the end", bitmap, [](auto& b) { putU32(b, 0, 0x10000); }, parseDib},
      {"colour table too large", icon, [](auto& b) { putU32(b, 32, 17); }, parseIconImage},
      {"icon with odd height", icon, [](auto& b) { putU32(b, 8, 31); }, parseIconImage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Accepting the intact bytes first shows that the damage alone causes the refusal.
    ASSERT_TRUE(c.parse(c.bytes.data(), c.bytes.size()));
    std::vector<unsigned char> damaged = c.bytes;
    c.damage(damaged);
    EXPECT_FALSE(c.parse(damaged.data(), damaged.size()));
  }
}

TEST(DamagedResources, PaletteIndexOutsideTheTableIsRefused) {
  // A 1x1 4-bit image that declares a two-colour table but uses index 5.
  std::vector<unsigned char> dib(40 + 2 * 4 + 4, 0);
  // Fields not set here stay zero, which means uncompressed and an all-black colour table. The row
  // takes 4 bytes because rows are padded to a DWORD, so pixels start at 40 + 2 * 4 = 48.
  putU32(dib, 0, 40);
  putU32(dib, 4, 1);
  putU32(dib, 8, 1);
  putU16(dib, 12, 1);
  putU16(dib, 14, 4);
  putU32(dib, 32, 2);
  // The first pixel is the high nibble, so 0x50 selects index 5 and 0x10 below selects index 1.
  dib[48] = 0x50;
  EXPECT_FALSE(parseDib(dib.data(), dib.size()));
  // The same header with an index inside the table is accepted, so the index was what got refused.
  dib[48] = 0x10;
  EXPECT_TRUE(parseDib(dib.data(), dib.size()));
}

TEST(DamagedResources, IconGroupProblemsAreRefused) {
  const layer::ResourceEntry* group = findById(layer::kResourceTypeGroupIcon, 1);
  ASSERT_NE(group, nullptr);
  std::vector<unsigned char> bytes = bytesOf(group);
  layer::DecodedImage image;
  // Copies the real entry and swaps only its data and size, keeping its other fields. The entry
  // points into the by-value parameter, so it is valid only during this call.
  auto decode = [&](std::vector<unsigned char> data) {
    layer::ResourceEntry entry = *group;
    entry.data = data.data();
    entry.size = static_cast<uint32_t>(data.size());
    return layer::decodeIconGroup(entry, 16, image);
  };
  EXPECT_TRUE(decode(bytes));
  std::vector<unsigned char> missingImage = bytes;
  // The group header takes 6 bytes and the image id sits 12 bytes into the 14-byte entry that
  // follows.
  putU16(missingImage, 6 + 12, 999);  // the 16-pixel entry names an absent RT_ICON
  EXPECT_FALSE(decode(missingImage));
  std::vector<unsigned char> tooManyEntries = bytes;
  // The count at offset 4 changes while the data keeps its size, so the entries claimed no longer
  // fit.
  putU16(tooManyEntries, 4, 3);
  EXPECT_FALSE(decode(tooManyEntries));
  // Losing one byte leaves the last entry incomplete.
  std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 1);
  EXPECT_FALSE(decode(cut));
}

}  // namespace
