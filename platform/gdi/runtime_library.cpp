// See runtime_library.h.
#include "gdi/runtime_library.h"

#include "base/program_name.h"

namespace layer {

void* openRuntimeLibrary(const char* soname) {
  // RTLD_LOCAL: the library's symbols serve its own calls only, as they
  // would for a linked library nobody else refers to. Kept open for good:
  // fonts and pictures made with it may be used until the exit.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    printNotice("cannot open %s: %s", soname, reason != nullptr ? reason : "unknown error");
  }
  return library;
}

}  // namespace layer
