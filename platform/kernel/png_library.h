// libpng, opened at run time (runtime_library.h) for each PNG read or
// written (a window's picture saved or read back, an icon image stored
// PNG-compressed, as the large sizes of Windows icons are) and closed again
// after: a program that decodes its icon at start keeps neither libpng nor
// zlib mapped while it runs.
#pragma once

#include "kernel/resources.h"

#include <png.h>

#include <cstddef>

namespace layer {

#define DLG_PNG_CALLS(CALL)              \
  CALL(png_image_begin_read_from_file)   \
  CALL(png_image_begin_read_from_memory) \
  CALL(png_image_finish_read)            \
  CALL(png_image_write_to_file)          \
  CALL(png_image_free)

#define DLG_DECLARE_CALL(name) decltype(&::name) name = nullptr;
// The simplified API's calls, named as libpng names them.
struct PngCalls {
  DLG_PNG_CALLS(DLG_DECLARE_CALL)
};
#undef DLG_DECLARE_CALL

// libpng for one piece of work: opened on construction, closed when it
// goes (the loader counts, so nested uses share one load).
class PngLibrary {
 public:
  PngLibrary();
  ~PngLibrary();
  PngLibrary(const PngLibrary&) = delete;
  PngLibrary& operator=(const PngLibrary&) = delete;

  // The calls; null when libpng cannot be opened or lacks one of them.
  const PngCalls* calls() const { return usable_ ? &calls_ : nullptr; }

 private:
  void* library_ = nullptr;
  PngCalls calls_;
  bool usable_ = false;
};

// Whether the bytes start with the PNG signature.
bool isPngData(const unsigned char* data, size_t size);

// Decodes a PNG held in memory (an icon image stored PNG-compressed) into
// 0xAARRGGBB pixels with straight alpha; false when libpng refuses it, when
// it is larger than any icon (kMaxPngImageSide) or when libpng cannot be
// opened.
constexpr int kMaxPngImageSide = 1024;
bool decodePngImage(const unsigned char* data, size_t size, DecodedImage& out);

}  // namespace layer
