// Fonts: a FreeType face that fontconfig finds, sized for a point size and
// DPI, with its glyphs rendered once and kept. What a start-up would find
// and render is kept in a per-user cache file (font_cache.h), so a program
// usually starts without reading fontconfig's configuration or FreeType.
//
// Text is Windows-1252 bytes; glyphs are cached per byte. "MS Sans Serif",
// "MS Shell Dlg" and any face fontconfig does not know are drawn with the
// system's sans-serif, sized so that text fits the boxes a dialog lays out in
// the original font's dialog base units (which dialogBaseUnits() keeps).
#pragma once

#include "base/settings.h"
#include "gdi/geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace layer {

enum class FontWeight { Normal, Bold };

// One rendered glyph: 8-bit coverage, placed relative to the pen position on
// the baseline (left = bearing, top = rows above the baseline).
struct Glyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int advance = 0;
  // Hinting moved the outline's side bearings by these (26.6 units); the
  // pen is corrected between neighbours so spacing stays even.
  int lsbDelta = 0;
  int rsbDelta = 0;
  // width * height, row by row; owned by the font (or the cache file it
  // was read from) and valid as long as the font.
  std::span<const uint8_t> coverage;
};

// What a font is made of once its face has been found, sized and rendered;
// the font cache stores exactly this.
struct FontMetrics {
  int height = 0;
  int ascent = 0;
  int underlineOffset = 1;
  int underlineThickness = 1;
  Size baseUnits;
};

struct FontData {
  FontData() = default;
  FontData(FontData&&) = default;
  FontData& operator=(FontData&&) = default;
  // A copy would leave the glyphs pointing into the original's coverage.
  FontData(const FontData&) = delete;
  FontData& operator=(const FontData&) = delete;

  FontMetrics metrics;
  std::array<Glyph, 256> glyphs;
  // The coverage the glyphs point into when they were rendered here.
  std::vector<uint8_t> coverage;
  // The font file drawn from (empty when fontconfig found none).
  std::string file;
};

// Where a font came from: the per-user cache, or fontconfig and FreeType.
enum class FontOrigin { Cache, Rendered };

class Font {
 public:
  // The cached font for that face, size and DPI; opened once, kept until exit.
  // pointSize <= 0 counts as 8, dpi <= 0 as kReferenceDpi.
  static const Font& get(std::string_view face, int pointSize, int dpi, FontWeight weight = FontWeight::Normal);
  // The dialog font every control starts with ("MS Sans Serif" 8).
  static const Font& defaultGui(int dpi = kReferenceDpi) { return get("MS Sans Serif", 8, dpi); }

  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font();

  const std::string& faceName() const { return faceName_; }  // as asked for
  int pointSize() const { return pointSize_; }
  int dpi() const { return dpi_; }
  FontWeight weight() const { return weight_; }

  // Cell height (tmHeight), ascent and descent in pixels; ascent + descent == height.
  int height() const { return data_.metrics.height; }
  int ascent() const { return data_.metrics.ascent; }
  int descent() const { return height() - ascent(); }
  // Where the mnemonic underline goes: rows below the baseline, and its thickness.
  int underlineOffset() const { return data_.metrics.underlineOffset; }
  int underlineThickness() const { return data_.metrics.underlineThickness; }

  int charWidth(unsigned char c) const { return glyph(c).advance; }
  // The pen correction (-1, 0 or 1 pixel) between two neighbouring
  // characters: FreeType's rule for hinted outlines, which moves the pen a
  // pixel when the bearings the hinter shifted add up to more than half a
  // pixel. Defined here, as glyph() is, because text asks it of every
  // character several times over (measuring, wrapping, drawing).
  int pairAdjustment(unsigned char previous, unsigned char next) const {
    const int shift = data_.glyphs[previous].rsbDelta - data_.glyphs[next].lsbDelta;
    if (shift > kHalfPixel26_6) return -1;
    if (shift < -kHalfPixel26_6 + 1) return 1;
    return 0;
  }
  // Advances plus pair corrections; no line breaks, prefixes or tabs are
  // interpreted. The width of a prefix of a text is where the caret goes.
  int textWidth(std::string_view text) const;
  // Average width of "A".."Z""a".."z" (rounded) and the cell height, or the
  // original's 6 x 13 (scaled) for "MS Sans Serif" / "MS Shell Dlg".
  Size dialogBaseUnits() const { return data_.metrics.baseUnits; }

  const Glyph& glyph(unsigned char c) const { return data_.glyphs[c]; }

  FontOrigin origin() const { return origin_; }
  const std::string& file() const { return data_.file; }

 private:
  static constexpr int kHalfPixel26_6 = 32;  // half a pixel in FreeType's 26.6 fixed point

  Font(std::string_view face, int pointSize, int dpi, FontWeight weight, FontData data, FontOrigin origin);

  std::string faceName_;
  int pointSize_ = 8;
  int dpi_ = kReferenceDpi;
  FontWeight weight_ = FontWeight::Normal;
  FontData data_;
  FontOrigin origin_ = FontOrigin::Rendered;
};

// Closes every cached font, the font cache file and FreeType/fontconfig;
// runs at exit by itself, callable earlier by tests (the next font then
// looks at the cache file and the configuration afresh). Fonts obtained
// before are invalid afterwards.
void releaseFonts();

}  // namespace layer
