// The BMP readers on any file: the compiler's conversion of a .bmp file into
// the packed DIB a bitmap resource holds, and the runtime's DIB decoder and
// its check without decoding on the same bytes taken as a packed DIB.
//
// What the decoder accepts is compared with a reference reading of the
// format, written from the layout of the headers alone: the size, and the
// colour of the corner and middle pixels.
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "image_files.h"
#include "kernel/resources.h"

namespace {

uint32_t readLittle(const uint8_t* at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

// The colour of pixel (x, y), counted from the top, of a packed DIB whose
// headers the decoder accepted; plain bitmaps are opaque.
uint32_t referencePixel(const uint8_t* dib, int x, int y) {
  const uint32_t headerSize = readLittle(dib, 4);
  const int32_t width = static_cast<int32_t>(readLittle(dib + 4, 4));
  const int32_t height = static_cast<int32_t>(readLittle(dib + 8, 4));
  const uint32_t bitCount = readLittle(dib + 14, 2);
  const uint32_t usedColours = readLittle(dib + 32, 4);
  // Above 8 bits a colour table is optional, but the bits still follow it.
  const uint32_t colours = usedColours != 0 ? usedColours : (bitCount <= 8 ? 1u << bitCount : 0);
  const size_t stride = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
  const int rows = height < 0 ? -height : height;
  const int row = height < 0 ? y : rows - 1 - y;
  const uint8_t* bits = dib + headerSize + colours * 4 + static_cast<size_t>(row) * stride;
  const uint8_t* bgr = nullptr;
  if (bitCount <= 8) {
    const size_t bit = static_cast<size_t>(x) * bitCount;
    const uint32_t index = (bits[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
    bgr = dib + headerSize + index * 4;
  } else {
    bgr = bits + static_cast<size_t>(x) * (bitCount / 8);
  }
  return 0xFF000000u | (bgr[2] << 16) | (bgr[1] << 8) | bgr[0];
}

void checkAgainstReference(const uint8_t* dib, const layer::DecodedImage& image) {
  const int32_t height = static_cast<int32_t>(readLittle(dib + 8, 4));
  FUZZ_CHECK(image.width == static_cast<int32_t>(readLittle(dib + 4, 4)));
  FUZZ_CHECK(image.height == (height < 0 ? -height : height));
  FUZZ_CHECK(image.pixels.size() == static_cast<size_t>(image.width) * image.height);
  const int xs[] = {0, image.width / 2, image.width - 1};
  const int ys[] = {0, image.height / 2, image.height - 1};
  for (int y : ys) {
    for (int x : xs) FUZZ_CHECK(image.pixels[static_cast<size_t>(y) * image.width + x] == referencePixel(dib, x, y));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  layer::DecodedImage image;
  const bool decoded = layer::decodeDib(data, size, image);
  if (decoded) checkAgainstReference(data, image);
  // The check that stands in for decoding must agree with it.
  int width = 0, height = 0;
  FUZZ_CHECK(layer::checkDib(data, size, width, height) == decoded);
  FUZZ_CHECK(!decoded || (width == image.width && height == image.height));

  const rc::SourcePos pos{"fuzz.rc", 1};
  try {
    std::string file(reinterpret_cast<const char*>(data), size);
    std::vector<unsigned char> dib = rc::packedDibFromBmpFile(file, "fuzz.bmp", pos);
    layer::DecodedImage fromFile;
    FUZZ_CHECK(layer::decodeDib(dib.data(), dib.size(), fromFile));
    checkAgainstReference(dib.data(), fromFile);
  } catch (const rc::CompileError& error) {
    FUZZ_CHECK(error.pos().line == pos.line && std::string(error.what()).size() > 0);
  }
  return 0;
}
