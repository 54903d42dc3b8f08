// The menu bar of a top-level window: its layout, its paint, SetMenu and the
// pointer events the window manager hands over when they fall in the bar.
//
// The bar is the window's only non-client area: attaching it keeps the
// window's size and moves the client area (and with it every child, whose
// position is in client coordinates) down by the bar's height.
#include <algorithm>

#include "gdi/canvas.h"
#include "gdi/color.h"
#include "gdi/font.h"
#include "gdi/style.h"
#include "user/menu_internal.h"
#include "user/window.h"

namespace layer {
namespace {

// The bar is SM_CYMENU high (19 pixels at 96 DPI), with the items inset by
// one pixel at the top and bottom.
constexpr int kItemInsetY = 1;

MenuItemLook barItemLook(const Window& window, const MenuItem& item, int index) {
  const MenuTracking& state = tracking();
  if (state.active && state.owner == window.handle && state.barIndex == index) return MenuItemLook::Highlighted;
  if (item.flags & (MF_GRAYED | MF_DISABLED)) return MenuItemLook::Disabled;
  return MenuItemLook::Normal;
}

// The message a pointer event becomes while the menu is open, so the
// tracking loop sees bar and popup events in one order.
UINT pointerMessageFor(const PointerEvent& event) {
  const bool right = event.button == PointerButton::Right;
  switch (event.action) {
    case PointerAction::Press: return right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    case PointerAction::Release: return right ? WM_RBUTTONUP : WM_LBUTTONUP;
    default: return WM_MOUSEMOVE;
  }
}

// Hands a bar event to the running loop through the queue, so it keeps its
// order with the popup's own mouse messages.
void forwardToLoop(const Window& window, const PointerEvent& event) {
  const int x = window.rect.left + event.position.x;
  const int y = window.rect.top + event.position.y;
  PostMessageA(tracking().popup, kBarPointerMessage, pointerMessageFor(event), MAKELPARAM(x, y));
}

}  // namespace

int menuBarHeightPixels() { return GetSystemMetrics(SM_CYMENU); }

std::vector<Rect> layoutMenuBar(const Window& window) {
  std::vector<Rect> boxes;
  const Menu* menu = findMenu(window.menu);
  if (menu == nullptr) return boxes;
  const Font& font = menuFont();
  const int bottom = window.menuBarHeight - kItemInsetY;
  const int count = static_cast<int>(menu->items.size());
  int helpFrom = count;
  for (int i = 0; i < count; ++i) {
    if (menu->items[i].flags & MF_HELP) {
      helpFrom = i;
      break;
    }
  }
  int x = 0;
  for (int i = 0; i < helpFrom; ++i) {
    const int width = menuBarItemWidth(menu->items[i].text, font);
    boxes.push_back(Rect{x, kItemInsetY, x + width, bottom});
    x += width;
  }
  // The help group is laid out from the right edge, but never over the
  // items on the left.
  int groupWidth = 0;
  for (int i = helpFrom; i < count; ++i) groupWidth += menuBarItemWidth(menu->items[i].text, font);
  x = std::max(x, window.rect.width() - groupWidth);
  for (int i = helpFrom; i < count; ++i) {
    const int width = menuBarItemWidth(menu->items[i].text, font);
    boxes.push_back(Rect{x, kItemInsetY, x + width, bottom});
    x += width;
  }
  return boxes;
}

int menuBarItemAt(const Window& window, Point surfacePoint) {
  const std::vector<Rect> boxes = layoutMenuBar(window);
  for (size_t i = 0; i < boxes.size(); ++i) {
    // The inset rows count as the item's, so the whole bar height answers.
    const Rect column{boxes[i].left, 0, boxes[i].right, window.menuBarHeight};
    if (column.contains(surfacePoint)) return static_cast<int>(i);
  }
  return -1;
}

void paintMenuBar(Window& window, Canvas& canvas) {
  canvas.fillRect(Rect{0, 0, window.rect.width(), window.menuBarHeight}, colors::menu);
  const Menu* menu = findMenu(window.menu);
  if (menu == nullptr) return;
  const std::vector<Rect> boxes = layoutMenuBar(window);
  for (size_t i = 0; i < boxes.size(); ++i) {
    const MenuItem& item = menu->items[i];
    drawMenuBarItem(canvas, boxes[i], item.text, menuFont(), barItemLook(window, item, static_cast<int>(i)));
  }
}

bool handleMenuBarPointer(Window& window, const PointerEvent& event) {
  if (findMenu(window.menu) == nullptr) return false;
  if (isMenuOpen()) {
    if (tracking().owner == window.handle) forwardToLoop(window, event);
    return true;
  }
  if (event.action != PointerAction::Press || event.button != PointerButton::Left) return true;
  const int index = menuBarItemAt(window, event.position);
  if (index < 0 || !beginTracking(window.handle, index)) return true;
  tracking().buttonHeld = true;
  tracking().lastPointer = Point{window.rect.left + event.position.x, window.rect.top + event.position.y};
  PostMessageA(tracking().popup, kStartTrackingMessage, 0, 0);
  return true;
}

}  // namespace layer

using namespace layer;

BOOL WINAPI SetMenu(HWND hwnd, HMENU menu) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr || !window->top || (window->style & WS_CHILD)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (menu != nullptr && findMenu(menu) == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int oldHeight = window->menuBarHeight;
  window->menu = menu;
  window->menuBarHeight = menu ? menuBarHeightPixels() : 0;
  if (window->menuBarHeight != oldHeight) {
    const Rect client = clientRectOf(*window);
    SendMessageA(hwnd, WM_SIZE, 0, MAKELPARAM(client.width(), client.height()));
  }
  // The surface keeps its size; everything below the bar moved, so all of
  // the client area is painted again.
  window = findLocalWindow(hwnd);
  if (window == nullptr) return FALSE;
  invalidateWindow(*window, nullptr, true);
  redrawMenuBar(*window);
  return TRUE;
}

HMENU WINAPI GetMenu(HWND hwnd) {
  Window* window = findLocalWindow(hwnd);
  return (window && window->top) ? window->menu : nullptr;
}

// A bar item stands in the bar of its window; an item of a drop-down menu
// has a place only while a popup shows that menu, and none while it is
// closed.
BOOL WINAPI GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect) {
  if (rect == nullptr || findMenu(menu) == nullptr) return FALSE;
  const Window* window = hwnd ? findLocalWindow(hwnd) : nullptr;
  Rect screen;
  if (window != nullptr && window->top && window->menu == menu) {
    const std::vector<Rect> boxes = layoutMenuBar(*window);
    if (item >= boxes.size()) return FALSE;
    screen = boxes[item].translated(window->rect.left, window->rect.top);
  } else if (!popupItemRect(menu, static_cast<int>(item), screen)) {
    return FALSE;
  }
  *rect = RECT{screen.left, screen.top, screen.right, screen.bottom};
  return TRUE;
}

BOOL WINAPI DrawMenuBar(HWND hwnd) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr || !window->top) return FALSE;
  redrawMenuBar(*window);
  return TRUE;
}
