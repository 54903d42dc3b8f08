// Putting the layer's pixels on an X window. The surface is 0x00RRGGBB in
// 32-bit words, which is exactly what a TrueColor visual of depth 24 or 32
// takes on a server of the same byte order: then the image points straight
// at the surface and only the damaged rectangle travels. Any other visual
// gets the area converted pixel by pixel first.
#include <bit>
#include <vector>

#include "display/x11/context.h"

namespace layer::x11 {
namespace {

constexpr int kBitsPerWord = 32;
constexpr unsigned long kRedMask = 0xFF0000;
constexpr unsigned long kGreenMask = 0x00FF00;
constexpr unsigned long kBlueMask = 0x0000FF;
constexpr unsigned long kChannelMax = 0xFF;

int nativeByteOrder() { return std::endian::native == std::endian::little ? LSBFirst : MSBFirst; }

bool takesSurfaceAsIs(const XImage& image) {
  return image.bits_per_pixel == kBitsPerWord && image.red_mask == kRedMask && image.green_mask == kGreenMask &&
         image.blue_mask == kBlueMask && image.byte_order == nativeByteOrder();
}

// Scales an 8-bit channel into the bits of a visual's mask.
unsigned long packChannel(unsigned long value, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  unsigned long largest = mask >> shift;
  return ((value * largest + kChannelMax / 2) / kChannelMax) << shift;
}

// Converts the area through Xlib's own pixel packing: slow but right for
// any visual the server may have.
void putConverted(Context& context, ::Window xid, const Surface& surface, Rect area) {
  XImage* image = XCreateImage(context.connection, context.visual, context.depth, ZPixmap, 0, nullptr, area.width(),
                               area.height(), kBitsPerWord, 0);
  if (image == nullptr) return;
  std::vector<char> bytes(static_cast<size_t>(image->bytes_per_line) * area.height());
  image->data = bytes.data();
  const Visual* visual = context.visual;
  for (int y = 0; y < area.height(); ++y) {
    const uint32_t* row = surface.row(area.top + y) + area.left;
    for (int x = 0; x < area.width(); ++x) {
      uint32_t rgb = row[x];
      unsigned long pixel = packChannel((rgb >> 16) & 0xFF, visual->red_mask) |
                            packChannel((rgb >> 8) & 0xFF, visual->green_mask) |
                            packChannel(rgb & 0xFF, visual->blue_mask);
      XPutPixel(image, x, y, pixel);
    }
  }
  XPutImage(context.connection, xid, context.gc, image, 0, 0, area.left, area.top, area.width(), area.height());
  image->data = nullptr;
  XDestroyImage(image);
}

}  // namespace

void putSurfaceArea(Context& context, ::Window xid, const Surface& surface, Rect area) {
  area = area.intersected(surface.bounds());
  if (area.isEmpty()) return;
  // Xlib only reads the pixels while it packs the request, so the image can
  // borrow the surface's memory.
  char* bits = const_cast<char*>(reinterpret_cast<const char*>(surface.bits()));
  XImage* image = XCreateImage(context.connection, context.visual, context.depth, ZPixmap, 0, bits, surface.width(),
                               surface.height(), kBitsPerWord, surface.bytesPerRow());
  if (image == nullptr) return;
  bool direct = takesSurfaceAsIs(*image);
  if (direct) {
    XPutImage(context.connection, xid, context.gc, image, area.left, area.top, area.left, area.top, area.width(),
              area.height());
  }
  image->data = nullptr;
  XDestroyImage(image);
  if (!direct) putConverted(context, xid, surface, area);
}

}  // namespace layer::x11
