// The drop-down popup: the built-in window class "#32768". Each window with
// a menu bar has one popup window, created hidden when its menu is first
// opened and reused for every popup of that bar; it is owned by the window,
// so it is destroyed with it. The popup shows one menu at a time and paints
// it in the classic look; the tracking loop decides what it shows.
#include <algorithm>
#include <map>

#include "display/display.h"
#include "gdi/canvas.h"
#include "gdi/dc.h"
#include "gdi/font.h"
#include "gdi/style.h"
#include "user/menu_internal.h"
#include "user/window.h"

namespace layer {
namespace {

// Classic popup metrics at 96 DPI: a 3-pixel frame (2 of bevel, 1 of menu
// colour), text items 4 pixels taller than the font, 8-pixel separators, and
// room on the right as wide as the check-mark room on the left.
constexpr int kFrameWidth = 3;
constexpr int kItemExtraHeight = 4;
constexpr int kSeparatorHeight = 8;
constexpr int kRightMargin = style::menuItemTextIndent;
constexpr int kAcceleratorGap = 12;
constexpr unsigned kMeasureFormat = TextFormat::SingleLine;

struct PopupState {
  HMENU menu = nullptr;
  int highlight = -1;
  std::vector<Rect> items;  // client coordinates, one per menu item
  Size size;
};

PopupState* stateOf(HWND popup) { return windowStateOf<PopupState>(popup); }

void layoutPopup(PopupState& state) {
  state.items.clear();
  const Menu* menu = findMenu(state.menu);
  if (menu == nullptr) return;
  const Font& font = menuFont();
  int labelWidth = 0;
  int acceleratorWidth = 0;
  for (const MenuItem& item : menu->items) {
    const std::string_view text = item.text;
    const size_t tab = text.find('\t');
    labelWidth = std::max(labelWidth, measureText(text.substr(0, tab), font, kMeasureFormat).cx);
    if (tab != std::string_view::npos) {
      acceleratorWidth = std::max(acceleratorWidth, measureText(text.substr(tab + 1), font, kMeasureFormat).cx);
    }
  }
  const int innerWidth = style::menuItemTextIndent + labelWidth +
                         (acceleratorWidth > 0 ? kAcceleratorGap + acceleratorWidth : 0) + kRightMargin;
  int y = kFrameWidth;
  for (const MenuItem& item : menu->items) {
    const int height = isSeparator(item) ? kSeparatorHeight : font.height() + kItemExtraHeight;
    state.items.push_back(Rect{kFrameWidth, y, kFrameWidth + innerWidth, y + height});
    y += height;
  }
  state.size = Size{innerWidth + 2 * kFrameWidth, y + kFrameWidth};
}

MenuItemLook itemLook(const MenuItem& item, bool highlighted) {
  // A grey item stays embossed grey also under the keyboard's highlight.
  if (item.flags & (MF_GRAYED | MF_DISABLED)) return MenuItemLook::Disabled;
  return highlighted ? MenuItemLook::Highlighted : MenuItemLook::Normal;
}

void paintPopup(HWND hwnd, PopupState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  Canvas* canvas = canvasOfDC(dc);
  const Menu* menu = findMenu(state.menu);
  if (canvas != nullptr && menu != nullptr) {
    drawPopupFrame(*canvas, Rect{0, 0, state.size.cx, state.size.cy});
    for (size_t i = 0; i < state.items.size() && i < menu->items.size(); ++i) {
      const MenuItem& item = menu->items[i];
      if (isSeparator(item)) {
        drawMenuSeparator(*canvas, state.items[i]);
      } else {
        const bool highlighted = static_cast<int>(i) == state.highlight;
        drawMenuItem(*canvas, state.items[i], item.text, menuFont(), itemLook(item, highlighted));
      }
    }
  }
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK popupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE: attachWindowState<PopupState>(hwnd); break;
    case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
    case WM_PAINT:
      if (PopupState* state = stateOf(hwnd)) {
        paintPopup(hwnd, *state);
        return 0;
      }
      break;
    case kStartTrackingMessage:
      if (tracking().active && tracking().popup == hwnd) runTrackingLoop(OpenPopup::Yes, HighlightFirst::No);
      return 0;
    default: break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void registerPopupClass() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  WindowClass popupClass;
  popupClass.name = kMenuPopupClassName;
  popupClass.proc = popupProc;
  registerSystemClass(popupClass);
}

std::map<HWND, HWND>& popupsByOwner() {
  static auto* all = new std::map<HWND, HWND>;
  return *all;
}

}  // namespace

HWND popupWindowFor(HWND owner) {
  auto it = popupsByOwner().find(owner);
  if (it != popupsByOwner().end() && IsWindow(it->second)) return it->second;
  registerPopupClass();
  HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW, kMenuPopupClassName, "", WS_POPUP, 0, 0, 1, 1, owner, nullptr, nullptr,
                               nullptr);
  if (popup != nullptr) popupsByOwner()[owner] = popup;
  return popup;
}

void showPopupMenu(HWND popup, HMENU menu, Rect anchor) {
  PopupState* state = stateOf(popup);
  if (state == nullptr) return;
  state->menu = menu;
  state->highlight = -1;
  layoutPopup(*state);
  // Below the bar item; above it when the screen ends first; never off
  // the left or top edge.
  const Size screen = display().screenSize();
  int x = anchor.left;
  int y = anchor.bottom;
  if (x + state->size.cx > screen.cx) x = screen.cx - state->size.cx;
  if (y + state->size.cy > screen.cy) y = anchor.top - state->size.cy;
  x = std::max(x, 0);
  y = std::max(y, 0);
  SetWindowPos(popup, nullptr, x, y, state->size.cx, state->size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(popup, nullptr, FALSE);
  ShowWindow(popup, SW_SHOWNA);
}

void hidePopupMenu(HWND popup) {
  if (PopupState* state = stateOf(popup)) state->highlight = -1;
  ShowWindow(popup, SW_HIDE);
}

void setPopupHighlight(HWND popup, int index) {
  PopupState* state = stateOf(popup);
  if (state == nullptr || state->highlight == index) return;
  state->highlight = index;
  InvalidateRect(popup, nullptr, FALSE);
}

int popupHighlight(HWND popup) {
  PopupState* state = stateOf(popup);
  return state ? state->highlight : -1;
}

int popupItemAt(HWND popup, Point screenPoint) {
  PopupState* state = stateOf(popup);
  RECT rect{};
  if (state == nullptr || !IsWindowVisible(popup) || !GetWindowRect(popup, &rect)) return kOutsidePopup;
  const Point local{screenPoint.x - rect.left, screenPoint.y - rect.top};
  if (!Rect{0, 0, rect.right - rect.left, rect.bottom - rect.top}.contains(local)) return kOutsidePopup;
  for (size_t i = 0; i < state->items.size(); ++i) {
    if (state->items[i].contains(local)) return static_cast<int>(i);
  }
  return -1;
}

bool popupItemRect(HMENU menu, int index, Rect& screen) {
  for (const auto& [owner, popup] : popupsByOwner()) {
    PopupState* state = stateOf(popup);
    RECT place{};
    if (state == nullptr || state->menu != menu || !IsWindowVisible(popup) || !GetWindowRect(popup, &place)) continue;
    if (index < 0 || index >= static_cast<int>(state->items.size())) return false;
    screen = state->items[static_cast<size_t>(index)].translated(place.left, place.top);
    return true;
  }
  return false;
}

}  // namespace layer
