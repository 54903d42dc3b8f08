// Device contexts and GDI objects as the rest of the layer sees them.
//
// A paint DC draws on a window through a Canvas the window manager hands in
// (BeginPaint / GetDC create one, EndPaint / ReleaseDC release it); a memory
// DC draws on the bitmap selected into it. Bitmaps hold a Surface. Handles
// are checked on every call: an unknown or deleted handle fails the call the
// way Win32 does (NULL / FALSE / 0) and is never dereferenced.
#pragma once

#include <windows.h>

#include "gdi/canvas.h"
#include "gdi/color.h"
#include "gdi/surface.h"

namespace layer {

class Font;

// A DC that paints through canvas (copied: origin and clip as given).
HDC createPaintDC(const Canvas& canvas);
// Frees a DC made by createPaintDC; other handles are ignored.
void releasePaintDC(HDC hdc);

// The canvas a DC paints on (a memory DC's is its selected bitmap's), or
// null for an unknown handle. Stays valid until the DC's selection changes.
Canvas* canvasOfDC(HDC hdc);

// The text state of a DC (SetTextColor, SetBkColor, SetBkMode and the font
// TextOutA uses); null for an unknown handle.
struct DcTextState {
  Color textColor = colors::black;
  Color backgroundColor = colors::white;
  int backgroundMode = OPAQUE;
  const Font* font = nullptr;  // null: the dialog default font
};
DcTextState* textStateOfDC(HDC hdc);

// The colour of a solid brush; false for the hollow brush and unknown handles.
bool colorOfBrush(HBRUSH brush, Color& color);
// One shared solid brush per COLOR_* index (GetSysColorBrush's brushes);
// they are stock objects, so DeleteObject leaves them alone.
HBRUSH sysColorBrush(int index);

// A new bitmap holding surface, and the surface behind a bitmap handle (null
// for an unknown handle).
HBITMAP createBitmap(Surface surface);
// A bitmap of a packed DIB of that size (checked by the caller), decoded on
// first use and then smoothly scaled to shownSize when that is another
// size; the bits must outlive the bitmap, as a resource's do.
HBITMAP createBitmapFromDib(const unsigned char* dib, size_t size, Size pictureSize, Size shownSize = {});
Surface* surfaceOfBitmap(HBITMAP bitmap);
// Whether a bitmap's pixels have been decoded yet (tests).
bool bitmapDecoded(HBITMAP bitmap);

}  // namespace layer
