// Fonts the slow way: fontconfig finds the file, FreeType renders every
// Windows-1252 glyph once, and the FreeType face is closed again; painting
// only reads the coverage kept in the font.

#include "gdi/font_render.h"

#include "base/case_fold.h"
#include "gdi/font_libraries.h"
#include "kernel/codepage.h"

#include <algorithm>
#include <set>

namespace layer {

namespace {

// The original dialog font's base units at 8 points and 96 DPI.
constexpr int kDialogFontPoints = 8;
constexpr int kDialogBaseX = 6;
constexpr int kDialogBaseY = 13;
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The substitute's average width stays this fraction of the base unit under
// it (three sevenths of a pixel at 96 DPI, where the unit is 6).
constexpr int kWidthMarginDivisor = 14;
// The auto-hinter in normal mode snaps stems in both directions: at dialog
// sizes (about 9 pixels) that is what keeps text crisp rather than grey.
// Spacing is kept even by the pair correction in Font::pairAdjustment().
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT;
constexpr FT_Render_Mode kRenderMode = FT_RENDER_MODE_NORMAL;
constexpr int kFirstPrintable = 0x20;
// Hinted stems one pixel wide come out at 88-93 % coverage; stretching
// coverage so those land on full ink gives black text rather than grey.
constexpr int kFullInkCoverage = 224;

bool isDialogFace(std::string_view face) {
  const std::string f = loweredFaceName(face);
  return f.empty() || f == "ms sans serif" || f == "ms shell dlg" || f == "ms shell dlg 2";
}

int roundedDiv(long num, long den) { return static_cast<int>((num + den / 2) / den); }

// FreeType and fontconfig for the whole process, opened and started on
// first need.
struct Renderer {
  FT_Library library = nullptr;
  bool fontconfigUp = false;

  FT_Library ft() {
    const FreeTypeCalls* calls = freeTypeCalls();
    if (!library && calls && calls->FT_Init_FreeType(&library) != 0) library = nullptr;
    return library;
  }
  // Fontconfig's calls once it is started; null when it cannot be.
  const FontconfigCalls* fc() {
    const FontconfigCalls* calls = fontconfigCalls();
    if (!fontconfigUp && calls) fontconfigUp = calls->FcInit() == FcTrue;
    return fontconfigUp ? calls : nullptr;
  }
  void release() {
    if (library) freeTypeCalls()->FT_Done_FreeType(library);
    library = nullptr;
    if (fontconfigUp) fontconfigCalls()->FcFini();
    fontconfigUp = false;
  }
  ~Renderer() { release(); }
};

Renderer& renderer() {
  static Renderer instance;
  return instance;
}

struct FontFile {
  std::string path;
  int index = 0;
};

// Asks fontconfig for the best file of that family; false when it has none.
bool matchFile(const std::string& family, FontWeight weight, FontFile& out) {
  const FontconfigCalls* fc = renderer().fc();
  if (!fc) return false;
  FcPattern* pattern = fc->FcPatternCreate();
  fc->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  fc->FcPatternAddInteger(pattern, FC_WEIGHT, weight == FontWeight::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  fc->FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  fc->FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  fc->FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  fc->FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fc->FcFontMatch(nullptr, pattern, &result);
  fc->FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  int index = 0;
  const bool found = fc->FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (found) {
    out.path = reinterpret_cast<const char*>(file);
    if (fc->FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
  }
  fc->FcPatternDestroy(match);
  return found;
}

// One open face: the fit's probe, then the renderer of the chosen size.
class Face : public SizeProbe {
 public:
  ~Face() override {
    if (face_) ft_->FT_Done_Face(face_);
  }

  bool open(const std::string& family, FontWeight weight, std::string& path) {
    FontFile file;
    if (!matchFile(family, weight, file) && !matchFile("sans-serif", weight, file)) return false;
    FT_Library lib = renderer().ft();
    ft_ = freeTypeCalls();
    if (!lib || ft_->FT_New_Face(lib, file.path.c_str(), file.index, &face_) != 0) {
      face_ = nullptr;
      return false;
    }
    ft_->FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
    path = file.path;
    return true;
  }

  void setSize(int size26_6) {
    if (size26_6 == size_) return;
    ft_->FT_Set_Char_Size(face_, 0, size26_6, 72, 72);
    size_ = size26_6;
  }
  int ascender() const { return static_cast<int>((face_->size->metrics.ascender + 63) >> 6); }
  int descender() const { return static_cast<int>((-face_->size->metrics.descender + 63) >> 6); }

  int hintedAdvance(char32_t ch) const {
    if (ft_->FT_Load_Char(face_, ch, kLoadFlags) != 0) return 0;
    return static_cast<int>((face_->glyph->advance.x + 32) >> 6);
  }
  int alphabetWidth() const {
    int sum = 0;
    for (char c : kAlphabet) sum += hintedAdvance(static_cast<unsigned char>(c));
    return sum;
  }

  int cellHeight(int size) override {
    setSize(size);
    return ascender() + descender();
  }
  bool alphabetFits(int size, int budget) override {
    setSize(size);
    int sum = 0;
    for (char c : kAlphabet) {
      sum += hintedAdvance(static_cast<unsigned char>(c));
      if (sum > budget) return false;
    }
    return true;
  }
  long linearAlphabetWidth(int size) override {
    if (alphabetUnits_ < 0) alphabetUnits_ = unscaledAlphabetWidth();
    if (face_->units_per_EM == 0) return 0;
    return alphabetUnits_ * size / face_->units_per_EM;
  }

  // The dialog font's stand-in keeps the original's cell and is made as
  // large as fits: cell height within the original's and an average
  // alphabet width a little under the original's base unit
  // (kWidthMarginDivisor, scaled with the DPI), so words take about the
  // room they took in the original; a quarter pixel still let the viewer's
  // "Binary String" overflow its 40-unit label.
  void fitDialogSize(int emPixels, FontMetrics& metrics) {
    const Size units = metrics.baseUnits;
    const int widthBudget = kAlphabetLetters * units.cx - kAlphabetLetters * units.cx / kWidthMarginDivisor;
    const int largest = emPixels * 64;
    const int size = layer::fitDialogSize(*this, {units.cy, widthBudget}, largest, std::max(64, largest / 2));
    setSize(size);
    const int extra = std::max(0, units.cy - ascender() - descender());
    metrics.height = units.cy;
    metrics.ascent = ascender() + (extra + 1) / 2;
  }

  void setNaturalSize(int emPixels, FontMetrics& metrics) {
    setSize(emPixels * 64);
    metrics.height = ascender() + descender();
    metrics.ascent = ascender();
    metrics.baseUnits = {roundedDiv(alphabetWidth(), kAlphabetLetters), metrics.height};
  }

  void setUnderline(FontMetrics& metrics) const {
    const FT_Fixed scale = face_->size->metrics.y_scale;
    const long position = -ft_->FT_MulFix(face_->underline_position, scale);
    const long thickness = ft_->FT_MulFix(face_->underline_thickness, scale);
    metrics.underlineOffset = std::max(1, roundedDiv(position, 64));
    metrics.underlineThickness = std::max(1, roundedDiv(thickness, 64));
  }

  // Renders every printable byte; the coverage of all of them goes into one
  // block, which the glyphs then point into.
  void renderGlyphs(FontData& data) const {
    std::array<size_t, 256> offsets{};
    for (int byte = kFirstPrintable; byte < 256; ++byte) {
      offsets[byte] = data.coverage.size();
      renderGlyph(static_cast<unsigned char>(byte), data.glyphs[byte], data.coverage);
    }
    for (int byte = kFirstPrintable; byte < 256; ++byte) {
      Glyph& g = data.glyphs[byte];
      g.coverage = {data.coverage.data() + offsets[byte], static_cast<size_t>(g.width) * g.height};
    }
  }

 private:
  long unscaledAlphabetWidth() const {
    long sum = 0;
    for (char c : kAlphabet) {
      FT_Fixed advance = 0;
      const FT_UInt index = ft_->FT_Get_Char_Index(face_, static_cast<unsigned char>(c));
      if (ft_->FT_Get_Advance(face_, index, FT_LOAD_NO_SCALE, &advance) == 0) sum += advance;
    }
    return sum;
  }

  void renderGlyph(unsigned char byte, Glyph& g, std::vector<uint8_t>& coverage) const {
    const FT_UInt index = ft_->FT_Get_Char_Index(face_, unicodeFromCp1252(byte));
    if (ft_->FT_Load_Glyph(face_, index, kLoadFlags) != 0) return;
    if (ft_->FT_Render_Glyph(face_->glyph, kRenderMode) != 0) return;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.lsbDelta = static_cast<int>(slot->lsb_delta);
    g.rsbDelta = static_cast<int>(slot->rsb_delta);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    for (int y = 0; y < g.height; ++y) {
      const unsigned char* src = bm.buffer + static_cast<long>(y) * bm.pitch;
      for (int x = 0; x < g.width; ++x)
        coverage.push_back(static_cast<uint8_t>(std::min(255, src[x] * 255 / kFullInkCoverage)));
    }
  }

  const FreeTypeCalls* ft_ = nullptr;  // set whenever face_ is
  FT_Face face_ = nullptr;
  int size_ = -1;
  long alphabetUnits_ = -1;
};

void collectStrings(const FontconfigCalls* fc, FcStrList* list, std::set<std::string>& out) {
  if (!list) return;
  while (FcChar8* s = fc->FcStrListNext(list)) out.insert(reinterpret_cast<const char*>(s));
  fc->FcStrListDone(list);
}

}  // namespace

std::string loweredFaceName(std::string_view face) {
  std::string out(face);
  for (char& c : out) c = static_cast<char>(lowerCaseCp1252(static_cast<unsigned char>(c)));
  return out;
}

FontData renderFont(std::string_view face, int pointSize, int dpi, FontWeight weight) {
  FontData data;
  FontMetrics& metrics = data.metrics;
  const long scale = static_cast<long>(pointSize) * dpi;
  const long reference = static_cast<long>(kDialogFontPoints) * kReferenceDpi;
  const int emPixels = std::max(1, roundedDiv(scale, 72));
  const bool dialogFace = isDialogFace(face);
  if (dialogFace)
    metrics.baseUnits = {roundedDiv(kDialogBaseX * scale, reference), roundedDiv(kDialogBaseY * scale, reference)};

  Face opened;
  const std::string family = dialogFace ? "sans-serif" : std::string(face);
  if (!opened.open(family, weight, data.file)) {
    // No font file at all: keep sane metrics so layout still works; text draws no ink.
    metrics.height = dialogFace ? metrics.baseUnits.cy : emPixels + emPixels / 4;
    metrics.ascent = metrics.height * 4 / 5;
    if (!dialogFace) metrics.baseUnits = {std::max(1, emPixels / 2), metrics.height};
    return data;
  }
  if (dialogFace)
    opened.fitDialogSize(emPixels, metrics);
  else
    opened.setNaturalSize(emPixels, metrics);
  opened.setUnderline(metrics);
  opened.renderGlyphs(data);
  return data;
}

std::vector<std::string> fontconfigInputs() {
  std::set<std::string> inputs;
  const FontconfigCalls* fc = renderer().fc();
  if (!fc) return {};
  FcConfig* config = fc->FcConfigGetCurrent();
  collectStrings(fc, fc->FcConfigGetConfigFiles(config), inputs);
  collectStrings(fc, fc->FcConfigGetConfigDirs(config), inputs);
  collectStrings(fc, fc->FcConfigGetFontDirs(config), inputs);
  return {inputs.begin(), inputs.end()};
}

bool probeDialogFace(FontWeight weight, const std::function<void(SizeProbe&)>& use) {
  Face opened;
  std::string path;
  if (!opened.open("sans-serif", weight, path)) return false;
  use(opened);
  return true;
}

bool fontconfigStarted() { return renderer().fontconfigUp; }

void releaseFontRenderer() { renderer().release(); }

}  // namespace layer
