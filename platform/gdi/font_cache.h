// The per-user font cache: one file under $XDG_CACHE_HOME/dlgtools
// (~/.cache/dlgtools without it) per build of the renderer, shared by every
// program built with it, holding every font they have asked for, found,
// fitted and rendered, under a key of what fontconfig and the font files
// said (font_cache_key.h). A start whose key still holds reads the file
// into memory and draws straight from that copy.
//
// The file is only ever replaced whole (written beside its final name and
// renamed into place), so a reader sees an old file or a new one. A file
// that is damaged, foreign or out of date is ignored and rewritten on the
// next font rendered; a file that cannot be written costs only the speed.
#pragma once

#include "gdi/font.h"

#include <string>

namespace layer {

// What a font is asked for as: face compared without regard to case.
struct FontRequest {
  std::string face;  // lowered
  int pointSize = 0;
  int dpi = 0;
  FontWeight weight = FontWeight::Normal;
  friend bool operator==(const FontRequest&, const FontRequest&) = default;
};

// The cache file of this renderer; empty when there is no place for one.
std::string fontCachePath();

// The cached font, its glyphs pointing into the file's copy (valid until
// closeFontCache()); false when the cache has none that still holds. The
// file is opened and its key checked on the first call only.
bool findCachedFont(const FontRequest& request, FontData& data);

// Adds a font rendered here to the cache and rewrites the file.
void storeCachedFont(const FontRequest& request, const FontData& data);

// Forgets what was read, so the next lookup reads it
// afresh. Fonts found in it before are invalid afterwards.
void closeFontCache();

}  // namespace layer
