// Putting the layer's pixels on an X window. Each window has a pixmap of its
// size in the server that is also its background: the pixels go into the
// pixmap first and are then cleared onto the window from there. So whenever
// part of the window is uncovered, the server paints it again from the
// pixmap by itself, also while the program is busy or waits in a send.
//
// Only the damaged rectangles travel. Where the server offers MIT-SHM, the
// surface's pixels live in a segment that the server maps too
// (sharedPixelsFor), and a put sends the rectangle's position, not its
// bytes. Otherwise XPutImage carries them through the connection. The
// surface is 0x00RRGGBB in 32-bit words, which is exactly what a TrueColor
// visual of depth 24 or 32 takes on a server of the same byte order; any
// other visual gets the area converted pixel by pixel first, and no segment.
//
// The server reads a segment when it comes to the put, which may be after
// the program has drawn into it again. That can only make the pixmap newer
// than the damage said, never older: whatever was drawn has its own damage,
// which the next present sends, so the screen always catches up.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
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
// Below this a segment costs more (a page, a round trip to attach) than
// sending the pixels does: small popups keep theirs on the heap.
constexpr size_t kSmallestSharedBytes = 16 * 1024;
constexpr int kOwnerOnly = 0600;

int nativeByteOrder() { return std::endian::native == std::endian::little ? LSBFirst : MSBFirst; }

bool takesSurfaceAsIs(const XImage& image) {
  return image.bits_per_pixel == kBitsPerWord && image.red_mask == kRedMask && image.green_mask == kGreenMask &&
         image.blue_mask == kBlueMask && image.byte_order == nativeByteOrder();
}

// Whether the visual takes the surface's words unchanged, found from an
// image Xlib describes for it.
bool visualTakesSurfaceAsIs(Context& context) {
  XImage* probe =
      XCreateImage(context.connection, context.visual, context.depth, ZPixmap, 0, nullptr, 1, 1, kBitsPerWord, 0);
  if (probe == nullptr) return false;
  const bool asIs = takesSurfaceAsIs(*probe);
  XDestroyImage(probe);
  return asIs;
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
void putConverted(Context& context, Drawable target, const Surface& surface, Rect area) {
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
  XPutImage(context.connection, target, context.gc, image, 0, 0, area.left, area.top, area.width(), area.height());
  image->data = nullptr;
  XDestroyImage(image);
}

void putThroughConnection(Context& context, Drawable target, const Surface& surface, Rect area) {
  // Xlib only reads the pixels while it packs the request, so the image can
  // borrow the surface's memory.
  char* bits = const_cast<char*>(reinterpret_cast<const char*>(surface.bits()));
  XImage* image = XCreateImage(context.connection, context.visual, context.depth, ZPixmap, 0, bits, surface.width(),
                               surface.height(), kBitsPerWord, surface.bytesPerRow());
  if (image == nullptr) return;
  bool direct = takesSurfaceAsIs(*image);
  if (direct) {
    XPutImage(context.connection, target, context.gc, image, area.left, area.top, area.left, area.top, area.width(),
              area.height());
  }
  image->data = nullptr;
  XDestroyImage(image);
  if (!direct) putConverted(context, target, surface, area);
}

// A surface's pixels in a System V segment that the server has attached
// too. The segment is marked for removal as soon as both have it, so it
// goes with the last of them, also when the program is killed. The image
// keeps a pointer to the segment's description, so both live here.
class SharedPixels final : public PixelMemory {
 public:
  explicit SharedPixels(::Display* connection) : connection_(connection) {}
  SharedPixels(const SharedPixels&) = delete;
  SharedPixels& operator=(const SharedPixels&) = delete;
  ~SharedPixels() override {
    // Requests already queued that read the segment run before the detach.
    if (attached_) XShmDetach(connection_, &segment_);
    if (image_ != nullptr) {
      image_->data = nullptr;
      XDestroyImage(image_);
    }
    if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
  }

  // Makes the segment and has the server attach it; false when either fails.
  bool make(Context& context, Size size, size_t bytes);

  uint32_t* pixels() override { return reinterpret_cast<uint32_t*>(segment_.shmaddr); }
  bool belongsTo(const ::Display* connection) const { return connection == connection_; }
  XImage* image() const { return image_; }

 private:
  ::Display* connection_;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
  bool attached_ = false;
};

const SharedPixels* sharedPixelsOf(const Context& context, const Surface& surface) {
  const auto* shared = dynamic_cast<const SharedPixels*>(surface.memory());
  if (shared == nullptr || !shared->belongsTo(context.connection)) return nullptr;
  // A surface resized into the heap no longer matches its old image.
  if (shared->image()->width != surface.width() || shared->image()->height != surface.height()) return nullptr;
  return shared;
}

void putArea(Context& context, Drawable target, const Surface& surface, Rect area) {
  area = area.intersected(surface.bounds());
  if (area.isEmpty()) return;
  if (const SharedPixels* shared = sharedPixelsOf(context, surface)) {
    XShmPutImage(context.connection, target, context.gc, shared->image(), area.left, area.top, area.left, area.top,
                 area.width(), area.height(), kXFalse);
    return;
  }
  putThroughConnection(context, target, surface, area);
}

// The error an attach may cause arrives later; it is caught while waiting
// for the server to have done it.
bool attachFailed = false;
int noteAttachError(::Display*, XErrorEvent*) {
  attachFailed = true;
  return 0;
}

bool attachSegment(Context& context, XShmSegmentInfo& segment) {
  attachFailed = false;
  XErrorHandler previous = XSetErrorHandler(noteAttachError);
  const bool sent = XShmAttach(context.connection, &segment) != 0;
  XSync(context.connection, kXFalse);
  XSetErrorHandler(previous);
  return sent && !attachFailed;
}

bool SharedPixels::make(Context& context, Size size, size_t bytes) {
  image_ = XShmCreateImage(connection_, context.visual, static_cast<unsigned>(context.depth), ZPixmap, nullptr,
                           &segment_, static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy));
  if (image_ == nullptr || !takesSurfaceAsIs(*image_)) return false;
  if (image_->bytes_per_line != size.cx * static_cast<int>(sizeof(uint32_t))) return false;
  segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | kOwnerOnly);
  if (segment_.shmid < 0) return false;
  void* address = shmat(segment_.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    return false;
  }
  segment_.shmaddr = image_->data = static_cast<char*>(address);
  segment_.readOnly = kXTrue;  // the server only ever reads it
  attached_ = attachSegment(context, segment_);
  shmctl(segment_.shmid, IPC_RMID, nullptr);
  // A server that cannot attach one now never will: the heap it is.
  if (!attached_) context.sharesMemory = false;
  return attached_;
}

// Whether the server offers shared segments to this program: it must have
// the extension, take the surface's words as they are, and be able to
// attach a segment (a server on another machine cannot).
bool serverSharesMemory(Context& context) {
  if (!context.sharingChecked) {
    context.sharingChecked = true;
    context.sharesMemory = XShmQueryExtension(context.connection) && visualTakesSurfaceAsIs(context);
  }
  return context.sharesMemory;
}

// Makes sure the window's background pixmap has the surface's size; true
// when it is new, and so holds nothing yet.
bool prepareBacking(Context& context, TopWindow& top, Size size) {
  if (top.backing != kNone && top.backingSize == size) return false;
  releaseBacking(context, top);
  top.backing = XCreatePixmap(context.connection, top.xid, static_cast<unsigned>(size.cx),
                              static_cast<unsigned>(size.cy), static_cast<unsigned>(context.depth));
  top.backingSize = size;
  return true;
}

}  // namespace

std::unique_ptr<PixelMemory> sharedPixelsFor(Context& context, Size size) {
  const size_t bytes = static_cast<size_t>(std::max(size.cx, 0)) * std::max(size.cy, 0) * sizeof(uint32_t);
  if (bytes < kSmallestSharedBytes || !serverSharesMemory(context)) return nullptr;
  auto shared = std::make_unique<SharedPixels>(context.connection);
  if (!shared->make(context, size, bytes)) return nullptr;
  return shared;
}

void presentSurface(Context& context, TopWindow& top, const Surface& surface, std::span<const Rect> damage) {
  if (surface.isEmpty()) return;
  const bool fresh = prepareBacking(context, top, Size{surface.width(), surface.height()});
  if (fresh) {
    putArea(context, top.backing, surface, surface.bounds());
  } else {
    for (const Rect& area : damage) putArea(context, top.backing, surface, area);
  }
  // The protocol leaves it open whether drawing into a pixmap that is
  // already a window's background shows in that background, so it is set
  // again after each change.
  XSetWindowBackgroundPixmap(context.connection, top.xid, top.backing);
  if (fresh) {
    XClearWindow(context.connection, top.xid);
    return;
  }
  for (Rect area : damage) {
    area = area.intersected(surface.bounds());
    // A width or height of 0 would clear to the window's edge.
    if (area.isEmpty()) continue;
    XClearArea(context.connection, top.xid, area.left, area.top, static_cast<unsigned>(area.width()),
               static_cast<unsigned>(area.height()), kXFalse);
  }
}

void releaseBacking(Context& context, TopWindow& top) {
  if (top.backing == kNone) return;
  XFreePixmap(context.connection, top.backing);
  top.backing = kNone;
  top.backingSize = Size{};
}

}  // namespace layer::x11
