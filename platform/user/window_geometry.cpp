// Where windows are and whether they show: rectangles, coordinate mapping,
// moving and sizing, and ShowWindow. A child's rectangle is in its parent's
// client coordinates; a top-level window's is on the screen and is all the
// layer renders, so AdjustWindowRectEx adds only a menu bar, never a frame.
#include "desktop/desktop.h"
#include "display/display.h"
#include "gdi/color.h"
#include "user/window_manager.h"
#include "user/access_hub.h"

namespace layer {
namespace {

// The client area's (0, 0) on the screen.
Point clientOriginOnScreen(const Window& window) {
  const Window* top = &window;
  while (top->parent) top = top->parent;
  Point onSurface = clientOriginOnSurface(window);
  return Point{top->rect.left + onSurface.x, top->rect.top + onSurface.y};
}

// A top-level window's pixels are made when it is shown and follow its size
// while it is shown: a window never shown (a tooltip before its first tip)
// costs no memory, and a hidden one is sized again at its next show.
void sizeSurfaceToWindow(Window& window) {
  Surface& surface = window.top->surface;
  if (surface.width() == window.rect.width() && surface.height() == window.rect.height()) return;
  const Size size = window.rect.size();
  surface.resize(size.cx, size.cy, sysColor(COLOR_BTNFACE), display().pixelMemoryFor(window.top->surfaceId, size));
}

// Applies a new rectangle, with WM_MOVE / WM_SIZE and repainting.
void placeWindow(Window& window, Rect rect) {
  Rect old = window.rect;
  if (rect == old) return;
  window.rect = rect;
  bool resized = rect.size() != old.size();
  if (window.top) {
    if (resized && (window.style & WS_VISIBLE)) sizeSurfaceToWindow(window);
    // A program that moves its window has chosen a place the window manager must keep.
    if (rect.topLeft() != old.topLeft()) setPlacementOf(window, Placement::ByProgram);
    placeSurfaceOf(window);
  }
  if (rect.topLeft() != old.topLeft()) sendToWindow(window, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
  if (findLocalWindow(window.handle) == nullptr) return;
  if (resized) {
    Rect client = clientRectOf(window);
    sendToWindow(window, WM_SIZE, 0, MAKELPARAM(client.width(), client.height()));
  }
  if (findLocalWindow(window.handle) == nullptr) return;
  if (isVisibleChain(window) && (resized || window.parent)) invalidateForVisibilityChange(window, old);
}

bool setVisible(Window& window, bool visible) {
  bool was = (window.style & WS_VISIBLE) != 0;
  if (was == visible) return was;
  sendToWindow(window, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
  if (findLocalWindow(window.handle) == nullptr) return was;
  if (visible) {
    window.style |= WS_VISIBLE;
  } else {
    window.style &= ~WS_VISIBLE;
  }
  if (window.top) {
    if (visible) sizeSurfaceToWindow(window);
    showSurfaceOf(window, visible);
    publishWindow(window);
  }
  invalidateForVisibilityChange(window, window.rect);
  reportAccess(visible ? access::Change::Shown : access::Change::Hidden, window.handle);
  return was;
}

}  // namespace
}  // namespace layer

using namespace layer;

// The desktop window stands for the whole screen.
static bool screenRect(HWND hwnd, LPRECT out) {
  if (hwnd != GetDesktopWindow() || out == nullptr) return false;
  Size screen = display().screenSize();
  *out = RECT{0, 0, screen.cx, screen.cy};
  return true;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT out) {
  if (screenRect(hwnd, out)) return TRUE;
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr || out == nullptr) return FALSE;
  Rect client = clientRectOf(*window);
  *out = RECT{0, 0, client.right, client.bottom};
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT out) {
  if (screenRect(hwnd, out)) return TRUE;
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr || out == nullptr) return FALSE;
  Point origin{window->rect.left, window->rect.top};
  if (window->parent) {
    Point parentOrigin = clientOriginOnScreen(*window->parent);
    origin = Point{parentOrigin.x + origin.x, parentOrigin.y + origin.y};
  }
  *out = RECT{origin.x, origin.y, origin.x + window->rect.width(), origin.y + window->rect.height()};
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr || point == nullptr) return FALSE;
  Point origin = clientOriginOnScreen(*window);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr || point == nullptr) return FALSE;
  Point origin = clientOriginOnScreen(*window);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  Point a{0, 0}, b{0, 0};
  if (from) {
    Window* window = findLocalWindow(from);
    if (window == nullptr) return 0;
    a = clientOriginOnScreen(*window);
  }
  if (to) {
    Window* window = findLocalWindow(to);
    if (window == nullptr) return 0;
    b = clientOriginOnScreen(*window);
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<SHORT>(dx), static_cast<SHORT>(dy));
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD, BOOL menu, DWORD) {
  if (rect == nullptr) return FALSE;
  if (menu) rect->top -= GetSystemMetrics(SM_CYMENU);
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return FALSE;
  placeWindow(*window, Rect{x, y, x + std::max(width, 0), y + std::max(height, 0)});
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return FALSE;
  Rect rect = window->rect;
  if (!(flags & SWP_NOMOVE)) rect = Rect::fromPointSize(Point{x, y}, rect.size());
  if (!(flags & SWP_NOSIZE)) rect = Rect::fromPointSize(rect.topLeft(), Size{std::max(width, 0), std::max(height, 0)});
  placeWindow(*window, rect);
  if (findLocalWindow(hwnd) == nullptr) return TRUE;
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

BOOL WINAPI ShowWindow(HWND hwnd, int command) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return FALSE;
  bool show = command != SW_HIDE;
  bool was = setVisible(*window, show);
  window = findLocalWindow(hwnd);
  if (window == nullptr || !window->top) return was ? TRUE : FALSE;
  WindowRole role = roleOf(*window);
  bool popup = role == WindowRole::Menu || role == WindowRole::Tooltip;
  bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && !popup;
  if (show && activate) activateWindow(window);
  if (!show && activeWindow() == window) activateOwnerOf(*window);
  return was ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
  Window* window = findLocalWindow(hwnd);
  if (window) return isVisibleChain(*window) ? TRUE : FALSE;
  desktop::TopLevelEntry entry;
  return desktop::lookUpTopLevel(hwnd, entry) && entry.visible ? TRUE : FALSE;
}
