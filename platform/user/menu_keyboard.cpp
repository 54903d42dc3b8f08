// The menu from the keyboard: Alt alone or F10 selects the bar's first item,
// Alt with a letter opens the popup whose mnemonic it is (both reach us from
// DefWindowProcA as WM_SYSCOMMAND SC_KEYMENU), and inside the loop the
// arrows, Enter, Escape and mnemonic letters move through the menu.
#include "user/menu_internal.h"
#include "user/window.h"

namespace layer {
namespace {

constexpr UINT kFirstKeyMessage = WM_KEYDOWN;
constexpr UINT kLastKeyMessage = 0x0108;  // WM_KEYLAST
enum class Direction { Forward = 1, Backward = -1 };

Menu* openPopupMenu() {
  const MenuTracking& state = tracking();
  Menu* bar = findMenu(state.bar);
  if (bar == nullptr || !state.popupOpen || state.barIndex < 0) return nullptr;
  return findMenu(bar->items[state.barIndex].subMenu);
}

// The next item that is not a separator, from `from` in `direction`,
// wrapping; from -1 the first (forward) or last (backward) one.
int nextSelectable(const Menu& menu, int from, Direction direction) {
  const int count = static_cast<int>(menu.items.size());
  const int step = static_cast<int>(direction);
  int index = from < 0 ? (step > 0 ? -1 : count) : from;
  for (int tried = 0; tried < count; ++tried) {
    index = (index + step + count) % count;
    if (!isSeparator(menu.items[index])) return index;
  }
  return -1;
}

void moveInPopup(Menu& popup, Direction direction) {
  const HWND window = tracking().popup;
  setPopupHighlight(window, nextSelectable(popup, popupHighlight(window), direction));
}

void moveOnBar(Direction direction) {
  MenuTracking& state = tracking();
  Menu* bar = findMenu(state.bar);
  if (bar == nullptr || bar->items.empty()) return;
  const int count = static_cast<int>(bar->items.size());
  const int next = (state.barIndex + static_cast<int>(direction) + count) % count;
  // An open popup follows the selection, as its neighbour's popup.
  const bool open = state.popupOpen;
  selectBarItem(next, open ? OpenPopup::Yes : OpenPopup::No, open ? HighlightFirst::Yes : HighlightFirst::No);
}

// Opens the selected bar item's popup, or chooses the item when it is a
// command of its own.
void enterBarItem(int index) {
  Menu* bar = findMenu(tracking().bar);
  if (bar == nullptr || index < 0 || index >= static_cast<int>(bar->items.size())) return;
  if (bar->items[index].subMenu)
    selectBarItem(index, OpenPopup::Yes, HighlightFirst::Yes);
  else
    chooseItem(bar->items[index]);
}

void onMnemonic(unsigned char key) {
  MenuTracking& state = tracking();
  if (Menu* popup = openPopupMenu()) {
    const int first = findMnemonic(*popup, key, popupHighlight(state.popup));
    if (first < 0) return;
    setPopupHighlight(state.popup, first);
    // A letter that only one item answers to chooses it; with several it
    // moves from one to the next.
    if (findMnemonic(*popup, key, first) == first) chooseItem(popup->items[first]);
    return;
  }
  if (Menu* bar = findMenu(state.bar)) {
    const int index = findMnemonic(*bar, key, -1);
    if (index >= 0) enterBarItem(index);
  }
}

void onChooseKey() {
  MenuTracking& state = tracking();
  if (Menu* popup = openPopupMenu()) {
    const int index = popupHighlight(state.popup);
    if (index >= 0) chooseItem(popup->items[index]);
    return;
  }
  enterBarItem(state.barIndex);
}

void onKeyDown(UINT key) {
  MenuTracking& state = tracking();
  Menu* popup = openPopupMenu();
  switch (key) {
    case VK_MENU:
    case VK_F10: state.menuKeyDown = key; break;
    case VK_ESCAPE:
      // One level at a time: the popup first, then the bar selection.
      if (popup)
        closePopup();
      else
        state.done = true;
      break;
    case VK_LEFT: moveOnBar(Direction::Backward); break;
    case VK_RIGHT: moveOnBar(Direction::Forward); break;
    case VK_DOWN:
      if (popup)
        moveInPopup(*popup, Direction::Forward);
      else
        enterBarItem(state.barIndex);
      break;
    case VK_UP:
      if (popup)
        moveInPopup(*popup, Direction::Backward);
      else
        enterBarItem(state.barIndex);
      break;
    case VK_RETURN: onChooseKey(); break;
    default:
      if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) onMnemonic(static_cast<unsigned char>(key));
      break;
  }
}

}  // namespace

bool handleMenuKeyMessage(const MSG& msg) {
  if (msg.message < kFirstKeyMessage || msg.message > kLastKeyMessage) return false;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: onKeyDown(static_cast<UINT>(msg.wParam)); break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Alt or F10 pressed and released inside the menu closes it; the
      // release is eaten here so it cannot open the menu again.
      if (tracking().menuKeyDown != 0 && msg.wParam == tracking().menuKeyDown) tracking().done = true;
      break;
    default: break;  // characters: the key-down already did the work
  }
  return true;
}

bool handleMenuBarKey(Window& window, unsigned char character) {
  Window* top = topLevelOf(window);
  Menu* bar = top ? findMenu(top->menu) : nullptr;
  if (bar == nullptr || bar->items.empty() || isMenuOpen()) return false;
  const HWND owner = top->handle;
  if (character == 0) {
    if (!beginTracking(owner, 0)) return false;
    runTrackingLoop(OpenPopup::No, HighlightFirst::No);
    return true;
  }
  const int index = findMnemonic(*bar, character, -1);
  if (index < 0) return false;
  if (bar->items[index].subMenu == nullptr) {
    if (isItemEnabled(bar->items[index])) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(bar->items[index].id, 0), 0);
    return true;
  }
  if (!beginTracking(owner, index)) return false;
  runTrackingLoop(OpenPopup::Yes, HighlightFirst::Yes);
  return true;
}

}  // namespace layer
