// Creating and destroying windows, in the order of messages programs rely
// on: WM_NCCREATE and WM_CREATE with the CREATESTRUCTA on the way in;
// WM_DESTROY parent first and WM_NCDESTROY children first on the way out.
// Top-level windows also get a surface, a window on the display and an
// entry in the desktop's window directory, which is kept up to date.
#include "desktop/desktop.h"
#include "gdi/color.h"
#include "user/window_manager.h"
#include "user/access_hub.h"

namespace layer {
namespace {

// Where windows without a position go, and how far each next one moves.
constexpr int kCascadeStart = 40;
constexpr int kCascadeStep = 24;
constexpr int kCascadeSteps = 10;
constexpr int kDefaultWidth = 400;
constexpr int kDefaultHeight = 300;

Point nextCascadePosition() {
  static int step = 0;
  int offset = kCascadeStart + kCascadeStep * (step++ % kCascadeSteps);
  return Point{offset, offset};
}

Rect initialRect(int x, int y, int width, int height, bool topLevel) {
  if (topLevel && x == CW_USEDEFAULT) {
    Point p = nextCascadePosition();
    x = p.x;
    y = p.y;
  } else if (x == CW_USEDEFAULT) {
    x = y = 0;
  }
  if (y == CW_USEDEFAULT) y = 0;
  if (width == CW_USEDEFAULT) {
    width = topLevel ? kDefaultWidth : 0;
    height = topLevel ? kDefaultHeight : 0;
  }
  if (height == CW_USEDEFAULT) height = 0;
  return Rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

void attachTopLevel(Window& window, Placement placement) {
  window.top = std::make_unique<TopLevelState>();
  window.top->placement = placement;
  addTopLevel(window);
  createSurfaceFor(window);
  publishWindow(window);
}

// Sends the creation messages; false when the window refused to be created.
bool sendCreationMessages(Window& window, CREATESTRUCTA& create) {
  LPARAM lParam = reinterpret_cast<LPARAM>(&create);
  if (!sendToWindow(window, WM_NCCREATE, 0, lParam)) return false;
  if (findLocalWindow(window.handle) == nullptr) return false;
  if (sendToWindow(window, WM_CREATE, 0, lParam) == -1) return false;
  if (findLocalWindow(window.handle) == nullptr) return false;
  Rect client = clientRectOf(window);
  sendToWindow(window, WM_SIZE, 0, MAKELPARAM(client.width(), client.height()));
  sendToWindow(window, WM_MOVE, 0, MAKELPARAM(window.rect.left, window.rect.top));
  return true;
}

// WM_DESTROY goes to the window before its children; WM_NCDESTROY after them.
void destroyTree(Window& window) {
  window.destroying = true;
  reportAccess(access::Change::Destroyed, window.handle);
  killTimersOf(window.handle);
  forgetFocusAndCapture(window);
  sendToWindow(window, WM_DESTROY, 0, 0);
  std::vector<Window*> children = window.children;
  for (Window* child : children) destroyTree(*child);
  sendToWindow(window, WM_NCDESTROY, 0, 0);
  window.privateState.reset();
  forgetPaintState(window);
  if (window.parent) std::erase(window.parent->children, &window);
  window.children.clear();
  retireWindow(window);
}

void destroyOwnedWindows(Window& owner) {
  std::vector<HWND> owned;
  for (Window* w : topLevelWindows()) {
    if (w->owner == &owner) owned.push_back(w->handle);
  }
  for (HWND hwnd : owned) DestroyWindow(hwnd);
}

}  // namespace
}  // namespace layer

using namespace layer;

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parentHandle, HMENU menu, HINSTANCE instance, LPVOID param) {
  const WindowClass* windowClass = findWindowClass(className);
  if (windowClass == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool child = (style & WS_CHILD) != 0;
  Window* parent = parentHandle ? findLocalWindow(parentHandle) : nullptr;
  if ((child && parent == nullptr) || (parentHandle && parent == nullptr)) {
    // Children need a local parent; owners of other processes are not supported.
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  desktop::ensureConnected();

  auto owned = std::make_unique<Window>();
  Window& window = *owned;
  window.handle = desktop::allocateHandle();
  if (window.handle == nullptr) return nullptr;  // the desktop's handles ran out
  window.windowClass = windowClass;
  window.proc = windowClass->proc;
  window.style = style & ~WS_VISIBLE;  // shown below, after WM_CREATE
  window.exStyle = exStyle;
  window.instance = instance;
  window.rect = initialRect(x, y, width, height, !child);
  window.extraBytes.assign(windowClass->windowExtra, 0);
  if (child) {
    window.parent = parent;
    window.id = reinterpret_cast<UINT_PTR>(menu);
    parent->children.push_back(&window);
  } else {
    window.owner = parent ? topLevelOf(*parent) : nullptr;
    window.menu = menu;
  }
  adoptWindow(std::move(owned));
  // A window made without a position is the desktop window manager's to place.
  if (!child) attachTopLevel(window, x == CW_USEDEFAULT ? Placement::ByWindowManager : Placement::ByProgram);

  CREATESTRUCTA create{param,
                       instance,
                       menu,
                       parentHandle,
                       window.rect.height(),
                       window.rect.width(),
                       window.rect.top,
                       window.rect.left,
                       static_cast<LONG>(style),
                       windowName,
                       className,
                       exStyle};
  HWND handle = window.handle;
  if (!sendCreationMessages(window, create)) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (child) reportAccess(access::Change::Created, handle);
  if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
  return handle;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (window->destroying) return TRUE;
  bool wasVisible = isVisibleChain(*window);
  Rect oldRect = window->rect;
  if (window->top) {
    window->destroying = true;
    destroyOwnedWindows(*window);
    if (wasVisible) showSurfaceOf(*window, false);
    activateOwnerOf(*window);
  }
  Window* parent = window->parent;
  destroyTree(*window);
  if (parent && wasVisible && findLocalWindow(parent->handle)) {
    invalidateWindow(*parent, &oldRect, true);
  }
  if (window->top) {
    removeTopLevel(*window);
    desktop::withdrawTopLevel(hwnd);
    destroySurfaceOf(*window);
  }
  return TRUE;
}
