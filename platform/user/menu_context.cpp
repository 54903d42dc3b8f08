// Shortcut menus: CreatePopupMenu, AppendMenuA and TrackPopupMenu. The menu
// shows in the popup window the menu bar uses ("#32768") at the point it is
// asked for, and a loop of its own runs until an item is chosen or the menu
// is dismissed: a click outside it, Escape, Alt or F10, or the owner going
// away. While it is open, the pointer and the keys are the menu's, as on
// Windows: the arrows move the highlight, Enter or an item's mnemonic
// chooses it, and a release of either button on an item chooses that item.
#include <windows.h>
#include <windowsx.h>

#include "user/menu_internal.h"
#include "user/window.h"

namespace layer {
namespace {

constexpr UINT kFirstMouseMessage = WM_MOUSEMOVE;
constexpr UINT kLastMouseMessage = WM_MBUTTONDBLCLK;

struct ContextTracking {
  HMENU menu = nullptr;
  HWND popup = nullptr;
  bool done = false;
  UINT chosen = 0;
};

ContextTracking* openTracking = nullptr;

const MenuItem* itemAt(const ContextTracking& state, int index) {
  Menu* menu = findMenu(state.menu);
  if (menu == nullptr || index < 0 || index >= static_cast<int>(menu->items.size())) return nullptr;
  return &menu->items[static_cast<size_t>(index)];
}

void choose(ContextTracking& state, int index) {
  const MenuItem* item = itemAt(state, index);
  if (item == nullptr || isSeparator(*item) || !isItemEnabled(*item) || item->subMenu != nullptr) return;
  state.chosen = item->id;
  state.done = true;
}

// The next item up or down from the highlight that is no separator, wrapping.
void moveHighlight(ContextTracking& state, int step) {
  Menu* menu = findMenu(state.menu);
  if (menu == nullptr || menu->items.empty()) return;
  const int count = static_cast<int>(menu->items.size());
  int index = popupHighlight(state.popup);
  for (int tried = 0; tried < count; ++tried) {
    index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
    if (!isSeparator(menu->items[static_cast<size_t>(index)])) {
      setPopupHighlight(state.popup, index);
      return;
    }
  }
}

bool handlePointer(ContextTracking& state, const MSG& msg) {
  if (msg.message < kFirstMouseMessage || msg.message > kLastMouseMessage) return false;
  POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  if (!ClientToScreen(msg.hwnd, &p)) p = msg.pt;
  const int index = popupItemAt(state.popup, Point{p.x, p.y});
  switch (msg.message) {
    case WM_MOUSEMOVE:
      if (index >= 0) setPopupHighlight(state.popup, index);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (index == kOutsidePopup) state.done = true;
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      if (index >= 0) choose(state, index);
      break;
    default: break;
  }
  return true;
}

// A letter or digit chooses the item it is the mnemonic of.
void chooseByKey(ContextTracking& state, unsigned char key) {
  Menu* menu = findMenu(state.menu);
  if (menu == nullptr) return;
  const int index = findMnemonic(*menu, key, popupHighlight(state.popup));
  if (index >= 0) choose(state, index);
}

bool isLetterOrDigit(WPARAM key) { return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'); }

bool handleKey(ContextTracking& state, const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      switch (msg.wParam) {
        case VK_ESCAPE:
        case VK_MENU:
        case VK_F10: state.done = true; break;
        case VK_UP: moveHighlight(state, -1); break;
        case VK_DOWN: moveHighlight(state, 1); break;
        case VK_RETURN: choose(state, popupHighlight(state.popup)); break;
        default:
          // The keys are not translated while the menu is open: the key itself names the mnemonic.
          if (isLetterOrDigit(msg.wParam)) chooseByKey(state, static_cast<unsigned char>(msg.wParam));
          break;
      }
      return true;
    case WM_CHAR:
    case WM_SYSCHAR: return true;
    case WM_KEYUP:
    case WM_SYSKEYUP: return true;
    default: return false;
  }
}

}  // namespace

HMENU openShortcutMenu() { return openTracking ? openTracking->menu : nullptr; }

UINT trackShortcutMenu(HMENU menu, Point at, HWND owner) {
  Window* window = findLocalWindow(owner);
  if (window == nullptr || findMenu(menu) == nullptr || openTracking != nullptr || isMenuOpen()) return 0;
  HWND popup = popupWindowFor(topLevelOf(*window)->handle);
  if (popup == nullptr) return 0;
  ContextTracking state;
  state.menu = menu;
  state.popup = popup;
  openTracking = &state;
  showPopupMenu(popup, menu, Rect{at.x, at.y, at.x, at.y});
  MSG msg;
  while (!state.done && IsWindow(owner)) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // WM_QUIT ends the menu and is left for the program's loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (handlePointer(state, msg) || handleKey(state, msg)) continue;
    DispatchMessageA(&msg);
  }
  openTracking = nullptr;
  if (IsWindow(popup)) hidePopupMenu(popup);
  return state.chosen;
}

}  // namespace layer

using namespace layer;

HMENU WINAPI CreatePopupMenu(void) { return createEmptyMenu(); }

BOOL WINAPI AppendMenuA(HMENU handle, UINT flags, UINT_PTR id, LPCSTR text) {
  Menu* menu = findMenu(handle);
  if (menu == nullptr || (flags & MF_POPUP) != 0) return FALSE;  // submenus of shortcut menus are not needed
  MenuItem item;
  item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_CHECKED);
  item.id = static_cast<UINT>(id);
  if (!(flags & MF_SEPARATOR) && text != nullptr) item.text = text;
  menu->items.push_back(std::move(item));
  return TRUE;
}

BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  const UINT chosen = trackShortcutMenu(menu, Point{x, y}, owner);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen != 0 && !(flags & TPM_NONOTIFY)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return chosen != 0;
}
