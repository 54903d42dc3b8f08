// The "Static" class: text labels (left, centred, right, with or without
// word wrap, centred vertically with SS_CENTERIMAGE), framed by WS_BORDER
// and SS_SUNKEN. A static holds no state beyond its window's text and
// styles. Without SS_NOTIFY it is transparent to the mouse, so a click on a
// label reaches the window beneath it.

#include <windows.h>

#include "gdi/font.h"
#include "gdi/style.h"
#include "user/control_base.h"

namespace layer {

namespace {

bool showsText(DWORD style) {
  switch (style & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: return true;
    default: return false;
  }
}

// The DrawText format a static's styles ask for.
unsigned textFormatOf(DWORD style) {
  unsigned format = TextFormat::ExpandTabs;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= TextFormat::Center | TextFormat::WordBreak; break;
    case SS_RIGHT: format |= TextFormat::Right | TextFormat::WordBreak; break;
    case SS_SIMPLE: format |= TextFormat::Left | TextFormat::SingleLine; break;
    case SS_LEFTNOWORDWRAP: format |= TextFormat::Left; break;
    default: format |= TextFormat::Left | TextFormat::WordBreak; break;
  }
  if (style & SS_CENTERIMAGE) {
    format &= ~TextFormat::WordBreak;
    format |= TextFormat::SingleLine | TextFormat::VCenter;
  }
  if (style & SS_NOPREFIX) format |= TextFormat::NoPrefix;
  return format;
}

void paintStatic(HWND hwnd) {
  paintControl(hwnd, [&](Canvas& canvas, Rect client) {
    const Window* window = findLocalWindow(hwnd);
    const DWORD style = window->style;
    canvas.fillRect(client, colors::buttonFace);
    Rect inside = client;
    // The border and the client edge are the outer frame, SS_SUNKEN's edge lies inside them.
    inside = drawControlFrame(canvas, inside, hwnd);
    if (style & SS_SUNKEN) inside = drawStaticEdge(canvas, inside);
    if (!showsText(style) || window->text.empty()) return;
    const Font& font = controlFont(hwnd);
    const unsigned format = textFormatOf(style);
    if (IsWindowEnabled(hwnd)) {
      canvas.drawText(inside, window->text, font, colors::windowText, format);
    } else {
      canvas.drawDisabledText(inside, window->text, font, format);
    }
  });
}

LRESULT CALLBACK staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (auto result = handleFontMessage(hwnd, message, wParam, lParam)) return *result;
  switch (message) {
    case WM_PAINT: paintStatic(hwnd); return 0;
    case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST:
      if (!(styleOf(hwnd) & SS_NOTIFY)) return HTTRANSPARENT;
      break;
    case WM_LBUTTONDOWN:
      if (styleOf(hwnd) & SS_NOTIFY) notifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_ENABLE: repaint(hwnd); return 0;
    case WM_SETTEXT: return setTextAndRepaint(hwnd, wParam, lParam);
    default: break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

void registerStaticClass() {
  WindowClass windowClass;
  windowClass.name = "Static";
  windowClass.proc = staticProc;
  windowClass.paintsEveryPixel = true;
  windowClass.systemClass = true;
  registerSystemClass(windowClass);
}

}  // namespace layer
