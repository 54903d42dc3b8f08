// The object table behind the GDI handles (private to gdi/; the rest of the
// layer uses dc.h).
#pragma once

#include "gdi/dc.h"

namespace layer {

enum class ObjectKind { DeviceContext, Bitmap, Brush };
enum class DcKind { Paint, Memory };

struct GdiObject {
  explicit GdiObject(ObjectKind k) : objectKind(k) {}
  virtual ~GdiObject() = default;
  ObjectKind objectKind;
  bool stock = false;  // shared objects that DeleteObject leaves alone
  // A paint DC given back: it waits in the table to be handed out again,
  // and no call finds it meanwhile.
  bool released = false;
};

struct DeviceContextObject;

// A bitmap loaded from a resource keeps the resource's bits and is decoded
// the first time its pixels are wanted: a picture that is never shown
// costs no memory.
struct BitmapObject : GdiObject {
  static constexpr ObjectKind typeTag = ObjectKind::Bitmap;
  BitmapObject() : GdiObject(typeTag) {}
  Surface& pixels();
  Size size() const;

  Surface surface;
  const unsigned char* dib = nullptr;  // a packed DIB still to decode into surface
  size_t dibSize = 0;
  Size dibPictureSize;
  Size shownSize;                               // the size the picture is shown at; empty: its own
  DeviceContextObject* selectedInto = nullptr;  // a bitmap lives in one DC at a time
};

struct BrushObject : GdiObject {
  static constexpr ObjectKind typeTag = ObjectKind::Brush;
  BrushObject() : GdiObject(typeTag) {}
  Color color = colors::white;
  bool hollow = false;
};

struct DeviceContextObject : GdiObject {
  static constexpr ObjectKind typeTag = ObjectKind::DeviceContext;
  DeviceContextObject(DcKind kind, const Canvas& c);
  DcKind dcKind;
  Canvas canvas;
  BitmapObject* bitmap = nullptr;  // memory DCs: what is selected
  BrushObject* brush = nullptr;
  DcTextState text;
};

GdiObject* findObject(const void* handle);
// Brushes do not record their DC, so the few DCs alive are asked.
bool brushSelectedInSomeDC(const BrushObject* brush);
void removeObject(GdiObject* object);

// The object behind a handle if it is of type T, else null.
template <typename T>
T* objectAs(const void* handle) {
  GdiObject* o = findObject(handle);
  return o && o->objectKind == T::typeTag ? static_cast<T*>(o) : nullptr;
}

template <typename H>
H toHandle(GdiObject* object) {
  return reinterpret_cast<H>(object);
}

DeviceContextObject* newMemoryDC();
BrushObject* newSolidBrush(Color color);
BrushObject* stockBrushObject(int index);

}  // namespace layer
