// Menus inside the layer: the menu objects behind HMENU, the bar of a
// top-level window, its drop-down popups and the tracking loop that runs
// while a menu is open.
//
// Where to start reading: menu_model.cpp holds the menus themselves (what
// LoadMenuA builds and the Get/Enable calls read); menu_bar.cpp lays out and
// paints the bar and attaches it (SetMenu); menu_popup.cpp is the popup
// window class "#32768"; menu_tracking.cpp runs the loop and handles the
// mouse; menu_keyboard.cpp the keys.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "gdi/geometry.h"

namespace layer {

class Font;
struct Window;

// ---- Model (menu_model.cpp)

struct MenuItem {
  UINT flags = 0;           // MF_* as in the template, without MF_END
  UINT id = 0;              // the command id; 0 for popups and separators
  std::string text;         // Windows-1252, '&' marks the mnemonic, "\t" the accelerator
  HMENU subMenu = nullptr;  // MF_POPUP items only
};

struct Menu {
  HMENU handle = nullptr;
  std::vector<MenuItem> items;
};

// The menu behind a handle, or null for an unknown or destroyed one.
Menu* findMenu(HMENU handle);

bool isSeparator(const MenuItem& item);
bool isItemEnabled(const MenuItem& item);
// The mnemonic character (upper case) of an item's text, or 0.
unsigned char mnemonicOf(std::string_view text);
// The key an item answers to: its mnemonic, or the first letter of a text
// that marks none.
unsigned char keyOfItem(const MenuItem& item);
// The index of the first item after `after` (wrapping) whose key is `key`,
// or -1.
int findMnemonic(const Menu& menu, unsigned char key, int after);

// A new menu without items (CreatePopupMenu).
HMENU createEmptyMenu();

// The font menus are drawn in.
const Font& menuFont();

// ---- Bar (menu_bar.cpp)

// The height of a menu bar at the current DPI.
int menuBarHeightPixels();
// Each bar item's rectangle in surface coordinates (the items of MF_HELP
// and after it stand at the right end).
std::vector<Rect> layoutMenuBar(const Window& window);
// The bar item under a point in surface coordinates, or -1.
int menuBarItemAt(const Window& window, Point surfacePoint);

// ---- Popup (menu_popup.cpp)

// The popup window of a top-level window, created hidden on first use and
// owned by it, so it goes when the window goes.
HWND popupWindowFor(HWND owner);
// Shows `menu` in the popup below `anchor` (the bar item, in screen
// coordinates), kept on the screen, with nothing highlighted.
void showPopupMenu(HWND popup, HMENU menu, Rect anchor);
void hidePopupMenu(HWND popup);
void setPopupHighlight(HWND popup, int index);
int popupHighlight(HWND popup);
// The item under a screen point, -1 when the point is in the popup but on
// no item, -2 when it is outside the popup.
inline constexpr int kOutsidePopup = -2;
int popupItemAt(HWND popup, Point screenPoint);
// Where item `index` of `menu` stands on the screen, while a popup shows that
// menu; false when none does.
bool popupItemRect(HMENU menu, int index, Rect& screen);
// The message that starts tracking when the popup window receives it: a
// press on the bar happens inside the display's event handling, and the
// loop must run from a dispatched message instead.
inline constexpr UINT kStartTrackingMessage = 0x03E1;
// A pointer event on the bar while the menu is open, posted to the popup
// window for the loop: wParam the mouse message it stands for, lParam the
// screen point (the popup may move before the loop reads it).
inline constexpr UINT kBarPointerMessage = 0x03E2;

// ---- Tracking (menu_tracking.cpp, menu_keyboard.cpp)

struct MenuTracking {
  bool active = false;
  bool done = false;
  HWND owner = nullptr;
  HMENU bar = nullptr;
  HWND popup = nullptr;
  int barIndex = -1;        // the selected bar item
  bool popupOpen = false;   // the selected item's popup is shown
  bool buttonHeld = false;  // the left button went down inside the menu
  UINT menuKeyDown = 0;     // Alt or F10 went down while the menu was open
  bool chosen = false;
  UINT chosenId = 0;
  Point lastPointer{-1, -1};
  WPARAM reportedWParam = 0;  // the last WM_MENUSELECT sent
  HMENU reportedMenu = nullptr;
};

MenuTracking& tracking();
// Whether a menu is open; a menu whose owner has gone is forgotten here.
bool isMenuOpen();

// Selects bar item `index`, opening its popup when `open` (with the first
// item highlighted when `highlightFirst`).
enum class OpenPopup { No, Yes };
enum class HighlightFirst { No, Yes };
void selectBarItem(int index, OpenPopup open, HighlightFirst highlight);
void closePopup();
void chooseItem(const MenuItem& item);
// Begins tracking on `owner` with `barIndex` selected (state only; the loop
// is started by runTrackingLoop).
bool beginTracking(HWND owner, int barIndex);
// Runs the loop until the menu closes, then posts the chosen command.
void runTrackingLoop(OpenPopup openFirst, HighlightFirst highlight);
// The keyboard half of the loop; true when the message was a key message.
bool handleMenuKeyMessage(const MSG& msg);

// ---- Shortcut menus (menu_context.cpp)

// Shows `menu` at the screen point `at` for `owner` and runs its loop until
// an item is chosen (its id is returned) or the menu is dismissed (0).
UINT trackShortcutMenu(HMENU menu, Point at, HWND owner);
// The shortcut menu that is open now, or null (for tests that look at it).
HMENU openShortcutMenu();

}  // namespace layer
