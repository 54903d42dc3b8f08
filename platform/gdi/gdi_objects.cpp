// The GDI object table: device contexts, bitmaps and brushes behind handles.
//
// Every handle is the address of an object owned by the table; a handle is
// only ever used after the table confirms it, so a stale or forged handle
// fails like it does in Win32 instead of crashing the program.

#include "gdi/gdi_objects.h"
#include "gdi/scale.h"

#include "kernel/resources.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace layer {

namespace {

constexpr int kStockBrushCount = 6;  // WHITE_BRUSH .. NULL_BRUSH
constexpr Color kStockBrushColors[kStockBrushCount] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000, 0};
constexpr int kNullBrush = 5;
constexpr int kSysColorCount = 31;

std::unordered_map<const void*, std::unique_ptr<GdiObject>>& table() {
  static std::unordered_map<const void*, std::unique_ptr<GdiObject>> objects;
  return objects;
}

template <typename T>
T* addObject(std::unique_ptr<T> object) {
  T* raw = object.get();
  table().emplace(raw, std::move(object));
  return raw;
}

// The 1 x 1 bitmap every new memory DC starts with; shared, never deleted.
BitmapObject* defaultBitmap() {
  static BitmapObject* bitmap = [] {
    auto b = std::make_unique<BitmapObject>();
    b->stock = true;
    b->surface.resize(1, 1, colors::black);
    return addObject(std::move(b));
  }();
  return bitmap;
}

BrushObject* stockBrush(int index) {
  static BrushObject* brushes[kStockBrushCount] = {};
  if (!brushes[index]) {
    auto b = std::make_unique<BrushObject>();
    b->stock = true;
    b->color = kStockBrushColors[index];
    b->hollow = index == kNullBrush;
    brushes[index] = addObject(std::move(b));
  }
  return brushes[index];
}

}  // namespace

// Painting asks for the same DC call after call (its canvas, its text
// state, its brush), so the last object found is kept beside the table, and
// forgotten when it is removed.
static const void* lastHandle = nullptr;
static GdiObject* lastFound = nullptr;

GdiObject* findObject(const void* handle) {
  if (!handle) return nullptr;
  if (handle == lastHandle) return lastFound;
  auto it = table().find(handle);
  if (it == table().end() || it->second->released) return nullptr;
  lastHandle = handle;
  lastFound = it->second.get();
  return lastFound;
}

void removeObject(GdiObject* object) {
  if (object == lastHandle) lastHandle = lastFound = nullptr;
  table().erase(object);
}

bool brushSelectedInSomeDC(const BrushObject* brush) {
  for (const auto& [handle, object] : table()) {
    if (object->objectKind == ObjectKind::DeviceContext && !object->released &&
        static_cast<const DeviceContextObject*>(object.get())->brush == brush)
      return true;
  }
  return false;
}

DeviceContextObject::DeviceContextObject(DcKind kind, const Canvas& c) : GdiObject(typeTag), dcKind(kind), canvas(c) {
  brush = stockBrush(0);
}

DeviceContextObject* newMemoryDC() {
  BitmapObject* bitmap = defaultBitmap();
  auto dc = std::make_unique<DeviceContextObject>(DcKind::Memory, Canvas(bitmap->surface));
  dc->bitmap = bitmap;
  return addObject(std::move(dc));
}

// Paint DCs come and go with every WM_PAINT. One given back stays in the
// table, marked released, and is handed out again fresh, so painting
// allocates nothing once a DC or two have been made.
std::vector<DeviceContextObject*>& releasedPaintDCs() {
  static std::vector<DeviceContextObject*> released;
  return released;
}

HDC createPaintDC(const Canvas& canvas) {
  auto& released = releasedPaintDCs();
  if (released.empty()) return toHandle<HDC>(addObject(std::make_unique<DeviceContextObject>(DcKind::Paint, canvas)));
  DeviceContextObject* dc = released.back();
  released.pop_back();
  *dc = DeviceContextObject(DcKind::Paint, canvas);
  return toHandle<HDC>(dc);
}

void releasePaintDC(HDC hdc) {
  DeviceContextObject* dc = objectAs<DeviceContextObject>(hdc);
  if (dc == nullptr || dc->dcKind != DcKind::Paint) return;
  dc->released = true;
  if (dc == lastHandle) lastHandle = lastFound = nullptr;
  releasedPaintDCs().push_back(dc);
}

Canvas* canvasOfDC(HDC hdc) {
  DeviceContextObject* dc = objectAs<DeviceContextObject>(hdc);
  return dc ? &dc->canvas : nullptr;
}

DcTextState* textStateOfDC(HDC hdc) {
  DeviceContextObject* dc = objectAs<DeviceContextObject>(hdc);
  return dc ? &dc->text : nullptr;
}

bool colorOfBrush(HBRUSH brush, Color& color) {
  BrushObject* b = objectAs<BrushObject>(brush);
  if (!b || b->hollow) return false;
  color = b->color;
  return true;
}

HBRUSH sysColorBrush(int index) {
  static BrushObject* brushes[kSysColorCount] = {};
  if (index < 0 || index >= kSysColorCount) return nullptr;
  if (!brushes[index]) {
    auto b = std::make_unique<BrushObject>();
    b->stock = true;
    b->color = sysColor(index);
    brushes[index] = addObject(std::move(b));
  }
  return toHandle<HBRUSH>(brushes[index]);
}

Surface& BitmapObject::pixels() {
  if (dib) {
    DecodedImage image;
    if (decodeDib(dib, dibSize, image)) {
      surface.resize(image.width, image.height, colors::black);
      for (int y = 0; y < image.height; ++y) {
        uint32_t* row = surface.row(y);
        const uint32_t* in = image.pixels.data() + static_cast<size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x) row[x] = in[x] & 0x00FFFFFF;  // drop alpha
      }
      if (shownSize.cx > 0 && shownSize.cy > 0 && shownSize != dibPictureSize) {
        surface = scaledSmoothly(surface, shownSize);
      }
    }
    dib = nullptr;
  }
  return surface;
}

Size BitmapObject::size() const {
  if (!dib) return Size{surface.width(), surface.height()};
  return shownSize.cx > 0 && shownSize.cy > 0 ? shownSize : dibPictureSize;
}

HBITMAP createBitmapFromDib(const unsigned char* dib, size_t size, Size pictureSize, Size shownSize) {
  auto b = std::make_unique<BitmapObject>();
  b->dib = dib;
  b->dibSize = size;
  b->dibPictureSize = pictureSize;
  b->shownSize = shownSize;
  return toHandle<HBITMAP>(addObject(std::move(b)));
}

bool bitmapDecoded(HBITMAP bitmap) {
  BitmapObject* b = objectAs<BitmapObject>(bitmap);
  return b && !b->dib;
}

HBITMAP createBitmap(Surface surface) {
  auto b = std::make_unique<BitmapObject>();
  b->surface = std::move(surface);
  return toHandle<HBITMAP>(addObject(std::move(b)));
}

Surface* surfaceOfBitmap(HBITMAP bitmap) {
  BitmapObject* b = objectAs<BitmapObject>(bitmap);
  return b ? &b->pixels() : nullptr;
}

BrushObject* newSolidBrush(Color color) {
  auto b = std::make_unique<BrushObject>();
  b->color = color;
  return addObject(std::move(b));
}

BrushObject* stockBrushObject(int index) {
  if (index < 0 || index >= kStockBrushCount) return nullptr;
  return stockBrush(index);
}

}  // namespace layer
