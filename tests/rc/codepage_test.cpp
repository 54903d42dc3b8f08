#include <gtest/gtest.h>

#include "kernel/codepage.h"

namespace {

TEST(Codepage, TableEntries) {
  struct Case {
    unsigned char byte;
    char32_t unicode;
  };
  const Case cases[] = {
      {0x41, U'A'},
      {0x80, 0x20AC},
      {0x82, 0x201A},
      {0x8A, 0x0160},
      {0x8C, 0x0152},
      {0x92, 0x2019},
      {0x96, 0x2013},
      {0x99, 0x2122},
      {0x9F, 0x0178},
      {0xA0, 0x00A0},
      {0xE8, 0x00E8},
      {0xFF, 0x00FF},
      // The five undefined bytes keep their value, as Windows maps them.
      {0x81, 0x0081},
      {0x8D, 0x008D},
      {0x8F, 0x008F},
      {0x90, 0x0090},
      {0x9D, 0x009D},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layer::unicodeFromCp1252(c.byte), c.unicode) << int(c.byte);
    EXPECT_EQ(layer::cp1252FromUnicode(c.unicode), c.byte) << int(c.byte);
  }
  // Latin-1's C1 controls at 0x80-0x9F, other than the five, have no byte.
  EXPECT_EQ(layer::cp1252FromUnicode(0x0080), -1);
  EXPECT_EQ(layer::cp1252FromUnicode(0x0099), -1);
  EXPECT_EQ(layer::cp1252FromUnicode(0x4E2D), -1);
  EXPECT_EQ(layer::cp1252FromUnicode(0x1F600), -1);
}

TEST(Codepage, EveryByteRoundTrips) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::u16string utf16 = layer::utf16FromCp1252(all);
  ASSERT_EQ(utf16.size(), all.size());
  EXPECT_EQ(layer::cp1252FromUtf16(utf16), all);
  EXPECT_EQ(layer::cp1252FromUtf8(layer::utf8FromCp1252(all)), all);
}

TEST(Codepage, Utf8AndUtf16Forms) {
  EXPECT_EQ(layer::utf8FromCp1252("Caff\xE8 \x80"), "Caff\xC3\xA8 \xE2\x82\xAC");
  EXPECT_EQ(layer::cp1252FromUtf8("\xE2\x82\xAC\xC3\xA8"), "\x80\xE8");
  EXPECT_EQ(layer::utf16FromCp1252("\x80"), u"\u20AC");
}

TEST(Codepage, UnmappableAndMalformedBecomeQuestionMarks) {
  struct Case {
    const char* utf8;
    const char* cp1252;
  };
  const Case cases[] = {
      {"a\xE4\xB8\xAD"
       "b",
       "a?b"},                    // a CJK character
      {"\xF0\x9F\x98\x80", "?"},  // outside the BMP
      {"\xC3", "?"},              // truncated sequence
      {"\xE2\x82"
       "x",
       "?x"},                 // truncated before an ASCII byte
      {"\xC0\x80", "?"},      // overlong NUL
      {"\xED\xA0\x80", "?"},  // an encoded surrogate
      {"\x80"
       "a",
       "?a"},  // stray continuation byte
  };
  for (const Case& c : cases) EXPECT_EQ(layer::cp1252FromUtf8(c.utf8), c.cp1252) << c.utf8;
  EXPECT_EQ(layer::cp1252FromUtf16(u"x\U0001F600y"), "x?y");
  EXPECT_EQ(layer::cp1252FromUtf16(std::u16string(1, char16_t(0xD800))), "?");
}

}  // namespace
