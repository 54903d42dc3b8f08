// Fonts: fontconfig finds the file, FreeType renders every Windows-1252
// glyph once when the font is first asked for, and the FreeType face is
// closed again; painting only reads the cached coverage.

#include "gdi/font.h"

#include "kernel/codepage.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace layer {

namespace {

constexpr int kDefaultPointSize = 8;
constexpr int kDefaultDpi = 96;
// The original dialog font's base units at 8 points and 96 DPI.
constexpr int kDialogFontPoints = 8;
constexpr int kReferenceDpi = 96;
constexpr int kDialogBaseX = 6;
constexpr int kDialogBaseY = 13;
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kAlphabetLength = 52;
// The substitute's average width stays this fraction of the base unit under
// it (three sevenths of a pixel at 96 DPI, where the unit is 6).
constexpr int kWidthMarginDivisor = 14;
// The auto-hinter in normal mode snaps stems in both directions: at dialog
// sizes (about 9 pixels) that is what keeps text crisp rather than grey.
// Spacing is kept even by the pair correction in pairAdjustment().
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT;
constexpr FT_Render_Mode kRenderMode = FT_RENDER_MODE_NORMAL;
// Sizes are searched in 1/8-pixel steps (26.6 units).
constexpr int kSizeStep = 8;
constexpr int kFirstPrintable = 0x20;
constexpr int kHalfPixel26_6 = 32;
// Hinted stems one pixel wide come out at 88-93 % coverage; stretching
// coverage so those land on full ink gives black text rather than grey.
constexpr int kFullInkCoverage = 224;

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isDialogFace(std::string_view face) {
  const std::string f = lowered(face);
  return f.empty() || f == "ms sans serif" || f == "ms shell dlg" || f == "ms shell dlg 2";
}

int roundedDiv(long num, long den) { return static_cast<int>((num + den / 2) / den); }

// FreeType and fontconfig for the whole process, and the cache of fonts.
struct FontSystem {
  FT_Library library = nullptr;
  std::vector<std::unique_ptr<Font>> fonts;
  bool fontconfigUp = false;

  FT_Library ft() {
    if (!library && FT_Init_FreeType(&library) != 0) library = nullptr;
    return library;
  }
  bool fc() {
    if (!fontconfigUp) fontconfigUp = FcInit() == FcTrue;
    return fontconfigUp;
  }
  void release() {
    fonts.clear();
    if (library) FT_Done_FreeType(library);
    library = nullptr;
    if (fontconfigUp) FcFini();
    fontconfigUp = false;
  }
  ~FontSystem() { release(); }
};

FontSystem& fontSystem() {
  static FontSystem system;
  return system;
}

struct FontFile {
  std::string path;
  int index = 0;
};

// Asks fontconfig for the best file of that family; false when it has none.
bool matchFile(const std::string& family, FontWeight weight, FontFile& out) {
  if (!fontSystem().fc()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight == FontWeight::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  int index = 0;
  const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (found) {
    out.path = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
  }
  FcPatternDestroy(match);
  return found;
}

}  // namespace

// Opens the face, picks its size and renders the glyphs into the Font.
struct Font::Loader {
  Font& font;
  FT_Face face = nullptr;

  ~Loader() {
    if (face) FT_Done_Face(face);
  }

  bool open(std::string_view requested) {
    FontFile file;
    const std::string family = isDialogFace(requested) ? "sans-serif" : std::string(requested);
    if (!matchFile(family, font.weight_, file) && !matchFile("sans-serif", font.weight_, file)) return false;
    FT_Library lib = fontSystem().ft();
    if (!lib || FT_New_Face(lib, file.path.c_str(), file.index, &face) != 0) {
      face = nullptr;
      return false;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    return true;
  }

  void setSize(int size26_6) { FT_Set_Char_Size(face, 0, size26_6, 72, 72); }
  int ascender() const { return static_cast<int>((face->size->metrics.ascender + 63) >> 6); }
  int descender() const { return static_cast<int>((-face->size->metrics.descender + 63) >> 6); }

  int hintedAdvance(char32_t ch) const {
    if (FT_Load_Char(face, ch, kLoadFlags) != 0) return 0;
    return static_cast<int>((face->glyph->advance.x + 32) >> 6);
  }
  int alphabetWidth() const {
    int sum = 0;
    for (char c : kAlphabet) sum += hintedAdvance(static_cast<unsigned char>(c));
    return sum;
  }

  // The substitute for the dialog font keeps the original's cell and is
  // made as large as fits: cell height within the original's and an
  // average alphabet width a little under the original's base unit
  // (kWidthMarginDivisor, scaled with the DPI), so words take about the
  // room they took in the original; a quarter pixel still let the viewer's
  // "Binary String" overflow its 40-unit label.
  void fitDialogSize(int emPixels) {
    const Size units = font.baseUnits_;
    const int widthBudget = kAlphabetLength * units.cx - kAlphabetLength * units.cx / kWidthMarginDivisor;
    int size = emPixels * 64;
    const int smallest = std::max(64, size / 2);
    for (; size > smallest; size -= kSizeStep) {
      setSize(size);
      if (ascender() + descender() <= units.cy && alphabetWidth() <= widthBudget) break;
    }
    setSize(size);
    const int extra = std::max(0, units.cy - ascender() - descender());
    font.height_ = units.cy;
    font.ascent_ = ascender() + (extra + 1) / 2;
  }

  void setNaturalSize(int emPixels) {
    setSize(emPixels * 64);
    font.height_ = ascender() + descender();
    font.ascent_ = ascender();
    font.baseUnits_ = {roundedDiv(alphabetWidth(), kAlphabetLength), font.height_};
  }

  void setUnderline() {
    const FT_Fixed scale = face->size->metrics.y_scale;
    const long position = -FT_MulFix(face->underline_position, scale);
    const long thickness = FT_MulFix(face->underline_thickness, scale);
    font.underlineOffset_ = std::max(1, roundedDiv(position, 64));
    font.underlineThickness_ = std::max(1, roundedDiv(thickness, 64));
  }

  void renderGlyph(unsigned char byte) {
    Glyph& g = font.glyphs_[byte];
    if (byte < kFirstPrintable) return;  // control bytes have no ink and no width
    const FT_UInt index = FT_Get_Char_Index(face, unicodeFromCp1252(byte));
    if (FT_Load_Glyph(face, index, kLoadFlags) != 0) return;
    if (FT_Render_Glyph(face->glyph, kRenderMode) != 0) return;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.lsbDelta = static_cast<int>(slot->lsb_delta);
    g.rsbDelta = static_cast<int>(slot->rsb_delta);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.coverage.resize(static_cast<size_t>(g.width) * g.height);
    for (int y = 0; y < g.height; ++y) {
      const unsigned char* src = bm.buffer + static_cast<long>(y) * bm.pitch;
      uint8_t* dst = g.coverage.data() + static_cast<size_t>(y) * g.width;
      for (int x = 0; x < g.width; ++x) dst[x] = static_cast<uint8_t>(std::min(255, src[x] * 255 / kFullInkCoverage));
    }
  }
};

Font::Font(std::string_view face, int pointSize, int dpi, FontWeight weight)
    : faceName_(face), pointSize_(pointSize), dpi_(dpi), weight_(weight) {
  const long scale = static_cast<long>(pointSize) * dpi;
  const long reference = static_cast<long>(kDialogFontPoints) * kReferenceDpi;
  const int emPixels = std::max(1, roundedDiv(scale, 72));
  const bool dialogFace = isDialogFace(face);
  if (dialogFace)
    baseUnits_ = {roundedDiv(kDialogBaseX * scale, reference), roundedDiv(kDialogBaseY * scale, reference)};

  Loader loader{*this};
  if (!loader.open(face)) {
    // No font file at all: keep sane metrics so layout still works; text draws no ink.
    height_ = dialogFace ? baseUnits_.cy : emPixels + emPixels / 4;
    ascent_ = height_ * 4 / 5;
    if (!dialogFace) baseUnits_ = {std::max(1, emPixels / 2), height_};
    return;
  }
  if (dialogFace)
    loader.fitDialogSize(emPixels);
  else
    loader.setNaturalSize(emPixels);
  loader.setUnderline();
  for (int c = 0; c < 256; ++c) loader.renderGlyph(static_cast<unsigned char>(c));
}

Font::~Font() = default;

const Font& Font::get(std::string_view face, int pointSize, int dpi, FontWeight weight) {
  if (pointSize <= 0) pointSize = kDefaultPointSize;
  if (dpi <= 0) dpi = kDefaultDpi;
  FontSystem& system = fontSystem();
  const std::string key = lowered(face);
  for (const auto& f : system.fonts) {
    if (f->pointSize_ == pointSize && f->dpi_ == dpi && f->weight_ == weight && lowered(f->faceName_) == key) return *f;
  }
  system.fonts.push_back(std::unique_ptr<Font>(new Font(face, pointSize, dpi, weight)));
  return *system.fonts.back();
}

int Font::pairAdjustment(unsigned char previous, unsigned char next) const {
  // FreeType's rule for hinted outlines: move the pen a pixel when the
  // bearings the hinter shifted add up to more than half a pixel.
  const int shift = glyphs_[previous].rsbDelta - glyphs_[next].lsbDelta;
  if (shift > kHalfPixel26_6) return -1;
  if (shift < -kHalfPixel26_6 + 1) return 1;
  return 0;
}

int Font::textWidth(std::string_view text) const {
  int width = 0;
  unsigned char previous = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    width += pairAdjustment(previous, byte) + glyphs_[byte].advance;
    previous = byte;
  }
  return width;
}

const Glyph& Font::glyph(unsigned char c) const { return glyphs_[c]; }

void releaseFonts() { fontSystem().release(); }

}  // namespace layer
