// FreeType and fontconfig, opened at run time the first time a font has to
// be found or rendered (kernel/runtime_library.h). A start whose fonts all come
// from the font cache loads neither, nor what they pull in (libpng, zlib,
// expat, brotli).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <fontconfig/fontconfig.h>

namespace layer {

#define DLG_FREETYPE_CALLS(CALL) \
  CALL(FT_Init_FreeType)         \
  CALL(FT_Done_FreeType)         \
  CALL(FT_New_Face)              \
  CALL(FT_Done_Face)             \
  CALL(FT_Select_Charmap)        \
  CALL(FT_Set_Char_Size)         \
  CALL(FT_Load_Char)             \
  CALL(FT_Load_Glyph)            \
  CALL(FT_Render_Glyph)          \
  CALL(FT_Get_Char_Index)        \
  CALL(FT_Get_Advance)           \
  CALL(FT_MulFix)

#define DLG_FONTCONFIG_CALLS(CALL) \
  CALL(FcInit)                     \
  CALL(FcFini)                     \
  CALL(FcGetVersion)               \
  CALL(FcPatternCreate)            \
  CALL(FcPatternDestroy)           \
  CALL(FcPatternAddString)         \
  CALL(FcPatternAddInteger)        \
  CALL(FcPatternAddBool)           \
  CALL(FcPatternGetString)         \
  CALL(FcPatternGetInteger)        \
  CALL(FcConfigSubstitute)         \
  CALL(FcDefaultSubstitute)        \
  CALL(FcFontMatch)                \
  CALL(FcConfigGetCurrent)         \
  CALL(FcConfigGetConfigFiles)     \
  CALL(FcConfigGetConfigDirs)      \
  CALL(FcConfigGetFontDirs)        \
  CALL(FcStrListNext)              \
  CALL(FcStrListDone)

#define DLG_DECLARE_CALL(name) decltype(&::name) name = nullptr;

// The calls the renderer makes, named as the libraries name them.
struct FreeTypeCalls {
  DLG_FREETYPE_CALLS(DLG_DECLARE_CALL)
};
struct FontconfigCalls {
  DLG_FONTCONFIG_CALLS(DLG_DECLARE_CALL)
};

#undef DLG_DECLARE_CALL

// The library's calls, opened on the first call; null when the library
// cannot be opened or lacks one of them (then no font file is found, and
// text is laid out but draws no ink, as on a system without fonts).
const FreeTypeCalls* freeTypeCalls();
const FontconfigCalls* fontconfigCalls();

}  // namespace layer
