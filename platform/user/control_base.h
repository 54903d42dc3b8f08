// What every built-in control shares: the font given by WM_SETFONT,
// painting through the gdi canvas behind BeginPaint, and WM_COMMAND
// notifications to the parent. Each control's own file (button.cpp,
// edit.cpp, static.cpp) holds its state, paint and input; this is the glue.
#pragma once

#include <windows.h>
#include <windowsx.h>

#include <optional>

#include "gdi/canvas.h"
#include "gdi/dc.h"
#include "user/window.h"

namespace layer {

class Font;

// Each control's file registers its class with the function window.h
// declares for it (registerButtonClass, registerEditClass,
// registerStaticClass); the window manager calls them once at start. Each
// keeps its state as the window's private state (window.h), attached at
// WM_NCCREATE.

// WM_SETFONT (redraws when lParam asks) and WM_GETFONT; nothing otherwise.
std::optional<LRESULT> handleFontMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The font the control paints with (the dialog font until WM_SETFONT).
const Font& controlFont(HWND hwnd);

// The control's style bits and whether it has the keyboard focus.
DWORD styleOf(HWND hwnd);
bool hasFocus(HWND hwnd);

// The frame the window styles give a control: WS_BORDER's thin black line
// outside, WS_EX_CLIENTEDGE's sunken two-tone edge inside it (what the
// dialog manager makes of a bordered edit or static, the classic 3-D look).
// Draws it inside r and returns the rectangle within; frameInside only
// measures.
Rect drawControlFrame(Canvas& canvas, Rect r, HWND hwnd);
Rect frameInside(Rect r, HWND hwnd);

// Sends WM_COMMAND (the control's id, `code`) to the parent. The parent may
// destroy the control while handling it, so callers touch no state after.
void notifyParent(HWND hwnd, WORD code);

// Asks for the whole control to be painted again.
void repaint(HWND hwnd);

// WM_SETTEXT for a control that shows its text as it is: the default
// handling stores it, then the control is painted again.
LRESULT setTextAndRepaint(HWND hwnd, WPARAM wParam, LPARAM lParam);

// WM_PAINT: BeginPaint, `paint(canvas, clientRect)` on the canvas behind the
// paint DC, EndPaint.
template <typename Paint>
void paintControl(HWND hwnd, Paint&& paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  Window* window = findLocalWindow(hwnd);
  if (Canvas* canvas = dc ? canvasOfDC(dc) : nullptr; canvas && window) {
    paint(*canvas, clientRectOf(*window));
  }
  EndPaint(hwnd, &ps);
}

// The point a mouse message carries in lParam.
inline Point pointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace layer
