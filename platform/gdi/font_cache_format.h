// The bytes of the font cache file (the layout is in font_cache.cpp).
// Reading never trusts the bytes: every length is checked against what is
// there, and the payload's hash against the header.
#pragma once

#include "gdi/font_cache.h"
#include "gdi/font_cache_key.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace layer {

uint64_t hashBytes(std::string_view bytes);
std::string hexOfHash(uint64_t hash);

// One font's record: its request, its font file, metrics and glyphs.
std::string writeFontRecord(const FontRequest& request, const FontData& data);
// Fills `data` with the record's metrics and glyphs, the coverage pointing
// into `record` itself; false when the record is malformed.
bool readFontRecord(std::string_view record, FontData& data);

std::string writeCacheFile(const FontCacheKey& key, const std::vector<std::string_view>& records);
// The key and each record (with the request it answers); false when the
// file is not a whole, undamaged cache file of this format.
bool parseCacheFile(std::string_view file, FontCacheKey& key,
                    std::vector<std::pair<FontRequest, std::string_view>>& records);

}  // namespace layer
