// The menu loop. While a menu is open the layer runs its own GetMessageA
// loop, as the platform does: input is taken off the queue here (so the
// WH_GETMESSAGE hook still sees it) and steered to the menu, everything
// else is dispatched as usual. The loop ends when an item is chosen, the
// menu is cancelled, the owner goes away or WM_QUIT arrives (which is put
// back for the program's own loop). A chosen item is posted to the owner as
// WM_COMMAND after the menu has closed, so the program sees it from its
// own loop, as it would on the original.
#include <windows.h>
#include <windowsx.h>

#include "user/menu_internal.h"
#include "user/window.h"
#include "user/access_hub.h"

namespace layer {
namespace {

constexpr UINT kFirstMouseMessage = WM_MOUSEMOVE;
constexpr UINT kLastMouseMessage = WM_MBUTTONDBLCLK;
constexpr UINT kHighlightedFlag = 0x0080;  // MF_HILITE
constexpr WORD kMenuClosedFlags = 0xFFFF;

enum class HitKind { PopupItem, PopupFrame, BarItem, Outside };
struct Hit {
  HitKind kind = HitKind::Outside;
  int index = -1;
};

Window* ownerWindow() { return findLocalWindow(tracking().owner); }

Menu* barMenu() { return findMenu(tracking().bar); }

const MenuItem* barItem(int index) {
  Menu* bar = barMenu();
  if (bar == nullptr || index < 0 || index >= static_cast<int>(bar->items.size())) return nullptr;
  return &bar->items[index];
}

Hit hitTest(Point screen) {
  MenuTracking& state = tracking();
  if (state.popupOpen) {
    const int item = popupItemAt(state.popup, screen);
    if (item >= 0) return Hit{HitKind::PopupItem, item};
    if (item == -1) return Hit{HitKind::PopupFrame, -1};
  }
  Window* owner = ownerWindow();
  if (owner == nullptr) return Hit{};
  const Point surface{screen.x - owner->rect.left, screen.y - owner->rect.top};
  const int bar = menuBarItemAt(*owner, surface);
  return bar >= 0 ? Hit{HitKind::BarItem, bar} : Hit{};
}

const MenuItem* popupItem(int index) {
  const MenuItem* bar = barItem(tracking().barIndex);
  Menu* popup = bar ? findMenu(bar->subMenu) : nullptr;
  if (popup == nullptr || index < 0 || index >= static_cast<int>(popup->items.size())) return nullptr;
  return &popup->items[index];
}

void highlightUnder(const Hit& hit) {
  MenuTracking& state = tracking();
  if (!state.popupOpen) return;
  const MenuItem* item = hit.kind == HitKind::PopupItem ? popupItem(hit.index) : nullptr;
  setPopupHighlight(state.popup, (item && !isSeparator(*item)) ? hit.index : -1);
}

void onPointerMove(Point screen) {
  MenuTracking& state = tracking();
  // Displays repeat the last position now and then; only a real move may
  // take a highlight that the keyboard put there.
  if (screen == state.lastPointer) return;
  state.lastPointer = screen;
  const Hit hit = hitTest(screen);
  if (hit.kind == HitKind::BarItem) {
    if (hit.index != state.barIndex) {
      const bool open = state.popupOpen || state.buttonHeld;
      selectBarItem(hit.index, open ? OpenPopup::Yes : OpenPopup::No, HighlightFirst::No);
    }
    return;
  }
  highlightUnder(hit);
}

void onLeftPress(Point screen) {
  MenuTracking& state = tracking();
  state.buttonHeld = true;
  state.lastPointer = screen;
  const Hit hit = hitTest(screen);
  switch (hit.kind) {
    case HitKind::BarItem:
      // A second press on the open item closes the menu, as a toggle.
      if (hit.index == state.barIndex && state.popupOpen)
        state.done = true;
      else
        selectBarItem(hit.index, OpenPopup::Yes, HighlightFirst::No);
      break;
    case HitKind::PopupItem: highlightUnder(hit); break;
    case HitKind::PopupFrame: break;
    case HitKind::Outside: state.done = true; break;
  }
}

void onLeftRelease(Point screen) {
  MenuTracking& state = tracking();
  const bool dragged = state.buttonHeld;
  state.buttonHeld = false;
  const Hit hit = hitTest(screen);
  switch (hit.kind) {
    case HitKind::PopupItem:
      if (const MenuItem* item = popupItem(hit.index)) chooseItem(*item);
      break;
    case HitKind::BarItem:
      // A bar item without a popup is a command of its own.
      if (const MenuItem* item = barItem(hit.index); item && item->subMenu == nullptr) chooseItem(*item);
      break;
    case HitKind::PopupFrame: break;
    case HitKind::Outside:
      if (dragged) state.done = true;
      break;
  }
}

// Mouse messages of any window are the menu's while it is open; their
// points are turned into screen coordinates and tested against the menu.
bool handleMenuPointerMessage(const MSG& msg) {
  UINT message = msg.message;
  POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  if (message == kBarPointerMessage) {
    message = static_cast<UINT>(msg.wParam);  // the point is on the screen already
  } else if (message < kFirstMouseMessage || message > kLastMouseMessage) {
    return false;
  } else if (!ClientToScreen(msg.hwnd, &p)) {
    p = msg.pt;
  }
  const Point screen{p.x, p.y};
  switch (message) {
    case WM_MOUSEMOVE: onPointerMove(screen); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: onLeftPress(screen); break;
    case WM_LBUTTONUP: onLeftRelease(screen); break;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (hitTest(screen).kind == HitKind::Outside) tracking().done = true;
      break;
    default: break;
  }
  return true;
}

void openPopupOf(int index, HighlightFirst highlight) {
  MenuTracking& state = tracking();
  const MenuItem* item = barItem(index);
  if (item == nullptr || item->subMenu == nullptr) return;
  HMENU subMenu = item->subMenu;
  SendMessageA(state.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(subMenu), MAKELPARAM(index, FALSE));
  Window* owner = ownerWindow();
  Menu* menu = findMenu(subMenu);
  if (owner == nullptr || menu == nullptr || !state.active || state.barIndex != index) return;
  const std::vector<Rect> boxes = layoutMenuBar(*owner);
  const Rect column{boxes[index].left, 0, boxes[index].right, owner->menuBarHeight};
  showPopupMenu(state.popup, subMenu, column.translated(owner->rect.left, owner->rect.top));
  state.popupOpen = true;
  if (highlight == HighlightFirst::Yes) {
    for (size_t i = 0; i < menu->items.size(); ++i) {
      if (!isSeparator(menu->items[i])) {
        setPopupHighlight(state.popup, static_cast<int>(i));
        break;
      }
    }
  }
}

// WM_MENUSELECT tells the owner what is highlighted now (for a status
// line): a popup's item by its id, a bar item (or a popup with nothing
// highlighted) by its position with MF_POPUP. Sent only on a change.
void reportSelection() {
  MenuTracking& state = tracking();
  const MenuItem* bar = barItem(state.barIndex);
  if (bar == nullptr) return;
  const int highlight = state.popupOpen ? popupHighlight(state.popup) : -1;
  const MenuItem* item = highlight >= 0 ? popupItem(highlight) : nullptr;
  HMENU menu = item ? bar->subMenu : state.bar;
  const MenuItem& shown = item ? *item : *bar;
  const UINT flags = (shown.flags & (MF_GRAYED | MF_DISABLED)) | kHighlightedFlag | (shown.subMenu ? MF_POPUP : 0);
  const UINT which =
      item ? (shown.subMenu ? static_cast<UINT>(highlight) : shown.id) : static_cast<UINT>(state.barIndex);
  const WPARAM wParam = MAKEWPARAM(which, flags);
  if (wParam == state.reportedWParam && menu == state.reportedMenu) return;
  state.reportedWParam = wParam;
  state.reportedMenu = menu;
  reportAccess(access::Change::MenuHighlight, state.owner, reinterpret_cast<LPARAM>(menu));
  SendMessageA(state.owner, WM_MENUSELECT, wParam, reinterpret_cast<LPARAM>(menu));
}

void finishTracking() {
  closePopup();
  const MenuTracking finished = tracking();
  tracking() = MenuTracking{};
  Window* owner = findLocalWindow(finished.owner);
  if (owner == nullptr) return;
  redrawMenuBar(*owner);
  reportAccess(access::Change::MenuHighlight, finished.owner, 0);
  // The closing WM_MENUSELECT: flags 0xFFFF and no menu.
  SendMessageA(finished.owner, WM_MENUSELECT, MAKEWPARAM(0, kMenuClosedFlags), 0);
  SendMessageA(finished.owner, WM_EXITMENULOOP, FALSE, 0);
  if (finished.chosen) PostMessageA(finished.owner, WM_COMMAND, MAKEWPARAM(finished.chosenId, 0), 0);
}

}  // namespace

MenuTracking& tracking() {
  static MenuTracking state;
  return state;
}

bool isMenuOpen() {
  MenuTracking& state = tracking();
  // A press on the bar whose start message never ran (the owner was
  // destroyed first) must not keep every later menu shut.
  if (state.active && !IsWindow(state.owner)) state = MenuTracking{};
  return state.active;
}

bool beginTracking(HWND ownerHandle, int barIndex) {
  if (isMenuOpen()) return false;
  Window* owner = findLocalWindow(ownerHandle);
  Menu* bar = owner ? findMenu(owner->menu) : nullptr;
  if (bar == nullptr || barIndex < 0 || barIndex >= static_cast<int>(bar->items.size())) return false;
  HWND popup = popupWindowFor(ownerHandle);
  owner = findLocalWindow(ownerHandle);
  if (popup == nullptr || owner == nullptr) return false;
  MenuTracking& state = tracking();
  state = MenuTracking{};
  state.active = true;
  state.owner = ownerHandle;
  state.bar = owner->menu;
  state.popup = popup;
  state.barIndex = barIndex;
  redrawMenuBar(*owner);
  return true;
}

void closePopup() {
  MenuTracking& state = tracking();
  if (!state.popupOpen) return;
  state.popupOpen = false;
  hidePopupMenu(state.popup);
}

void selectBarItem(int index, OpenPopup open, HighlightFirst highlight) {
  MenuTracking& state = tracking();
  Window* owner = ownerWindow();
  if (owner == nullptr || barItem(index) == nullptr) {
    state.done = true;
    return;
  }
  if (index != state.barIndex || open == OpenPopup::No) closePopup();
  state.barIndex = index;
  redrawMenuBar(*owner);
  if (open == OpenPopup::Yes && !state.popupOpen) openPopupOf(index, highlight);
}

void chooseItem(const MenuItem& item) {
  if (!isItemEnabled(item) || item.subMenu != nullptr) return;
  MenuTracking& state = tracking();
  state.chosen = true;
  state.chosenId = item.id;
  state.done = true;
}

void runTrackingLoop(OpenPopup openFirst, HighlightFirst highlight) {
  static bool running = false;
  if (running || !tracking().active) return;
  running = true;
  const HWND owner = tracking().owner;
  SendMessageA(owner, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageA(owner, WM_INITMENU, reinterpret_cast<WPARAM>(tracking().bar), 0);
  if (tracking().active && IsWindow(owner)) selectBarItem(tracking().barIndex, openFirst, highlight);
  reportSelection();
  MSG msg;
  while (!tracking().done && IsWindow(owner)) {
    const BOOL result = GetMessageA(&msg, nullptr, 0, 0);
    if (result == -1) break;
    if (result == 0) {
      // WM_QUIT ends the menu and is left for the program's loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (handleMenuPointerMessage(msg) || handleMenuKeyMessage(msg)) {
      if (!tracking().done) reportSelection();
      continue;
    }
    if (msg.message == kStartTrackingMessage) continue;
    DispatchMessageA(&msg);
  }
  finishTracking();
  running = false;
}

}  // namespace layer
