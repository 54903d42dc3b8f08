// Libraries opened with dlopen when they are first needed rather than
// linked: FreeType and fontconfig (only when a font is not in the font
// cache), libpng (only when a PNG picture is read or written) and libdbus
// (only when a session bus exists, to ask whether a screen reader listens). A program
// that needs none of them does not pay for loading and relocating them, nor
// for the pages they and the libraries they pull in keep resident.
//
// Each library's calls are a table of pointers, typed where we build against
// the library's own header from its declarations (decltype), so a call through the table is
// checked by the compiler exactly as a direct call would be. Nothing links
// the library itself: a direct call left anywhere would fail the link.
#pragma once

#include <dlfcn.h>

namespace layer {

// The library of that soname, found as the loader finds linked libraries;
// null when it cannot be opened (dlerror() says why). RTLD_LOCAL: its
// symbols serve its own calls only. Callers keep it open for good, since
// what was made with it (fonts, their glyphs) may be used until the exit.
inline void* openRuntimeLibrary(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

// Looks one function up; false (and `call` left null) when it is missing.
template <class Function>
bool resolveRuntimeCall(void* library, const char* name, Function& call) {
  call = reinterpret_cast<Function>(dlsym(library, name));
  return call != nullptr;
}

// Opens the library and fills `calls` with `resolveAll(library, calls)`;
// the table, or null when the library cannot be opened or lacks one of the
// calls. Callers keep the answer, so each library is opened once.
template <class Calls, class Resolve>
const Calls* openRuntimeCalls(const char* soname, Calls& calls, Resolve resolveAll) {
  void* library = openRuntimeLibrary(soname);
  return library != nullptr && resolveAll(library, calls) ? &calls : nullptr;
}

}  // namespace layer
