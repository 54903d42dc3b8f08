// Fonts as the renderer uses them: each one asked for is made once per
// process, from the font cache when it still holds, else the slow way
// (font_render.cpp), which then goes into the cache for the next start.

#include "gdi/font.h"

#include "gdi/font_cache.h"
#include "gdi/font_render.h"

namespace layer {

namespace {

constexpr int kDefaultPointSize = 8;

// The fonts of this process; they live until releaseFonts() or the exit.
struct FontTable {
  std::vector<std::unique_ptr<Font>> fonts;
};

FontTable& fontTable() {
  static FontTable table;
  return table;
}

}  // namespace

Font::Font(std::string_view face, int pointSize, int dpi, FontWeight weight, FontData data, FontOrigin origin)
    : faceName_(face), pointSize_(pointSize), dpi_(dpi), weight_(weight), data_(std::move(data)), origin_(origin) {}

Font::~Font() = default;

const Font& Font::get(std::string_view face, int pointSize, int dpi, FontWeight weight) {
  if (pointSize <= 0) pointSize = kDefaultPointSize;
  if (dpi <= 0) dpi = kReferenceDpi;
  FontTable& table = fontTable();
  const FontRequest request{loweredFaceName(face), pointSize, dpi, weight};
  for (const auto& f : table.fonts) {
    if (f->pointSize_ == pointSize && f->dpi_ == dpi && f->weight_ == weight &&
        loweredFaceName(f->faceName_) == request.face)
      return *f;
  }
  FontData data;
  FontOrigin origin = FontOrigin::Cache;
  if (!findCachedFont(request, data)) {
    data = renderFont(face, pointSize, dpi, weight);
    storeCachedFont(request, data);
    origin = FontOrigin::Rendered;
  }
  table.fonts.push_back(std::unique_ptr<Font>(new Font(face, pointSize, dpi, weight, std::move(data), origin)));
  return *table.fonts.back();
}

int Font::textWidth(std::string_view text) const {
  int width = 0;
  unsigned char previous = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    width += pairAdjustment(previous, byte) + data_.glyphs[byte].advance;
    previous = byte;
  }
  return width;
}

void releaseFonts() {
  fontTable().fonts.clear();
  closeFontCache();
  releaseFontRenderer();
}

}  // namespace layer
