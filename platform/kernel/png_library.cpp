// See png_library.h.
#include "kernel/png_library.h"

#include "kernel/runtime_library.h"

#include <cstring>
#include <utility>

namespace layer {

namespace {

// The soname of the version the build was made against.
constexpr const char* kPngLibrary = "libpng16.so.16";
constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

PngLibrary::PngLibrary() : library_(openRuntimeLibrary(kPngLibrary)) {
  if (library_ == nullptr) return;
  usable_ = true;
#define DLG_RESOLVE_CALL(name) usable_ = resolveRuntimeCall(library_, #name, calls_.name) && usable_;
  DLG_PNG_CALLS(DLG_RESOLVE_CALL)
#undef DLG_RESOLVE_CALL
}

PngLibrary::~PngLibrary() {
  if (library_ != nullptr) dlclose(library_);
}

bool isPngData(const unsigned char* data, size_t size) {
  return data != nullptr && size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0;
}

bool decodePngImage(const unsigned char* data, size_t size, DecodedImage& out) {
  if (!isPngData(data, size)) return false;
  const PngLibrary library;
  const PngCalls* png = library.calls();
  if (png == nullptr) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png->png_image_begin_read_from_memory(&image, data, size)) return false;
  // The header's size is checked before anything is allocated for it.
  if (image.width == 0 || image.height == 0 || image.width > kMaxPngImageSide || image.height > kMaxPngImageSide) {
    png->png_image_free(&image);
    return false;
  }
  // B, G, R, A in memory: one 0xAARRGGBB word per pixel on a little-endian
  // machine, which is the only kind the layer runs on.
  image.format = PNG_FORMAT_BGRA;
  DecodedImage decoded;
  decoded.width = static_cast<int>(image.width);
  decoded.height = static_cast<int>(image.height);
  decoded.pixels.resize(static_cast<size_t>(image.width) * image.height);
  if (!png->png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr)) {
    png->png_image_free(&image);
    return false;
  }
  out = std::move(decoded);
  return true;
}

}  // namespace layer
