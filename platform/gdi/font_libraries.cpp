// See font_libraries.h.
#include "gdi/font_libraries.h"

#include "base/program_name.h"
#include "gdi/runtime_library.h"

namespace layer {

namespace {

// The sonames of the versions the build was made against.
constexpr const char* kFreeTypeLibrary = "libfreetype.so.6";
constexpr const char* kFontconfigLibrary = "libfontconfig.so.1";

// A library's table, filled on first use; `usable` only when every call was
// found.
template <class Calls>
struct Opened {
  bool tried = false;
  bool usable = false;
  Calls calls;
};

Opened<FreeTypeCalls>& freeType() {
  static Opened<FreeTypeCalls> opened;
  return opened;
}

Opened<FontconfigCalls>& fontconfig() {
  static Opened<FontconfigCalls> opened;
  return opened;
}

#define DLG_RESOLVE_CALL(name) found = resolveRuntimeCall(library, #name, calls.name) && found;

bool resolveAll(void* library, FreeTypeCalls& calls) {
  bool found = true;
  DLG_FREETYPE_CALLS(DLG_RESOLVE_CALL)
  return found;
}

bool resolveAll(void* library, FontconfigCalls& calls) {
  bool found = true;
  DLG_FONTCONFIG_CALLS(DLG_RESOLVE_CALL)
  return found;
}

#undef DLG_RESOLVE_CALL

template <class Calls>
const Calls* open(Opened<Calls>& opened, const char* soname) {
  if (!opened.tried) {
    opened.tried = true;
    void* library = openRuntimeLibrary(soname);
    opened.usable = library != nullptr && resolveAll(library, opened.calls);
    if (library != nullptr && !opened.usable) printNotice("%s lacks a function the renderer calls", soname);
  }
  return opened.usable ? &opened.calls : nullptr;
}

}  // namespace

const FreeTypeCalls* freeTypeCalls() { return open(freeType(), kFreeTypeLibrary); }

const FontconfigCalls* fontconfigCalls() { return open(fontconfig(), kFontconfigLibrary); }

bool fontLibrariesOpened() { return freeType().tried || fontconfig().tried; }

}  // namespace layer
