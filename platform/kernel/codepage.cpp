/*
 * Converts text between Windows-1252, UTF-16 and UTF-8 one character at a time, with the Unicode
 * code point as the meeting form. The string converters share two single-character lookups, which
 * read the same table in opposite directions. Widening a byte cannot fail, while narrowing can, so
 * that direction goes through a helper that substitutes a question mark.
 */
#include "kernel/codepage.h"

#include <array>
#include <cstdint>

namespace layer {
namespace {

constexpr char kReplacement = '?';
constexpr unsigned char kFirstRemappedByte = 0x80;
constexpr unsigned char kLastRemappedByte = 0x9F;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

// Bytes 0x80-0x9F are the only ones that differ from Latin-1; the undefined
// ones keep their own value.
constexpr std::array<char16_t, 32> kRemappedRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes at most three bytes, so ch must not exceed 0xFFFF; the table's largest value is 0x2122.
// For example, 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

char byteOrReplacement(char32_t ch) {
  int byte = cp1252FromUnicode(ch);
  return byte < 0 ? kReplacement : static_cast<char>(byte);
}

// Reads one UTF-8 sequence at `pos`, advancing past it. Returns the code
// point, or a value above kMaxCodePoint for a malformed sequence (overlong
// forms, surrogates and truncated sequences included).
char32_t readUtf8(std::string_view text, size_t& pos) {
  // One past the last code point, so cp1252FromUnicode finds no byte for it and the caller writes
  // '?'.
  constexpr char32_t kInvalid = kMaxCodePoint + 1;
  auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t ch = 0;
  // Smallest value that needs this sequence length: C0 80 decodes to 0, below 0x80, and is refused
  // as overlong.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, ch = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, ch = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, ch = lead & 0x07, minimum = 0x10000;
  } else {
    return kInvalid;
  }
  for (int i = 0; i < extra; ++i) {
    if (pos >= text.size()) return kInvalid;
    auto next = static_cast<unsigned char>(text[pos]);
    // The offending byte is not consumed, so it starts the next read: E2 41 gives '?' and then
    // 'A'.
    if ((next & 0xC0) != 0x80) return kInvalid;
    ch = (ch << 6) | (next & 0x3F);
    ++pos;
  }
  bool surrogate = ch >= 0xD800 && ch <= 0xDFFF;
  if (ch < minimum || ch > kMaxCodePoint || surrogate) return kInvalid;
  return ch;
}

}  // namespace

char32_t unicodeFromCp1252(unsigned char byte) {
  if (byte >= kFirstRemappedByte && byte <= kLastRemappedByte) {
    return kRemappedRange[byte - kFirstRemappedByte];
  }
  return byte;
}

int cp1252FromUnicode(char32_t ch) {
  // U+0080 fails this test and is not in the table either, so it yields -1, whereas U+0081 is
  // found there.
  if (ch < kFirstRemappedByte || (ch > kLastRemappedByte && ch <= 0xFF)) {
    return static_cast<int>(ch);
  }
  for (size_t i = 0; i < kRemappedRange.size(); ++i) {
    if (kRemappedRange[i] == ch) return static_cast<int>(kFirstRemappedByte + i);
  }
  return -1;
}

std::u16string utf16FromCp1252(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) {
    out += static_cast<char16_t>(unicodeFromCp1252(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string cp1252FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    bool highSurrogate = unit >= 0xD800 && unit <= 0xDBFF;
    bool pairFollows = i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    // A character outside the BMP never has a byte: one '?' for the pair.
    if (highSurrogate && pairFollows) ++i;
    // For a pair, unit still holds the high half, which has no byte; a lone surrogate ends as '?'
    // in the same way.
    out += byteOrReplacement(unit);
  }
  return out;
}

std::string utf8FromCp1252(std::string_view text) {
  std::string out;
  // Only a lower bound, since one byte can grow to three.
  out.reserve(text.size());
  for (char c : text) appendUtf8(out, unicodeFromCp1252(static_cast<unsigned char>(c)));
  return out;
}

std::string cp1252FromUtf8(std::string_view text) {
  std::string out;
  // Each read consumes at least one byte and adds exactly one, so the output never outgrows this.
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) out += byteOrReplacement(readUtf8(text, pos));
  return out;
}

}  // namespace layer
