// See font_libraries.h.
#include "gdi/font_libraries.h"

#include "base/program_name.h"
#include "kernel/runtime_library.h"

namespace layer {

namespace {

// The sonames of the versions the build was made against.
constexpr const char* kFreeTypeLibrary = "libfreetype.so.6";
constexpr const char* kFontconfigLibrary = "libfontconfig.so.1";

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
const Calls* openOrSay(const char* soname, Calls& calls) {
  const Calls* opened = openRuntimeCalls(soname, calls, [](void* library, Calls& c) { return resolveAll(library, c); });
  if (opened == nullptr) {
    const char* reason = dlerror();
    printNotice("cannot use %s, so text is drawn without a font: %s", soname, reason ? reason : "a call is missing");
  }
  return opened;
}

}  // namespace

const FreeTypeCalls* freeTypeCalls() {
  static FreeTypeCalls calls;
  static const FreeTypeCalls* opened = openOrSay(kFreeTypeLibrary, calls);
  return opened;
}

const FontconfigCalls* fontconfigCalls() {
  static FontconfigCalls calls;
  static const FontconfigCalls* opened = openOrSay(kFontconfigLibrary, calls);
  return opened;
}

}  // namespace layer
