// LoadBitmapA, which Windows keeps with the window manager rather than the
// renderer: a picture in the resources is drawn for 96 DPI, and a program
// that knows nothing of DPIs expects it to fill the dialog it was drawn
// for. So the bitmap is handed out at the display's scale, smoothly scaled,
// as Windows shows the pictures of programs that are not DPI-aware. The
// scale is the one dialogs are laid out with (the dialog font's base units
// against their 6 x 13 at 96 DPI), so a picture drawn to fill a dialog fills
// it at every DPI; GetObject reports the scaled size.
#include <windows.h>

#include "base/settings.h"
#include "gdi/dc.h"
#include "gdi/font.h"
#include "gdi/scale.h"
#include "kernel/resources.h"
#include "user/window.h"

using namespace layer;

HBITMAP WINAPI LoadBitmapA(HINSTANCE, LPCSTR lpBitmapName) {
  // Resources are the program's own; the instance handle names no other module here.
  const ResourceEntry* entry = findResource(lpBitmapName, MAKEINTRESOURCEA(kResourceTypeBitmap));
  if (!entry) return nullptr;
  // Checked now, so a damaged picture fails here as it would in Win32, but
  // decoded (and scaled) only when first selected or read.
  Size size;
  if (!checkDib(entry->data, entry->size, size.cx, size.cy)) return nullptr;
  const Size reference = Font::defaultGui(kReferenceDpi).dialogBaseUnits();
  const Size units = Font::defaultGui(currentDpi()).dialogBaseUnits();
  return createBitmapFromDib(entry->data, entry->size, size, scaledSize(size, reference, units));
}
