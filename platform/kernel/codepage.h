// Conversions between the programs' 8-bit text (Windows-1252) and Unicode.
//
// Every string the programs see is Windows-1252; the resource compiler and the
// renderer need UTF-16 or UTF-8. The five bytes that 1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control characters of the same
// value, as the Windows converter does, so every byte survives a round trip.
#pragma once

#include <string>
#include <string_view>

namespace layer {

// The character a byte stands for.
char32_t unicodeFromCp1252(unsigned char byte);
// The byte for a character, or -1 when 1252 has none.
int cp1252FromUnicode(char32_t ch);

// Characters without a byte become '?'.
std::u16string utf16FromCp1252(std::string_view text);
std::string cp1252FromUtf16(std::u16string_view text);
std::string utf8FromCp1252(std::string_view text);
// Malformed UTF-8 sequences also become '?', one per bad sequence.
std::string cp1252FromUtf8(std::string_view text);

}  // namespace layer
