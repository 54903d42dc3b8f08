// Libraries opened with dlopen when they are first needed rather than
// linked: FreeType and fontconfig (only when a font is not in the font
// cache) and libpng (only when a picture is read or written). A program
// that needs none of them does not pay for loading and relocating them, nor
// for the pages they and the libraries they pull in keep resident.
//
// Each library's calls are a table of pointers typed from the library's own
// header (decltype of the declaration), so a call through the table is
// checked by the compiler exactly as a direct call would be. Nothing here
// links the library itself: a direct call left anywhere would fail the link.
#pragma once

#include <dlfcn.h>

namespace layer {

// The library of that name (a soname, found as the loader finds linked
// libraries), opened once and kept; null when it cannot be opened.
void* openRuntimeLibrary(const char* soname);

// Looks one function up; false (and `call` left null) when it is missing.
template <class Function>
bool resolveRuntimeCall(void* library, const char* name, Function& call) {
  call = reinterpret_cast<Function>(dlsym(library, name));
  return call != nullptr;
}

}  // namespace layer
