// The Win32 GDI functions the programs call, on top of the object table.
// Each checks its handles first and fails as Win32 does: NULL, FALSE, 0 or
// CLR_INVALID, never a crash.

#include "gdi/font.h"
#include "gdi/gdi_objects.h"
#include "kernel/resources.h"

#include <cstring>

using namespace layer;

namespace {

constexpr COLORREF kInvalidColor = 0xFFFFFFFF;  // CLR_INVALID
// Bitmaps are kept at the depth of every surface: 32 bits, one plane.
constexpr WORD kBitsPerPixel = 32;
constexpr int kBytesPerPixel = kBitsPerPixel / 8;

// A DC is still "using" a brush or bitmap while it is selected there.
bool isSelectedAnywhere(const GdiObject* object) {
  if (object->objectKind == ObjectKind::Bitmap)
    return static_cast<const BitmapObject*>(object)->selectedInto != nullptr;
  return false;
}

HGDIOBJ selectBitmap(DeviceContextObject& dc, BitmapObject& bitmap) {
  // Only memory DCs take bitmaps, and a bitmap lives in one DC at a time.
  if (dc.dcKind != DcKind::Memory) return nullptr;
  if (!bitmap.stock && bitmap.selectedInto && bitmap.selectedInto != &dc) return nullptr;
  BitmapObject* previous = dc.bitmap;
  if (previous && !previous->stock) previous->selectedInto = nullptr;
  dc.bitmap = &bitmap;
  if (!bitmap.stock) bitmap.selectedInto = &dc;
  dc.canvas = Canvas(bitmap.pixels());
  return previous;
}

}  // namespace

extern "C" {

HDC WINAPI CreateCompatibleDC(HDC hdc) {
  if (hdc && !objectAs<DeviceContextObject>(hdc)) return nullptr;
  return toHandle<HDC>(newMemoryDC());
}

BOOL WINAPI DeleteDC(HDC hdc) {
  DeviceContextObject* dc = objectAs<DeviceContextObject>(hdc);
  // Paint DCs belong to EndPaint / ReleaseDC.
  if (!dc || dc->dcKind != DcKind::Memory) return FALSE;
  // The selected bitmap survives its DC and may be selected elsewhere afterwards.
  if (dc->bitmap && !dc->bitmap->stock) dc->bitmap->selectedInto = nullptr;
  removeObject(dc);
  return TRUE;
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  DeviceContextObject* dc = objectAs<DeviceContextObject>(hdc);
  if (!dc) return nullptr;
  if (BitmapObject* bitmap = objectAs<BitmapObject>(h)) return selectBitmap(*dc, *bitmap);
  if (BrushObject* brush = objectAs<BrushObject>(h)) {
    BrushObject* previous = dc->brush;
    dc->brush = brush;
    return previous;
  }
  return nullptr;
}

int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) {
  const BitmapObject* bitmap = objectAs<BitmapObject>(h);
  if (!bitmap) return 0;
  if (!pv) return static_cast<int>(sizeof(BITMAP));
  if (c < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP record;
  std::memset(&record, 0, sizeof record);
  record.bmType = 0;
  const Size size = bitmap->size();
  record.bmWidth = size.cx;
  record.bmHeight = size.cy;
  record.bmWidthBytes = size.cx * kBytesPerPixel;
  record.bmPlanes = 1;
  record.bmBitsPixel = kBitsPerPixel;
  // As for any device-dependent bitmap, the bits are not handed out.
  record.bmBits = nullptr;
  std::memcpy(pv, &record, sizeof record);
  return static_cast<int>(sizeof record);
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  GdiObject* object = findObject(ho);
  if (!object || object->objectKind == ObjectKind::DeviceContext) return FALSE;
  if (object->stock) return TRUE;  // deleting a stock object is allowed and does nothing
  // An object still selected into a DC stays, as Win32 refuses to delete it.
  if (isSelectedAnywhere(object)) return FALSE;
  if (object->objectKind == ObjectKind::Brush && brushSelectedInSomeDC(static_cast<BrushObject*>(object))) return FALSE;
  removeObject(object);
  return TRUE;
}

HGDIOBJ WINAPI GetStockObject(int i) { return stockBrushObject(i); }

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  DeviceContextObject* dst = objectAs<DeviceContextObject>(hdc);
  DeviceContextObject* src = objectAs<DeviceContextObject>(hdcSrc);
  if (!dst || !src || rop != SRCCOPY) return FALSE;
  if (cx <= 0 || cy <= 0) return TRUE;
  // Source coordinates are the source DC's logical ones: shift by its origin.
  const Point srcOrigin = src->canvas.origin();
  const Rect from = Rect::fromPointSize({x1 + srcOrigin.x, y1 + srcOrigin.y}, {cx, cy});
  // Surface::copyFrom copies overlapping areas of one surface correctly, so a
  // DC may blit onto itself.
  dst->canvas.blit(src->canvas.surface(), from, {x, y});
  return TRUE;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) { return toHandle<HBRUSH>(newSolidBrush(colorFromColorref(color))); }

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  DcTextState* state = textStateOfDC(hdc);
  if (!state) return kInvalidColor;
  const COLORREF previous = colorrefFromColor(state->textColor);
  state->textColor = colorFromColorref(color);
  return previous;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  DcTextState* state = textStateOfDC(hdc);
  if (!state) return kInvalidColor;
  const COLORREF previous = colorrefFromColor(state->backgroundColor);
  state->backgroundColor = colorFromColorref(color);
  return previous;
}

int WINAPI SetBkMode(HDC hdc, int mode) {
  DcTextState* state = textStateOfDC(hdc);
  if (!state || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int previous = state->backgroundMode;
  state->backgroundMode = mode;
  return previous;
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  Canvas* canvas = canvasOfDC(hdc);
  const DcTextState* state = textStateOfDC(hdc);
  if (!canvas || (!lpString && c > 0) || c < 0) return FALSE;
  const Font& font = state->font ? *state->font : Font::defaultGui();
  const std::string_view text(lpString ? lpString : "", static_cast<size_t>(c));
  if (state->backgroundMode == OPAQUE)
    canvas->fillRect(Rect::fromPointSize({x, y}, {font.textWidth(text), font.height()}), state->backgroundColor);
  canvas->drawString({x, y}, text, font, state->textColor);
  return TRUE;
}

}  // extern "C"
