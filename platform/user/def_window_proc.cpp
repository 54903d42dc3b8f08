// DefWindowProcA: what a window does with the messages its procedure leaves
// alone. Text requests follow the documented rules (WM_GETTEXT copies at
// most N-1 characters and a terminator and answers the count); the
// background is erased with the class brush; closing destroys; the system
// keys (Alt+F4, Alt alone, F10, Alt+letter) reach the menu bar through
// WM_SYSCOMMAND as in the original.
#include <windowsx.h>

#include <cstring>

#include "desktop/desktop.h"
#include "display/display.h"
#include "gdi/canvas.h"
#include "gdi/color.h"
#include "gdi/dc.h"
#include "user/window_manager.h"
#include "user/access_hub.h"

namespace layer {
namespace {

constexpr LRESULT kMouseActivate = 1;  // MA_ACTIVATE

// A class background is a brush handle or a COLOR_* index plus one.
bool backgroundColor(HBRUSH background, Color& color) {
  auto value = reinterpret_cast<uintptr_t>(background);
  if (value == 0) return false;
  if (value <= static_cast<uintptr_t>(COLOR_INFOBK + 1)) {
    color = sysColor(static_cast<int>(value - 1));
    return true;
  }
  return colorOfBrush(background, color);
}

LRESULT eraseBackground(Window& window, HDC hdc) {
  Color color;
  if (!backgroundColor(window.windowClass->background, color)) return 0;
  Canvas* canvas = canvasOfDC(hdc);
  if (canvas == nullptr) return 0;
  fillBackground(window, *canvas, color);
  return 1;
}

LRESULT copyText(const Window& window, WPARAM size, LPARAM buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  if (out == nullptr || size == 0) return 0;
  size_t count = std::min(window.text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(out, window.text.data(), count);
  out[count] = '\0';
  return static_cast<LRESULT>(count);
}

void storeText(Window& window, LPCSTR text) {
  window.text = (text && !IS_INTRESOURCE(text)) ? text : "";
  if (window.top) {
    retitleSurfaceOf(window);
    publishWindow(window);
  }
}

LRESULT controlColor(HDC hdc, int background) {
  if (DcTextState* state = textStateOfDC(hdc)) {
    state->textColor = sysColor(COLOR_WINDOWTEXT);
    state->backgroundColor = sysColor(background);
  }
  return reinterpret_cast<LRESULT>(sysColorBrush(background));
}

LRESULT systemCommand(Window& window, WPARAM command, LPARAM lParam) {
  switch (command & 0xFFF0) {
    case SC_CLOSE: return sendToWindow(window, WM_CLOSE, 0, 0);
    case SC_KEYMENU: {
      Window* top = topLevelOf(window);
      if (top->menu == nullptr || !handleMenuBarKey(*top, static_cast<unsigned char>(lParam))) {
        if (lParam != 0) MessageBeep(0);
      }
      return 0;
    }
    default: return 0;
  }
}

// The keyboard's way to a shortcut menu (Shift+F10 and the Menu key) and the
// right button's: WM_CONTEXTMENU to the window, with the point on the
// screen, or -1 from the keyboard.
constexpr LPARAM kContextMenuFromKeyboard = -1;

bool shiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

LRESULT askForContextMenu(Window& window, LPARAM where) {
  return SendMessageA(window.handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window.handle), where);
}

// A window that shows no shortcut menu of its own passes the request to its parent.
LRESULT passContextMenu(Window& window, WPARAM from, LPARAM where) {
  if (window.parent == nullptr) return 0;
  return SendMessageA(window.parent->handle, WM_CONTEXTMENU, from, where);
}

LRESULT rightButtonUp(Window& window, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(window.handle, &p);
  return askForContextMenu(window, MAKELPARAM(p.x, p.y));
}

// The system keys go to the top-level window as WM_SYSCOMMAND.
LRESULT systemKey(Window& window, UINT msg, WPARAM key) {
  HWND top = topLevelOf(window)->handle;
  if (key == VK_F10 && shiftHeld()) {
    return msg == WM_SYSKEYDOWN ? askForContextMenu(window, kContextMenuFromKeyboard) : 0;
  }
  if (msg == WM_SYSKEYDOWN && key == VK_F4 && (GetKeyState(VK_MENU) & 0x8000)) {
    return SendMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  if (msg == WM_SYSKEYUP && ((key == VK_MENU && altPressedAlone()) || key == VK_F10)) {
    return SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
  }
  return 0;
}

LRESULT paintDefault(HWND hwnd) {
  PAINTSTRUCT ps;
  if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
  return 0;
}

}  // namespace
}  // namespace layer

using namespace layer;

LRESULT CALLBACK DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      if (create) storeText(*window, create->lpszName);
      return TRUE;
    }
    case WM_SETTEXT:
      storeText(*window, reinterpret_cast<LPCSTR>(lParam));
      reportAccess(access::Change::TextChanged, hwnd);
      return TRUE;
    case WM_GETTEXT: return copyText(*window, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window->text.size());
    case WM_GETFONT: return reinterpret_cast<LRESULT>(window->font);
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: return paintDefault(hwnd);
    case WM_ERASEBKGND: return eraseBackground(*window, reinterpret_cast<HDC>(wParam));
    case WM_NCHITTEST: return HTCLIENT;
    case WM_MOUSEACTIVATE: return kMouseActivate;
    case WM_SYSCOMMAND: return systemCommand(*window, wParam, lParam);
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return systemKey(*window, msg, wParam);
    case WM_KEYUP: return wParam == VK_APPS ? askForContextMenu(*window, kContextMenuFromKeyboard) : 0;
    case WM_RBUTTONUP: return rightButtonUp(*window, lParam);
    case WM_CONTEXTMENU: return passContextMenu(*window, wParam, lParam);
    case WM_SYSCHAR:
      return SendMessageA(topLevelOf(*window)->handle, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
    case WM_ACTIVATE:
      // An activated window without a focused descendant takes the focus.
      if (LOWORD(wParam) != WA_INACTIVE) {
        Window* focus = focusWindow();
        if (focus == nullptr || topLevelOf(*focus) != window) SetFocus(hwnd);
      }
      return 0;
    case WM_CTLCOLOREDIT: return controlColor(reinterpret_cast<HDC>(wParam), COLOR_WINDOW);
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return controlColor(reinterpret_cast<HDC>(wParam), COLOR_BTNFACE);
    default: return 0;
  }
}
