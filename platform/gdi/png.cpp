// PNG files through libpng's simplified API, which handles every colour type
// and reports errors without longjmp reaching our code. libpng is opened at
// run time (kernel/png_library.h) for each picture read or written.

#include "gdi/png.h"

#include "base/program_name.h"
#include "kernel/png_library.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace layer {

namespace {

constexpr int kBytesPerRgb = 3;
// Says once that PNG files cannot be made or read here.
void sayPngUnusable() {
  static bool said = false;
  if (!said) printNotice("cannot use libpng, so no PNG file is read or written");
  said = true;
}

}  // namespace

bool writePng(const Surface& surface, const std::string& path) {
  if (surface.isEmpty()) return false;
  const PngLibrary library;
  const PngCalls* calls = library.calls();
  if (calls == nullptr) {
    sayPngUnusable();
    return false;
  }
  std::vector<unsigned char> rgb(static_cast<size_t>(surface.width()) * surface.height() * kBytesPerRgb);
  unsigned char* out = rgb.data();
  for (int y = 0; y < surface.height(); ++y) {
    const uint32_t* row = surface.row(y);
    for (int x = 0; x < surface.width(); ++x) {
      *out++ = static_cast<unsigned char>(redOf(row[x]));
      *out++ = static_cast<unsigned char>(greenOf(row[x]));
      *out++ = static_cast<unsigned char>(blueOf(row[x]));
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface.width());
  image.height = static_cast<png_uint_32>(surface.height());
  image.format = PNG_FORMAT_RGB;
  const bool ok = calls->png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  calls->png_image_free(&image);
  if (!ok) std::remove(path.c_str());
  return ok;
}

bool readPng(const std::string& path, Surface& surface) {
  const PngLibrary library;
  const PngCalls* calls = library.calls();
  if (calls == nullptr) {
    sayPngUnusable();
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!calls->png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  // Transparent pixels are composited on black, which is what a Surface means by "nothing".
  png_color background{0, 0, 0};
  if (!calls->png_image_finish_read(&image, &background, rgb.data(), 0, nullptr)) {
    calls->png_image_free(&image);
    return false;
  }
  Surface result(static_cast<int>(image.width), static_cast<int>(image.height));
  const unsigned char* in = rgb.data();
  for (int y = 0; y < result.height(); ++y) {
    uint32_t* row = result.row(y);
    for (int x = 0; x < result.width(); ++x, in += kBytesPerRgb) row[x] = makeColor(in[0], in[1], in[2]);
  }
  surface = std::move(result);
  return true;
}

}  // namespace layer
