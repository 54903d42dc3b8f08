// Fonts: a FreeType face that fontconfig finds, sized for a point size and
// DPI, with its glyphs rendered once and kept.
//
// Text is Windows-1252 bytes; glyphs are cached per byte. "MS Sans Serif",
// "MS Shell Dlg" and any face fontconfig does not know are drawn with the
// system's sans-serif, sized so that text fits the boxes a dialog lays out in
// the original font's dialog base units (which dialogBaseUnits() keeps).
#pragma once

#include "gdi/geometry.h"

#include <array>
#include <cstdint>
#include <memory>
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
  std::vector<uint8_t> coverage;  // width * height, row by row
};

class Font {
 public:
  // The cached font for that face, size and DPI; opened once, kept until exit.
  // pointSize <= 0 counts as 8, dpi <= 0 as 96.
  static const Font& get(std::string_view face, int pointSize, int dpi, FontWeight weight = FontWeight::Normal);
  // The dialog font every control starts with ("MS Sans Serif" 8).
  static const Font& defaultGui(int dpi = 96) { return get("MS Sans Serif", 8, dpi); }

  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font();

  const std::string& faceName() const { return faceName_; }  // as asked for
  int pointSize() const { return pointSize_; }
  int dpi() const { return dpi_; }
  FontWeight weight() const { return weight_; }

  // Cell height (tmHeight), ascent and descent in pixels; ascent + descent == height.
  int height() const { return height_; }
  int ascent() const { return ascent_; }
  int descent() const { return height_ - ascent_; }
  // Where the mnemonic underline goes: rows below the baseline, and its thickness.
  int underlineOffset() const { return underlineOffset_; }
  int underlineThickness() const { return underlineThickness_; }

  int charWidth(unsigned char c) const { return glyph(c).advance; }
  // The pen correction (-1, 0 or 1 pixel) between two neighbouring characters.
  int pairAdjustment(unsigned char previous, unsigned char next) const;
  // Advances plus pair corrections; no line breaks, prefixes or tabs are
  // interpreted. The width of a prefix of a text is where the caret goes.
  int textWidth(std::string_view text) const;
  // Average width of "A".."Z""a".."z" (rounded) and the cell height, or the
  // original's 6 x 13 (scaled) for "MS Sans Serif" / "MS Shell Dlg".
  Size dialogBaseUnits() const { return baseUnits_; }

  const Glyph& glyph(unsigned char c) const;

 private:
  struct Loader;
  friend struct Loader;
  Font(std::string_view face, int pointSize, int dpi, FontWeight weight);

  std::string faceName_;
  int pointSize_ = 8;
  int dpi_ = 96;
  FontWeight weight_ = FontWeight::Normal;
  int height_ = 0;
  int ascent_ = 0;
  int underlineOffset_ = 1;
  int underlineThickness_ = 1;
  Size baseUnits_;
  std::array<Glyph, 256> glyphs_;
};

// Closes every cached font and FreeType/fontconfig; runs at exit by itself,
// callable earlier by tests. Fonts obtained before are invalid afterwards.
void releaseFonts();

}  // namespace layer
