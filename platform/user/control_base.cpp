// Glue shared by the built-in controls, and their one registration call.

#include "user/control_base.h"

#include "gdi/font.h"
#include "gdi/style.h"

namespace layer {

std::optional<LRESULT> handleFontMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Every message a control gets passes here first; most are neither.
  if (message != WM_SETFONT && message != WM_GETFONT) return std::nullopt;
  Window* window = findLocalWindow(hwnd);
  if (!window) return std::nullopt;
  if (message == WM_SETFONT) {
    window->font = reinterpret_cast<HFONT>(wParam);
    if (LOWORD(lParam)) repaint(hwnd);
    return 0;
  }
  if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(window->font);
  return std::nullopt;
}

const Font& controlFont(HWND hwnd) {
  Window* window = findLocalWindow(hwnd);
  return fontOf(window ? window->font : nullptr);
}

DWORD styleOf(HWND hwnd) {
  Window* window = findLocalWindow(hwnd);
  return window ? window->style : 0;
}

bool hasFocus(HWND hwnd) { return hwnd && GetFocus() == hwnd; }

namespace {
DWORD exStyleOf(HWND hwnd) {
  Window* window = findLocalWindow(hwnd);
  return window ? window->exStyle : 0;
}
}  // namespace

Rect drawControlFrame(Canvas& canvas, Rect r, HWND hwnd) {
  if (styleOf(hwnd) & WS_BORDER) r = drawBorder(canvas, r);
  if (exStyleOf(hwnd) & WS_EX_CLIENTEDGE) r = drawSunkenEdge(canvas, r);
  return r;
}

Rect frameInside(Rect r, HWND hwnd) {
  if (styleOf(hwnd) & WS_BORDER) r = r.inflated(-style::borderWidth, -style::borderWidth);
  if (exStyleOf(hwnd) & WS_EX_CLIENTEDGE) r = r.inflated(-style::bevelWidth, -style::bevelWidth);
  return r;
}

void notifyParent(HWND hwnd, WORD code) {
  Window* window = findLocalWindow(hwnd);
  if (!window || !window->parent) return;
  const WORD id = static_cast<WORD>(window->id);
  SendMessageA(window->parent->handle, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(hwnd));
}

void repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

LRESULT setTextAndRepaint(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefWindowProcA(hwnd, WM_SETTEXT, wParam, lParam);
  repaint(hwnd);
  return result;
}

}  // namespace layer
