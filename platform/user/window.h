// The window manager's model: what a window is inside the layer, and the few
// internal calls that other parts of the layer (controls, dialogs, menus, the
// displays and the desktop) make on it. Everything a program does goes through
// the Win32 functions of <windows.h>; this header is only for the layer.
//
// Geometry: a child window's `rect` is in its parent's client coordinates; a
// top-level window's `rect` is in screen coordinates and is exactly the area
// the layer renders (the window manager of the display draws any caption and
// frame around it). A top-level window's non-client area is only its menu
// bar: the client area starts `menuBarHeight` pixels below the top. Children
// have no non-client area; controls draw their own borders.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/class_names.h"
#include "gdi/damage.h"
#include "gdi/geometry.h"
#include "gdi/surface.h"
#include "display/display.h"

namespace layer {

struct WindowClass {
  std::string name;  // as registered; lookups ignore case
  UINT style = 0;    // CS_* (CS_DBLCLKS 0x0008 asks for double-click messages)
  WNDPROC proc = nullptr;
  int classExtra = 0;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;  // a brush handle or COLOR_* + 1
  bool systemClass = false;     // "Button", "Edit", "Static", "#32770", ...
  // Its WM_PAINT covers every pixel of the client area, so a parent's
  // background under it is painted over before it ever shows.
  bool paintsEveryPixel = false;
};

constexpr UINT kClassStyleDoubleClicks = 0x0008;  // CS_DBLCLKS

// What only a top-level window has: its pixels and its place on the display.
struct TopLevelState {
  Surface surface;                             // menu bar + client area, what the display shows
  DamageList damage;                           // surface areas changed since the last present
  SurfaceId surfaceId = 0;                     // the display's name for it; 0 before it has one
  WindowRole role = WindowRole::Normal;        // what the display was told it is
  bool mapped = false;                         // what the display was last told: shown or hidden
  Placement placement = Placement::ByProgram;  // who chose where the window stands
};

// What the class that made a window keeps beside it: a control's state, a
// dialog's record, a popup's layout (see attachWindowState below).
class WindowPrivate {
 public:
  virtual ~WindowPrivate() = default;
};

struct Window {
  HWND handle = nullptr;
  const WindowClass* windowClass = nullptr;
  WNDPROC proc = nullptr;         // may differ from the class's after subclassing
  Window* parent = nullptr;       // WS_CHILD windows only
  Window* owner = nullptr;        // top-level windows only
  std::vector<Window*> children;  // creation order: z order and template order
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT_PTR id = 0;   // a child's control id (the hMenu argument of CreateWindowEx)
  std::string text;  // Windows-1252
  HINSTANCE instance = nullptr;
  Rect rect{0, 0, 0, 0};
  HMENU menu = nullptr;                         // top-level only
  int menuBarHeight = 0;                        // top-level only
  HFONT font = nullptr;                         // what WM_SETFONT gave a control (kept by the layer too)
  std::vector<BYTE> extraBytes;                 // cbWndExtra
  LONG_PTR userData = 0;                        // GWLP_USERDATA
  std::unique_ptr<WindowPrivate> privateState;  // destroyed right after WM_NCDESTROY
  Rect invalid{0, 0, 0, 0};                     // update region (bounding box), client coords
  // Children from this index on have nothing to repaint, nor anything below
  // them, so the search for the next WM_PAINT passes them by (painting.cpp).
  size_t cleanChildrenFrom = 0;
  bool erasePending = false;
  bool destroying = false;
  std::unique_ptr<TopLevelState> top;  // null for children
};

// The local window behind a handle, or null for a foreign, unknown or dead one.
Window* findLocalWindow(HWND hwnd);

// ---- A window's private state: one per window, of the type its class
// chose, owned by the window and destroyed with it, right after
// WM_NCDESTROY. Controls attach theirs at WM_NCCREATE, the dialog manager
// its record as it makes a dialog, the tooltip and the menu popup theirs as
// their windows are made.

template <typename State>
class WindowPrivateOf final : public WindowPrivate {
 public:
  State state;
};

// A new State in place of whatever the window kept before; null when the
// handle is not a live local window.
template <typename State>
State* attachWindowState(HWND hwnd) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return nullptr;
  auto held = std::make_unique<WindowPrivateOf<State>>();
  State* state = &held->state;
  window->privateState = std::move(held);
  return state;
}

// The window's State; null before it was attached, once the window is
// destroyed, for a handle that is gone, and when the window keeps a state
// of another type. Anything that may destroy the window ends the pointer's
// life: look it up again afterwards.
template <typename State>
State* windowStateOf(HWND hwnd) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return nullptr;
  // The type is final, so comparing it whole answers what a dynamic_cast
  // would, without the search through the hierarchy: controls ask this
  // several times for every message they paint or handle.
  WindowPrivate* held = window->privateState.get();
  if (held == nullptr || typeid(*held) != typeid(WindowPrivateOf<State>)) return nullptr;
  return &static_cast<WindowPrivateOf<State>*>(held)->state;
}

// Registers a built-in class (the controls call this from their
// registration functions; RegisterClassA is for programs).
void registerSystemClass(const WindowClass& windowClass);

// Client area of `window` in its own client coordinates (0, 0, w, h).
Rect clientRectOf(const Window& window);

// Where the client area's (0, 0) lies on its top-level window's surface.
Point clientOriginOnSurface(const Window& window);

// The top-level window that holds `window` (itself when top-level).
Window* topLevelOf(Window& window);

// The dots per inch every size is scaled by (from the display; 96 by default).
int currentDpi();

// What the display reports about a top-level window, once the window
// manager's sink (display_link.cpp) has found the window; tests deliver
// input through these too. Input types are the seam's (display.h), points
// in the window's surface coordinates: the window manager hit-tests, applies
// capture, focus and the enabled state, and posts the WM_ messages to the
// right window.
void deliverPointerEvent(HWND topLevel, const PointerEvent& event);
void deliverKeyEvent(HWND topLevel, const KeyEvent& event);

// The window was closed from its frame (posts WM_CLOSE), moved, or needs
// showing again.
void deliverCloseRequest(HWND topLevel);
void deliverMoved(HWND topLevel, Point screenPosition);
void deliverExposed(HWND topLevel, Rect surfaceArea);
// The keyboard went to another program's window: the top-level window, when
// it is the active one, is deactivated and its control loses the focus, as
// when the user switches applications.
void deliverDeactivated(HWND topLevel);

// Fonts as GDI handles: the dialog manager makes one for its template font and
// sends it to each control with WM_SETFONT; controls paint with fontOf().
class Font;
HFONT fontHandleFor(const Font& font);
const Font& fontOf(HFONT font);  // the dialog default font when null or unknown

// ---- Added by the window manager for the rest of the layer.

class Canvas;

// What kind of top-level window this is, for the display: "#32768" (menu
// popups) is a Menu, "tooltips_class32" a Tooltip, an owned "#32770" a
// ModalDialog, another owned window a Dialog, an unowned "#32770" that
// opens while the process has another top-level window (an About box) a
// Dialog too, the rest Normal. Menus and tooltips are never activated when
// shown.
WindowRole roleOf(const Window& window);

// Tells `watcher` of each window that takes the focus, before it hears
// WM_SETFOCUS; the dialog manager keeps that way the control a dialog gives
// the focus back to. One watcher; null for none.
void setFocusWatcher(void (*watcher)(HWND focused));

// True when the window and every ancestor up to its top-level are enabled.
bool isEnabledChain(const Window& window);
// True when the window and every ancestor carry WS_VISIBLE.
bool isVisibleChain(const Window& window);

// Marks part of a window's client area (null: all of it) for repainting; the
// children it overlaps are marked too. WM_PAINT follows when the queue is idle.
void invalidateWindow(Window& window, const Rect* clientArea, bool erase);

// A canvas over a window's client area (origin at its client (0, 0)), clipped
// to the part that is visible through its ancestors and to `clientClip`.
// Drawing through it adds to the top-level window's damage.
Canvas canvasForWindow(Window& window, Rect clientClip);
void addDamage(Window& window, Rect clientArea);
// Paints a top-level window's menu bar again now (SetMenu, DrawMenuBar).
void redrawMenuBar(Window& window);

// Saves a window's pixels as PNG: a top-level window's surface, or a child's
// own area of it (the same pixels on every display).
bool saveWindowPng(HWND hwnd, const std::string& path);

// The bit of GetKeyState's answer that says the key is down.
inline constexpr SHORT kKeyDownBit = static_cast<SHORT>(0x8000);

// Where the pointer was last seen (screen coordinates): the last pointer
// event delivered, or SetCursorPos.
Point lastPointerPosition();

// The built-in classes. Each control's file defines its function
// (button.cpp, edit.cpp, static.cpp), and the dialog manager registers
// "#32770" (dialog_proc.cpp); the window manager calls them once, before the
// first class lookup.
void registerDialogClass();
void registerButtonClass();
void registerEditClass();
void registerStaticClass();

// The menu bar of a top-level window, drawn and driven by the menus code
// (menu_bar.cpp, menu_keyboard.cpp).
// paintMenuBar draws the window.menuBarHeight rows at the top of the surface
// (the canvas covers exactly those rows). handleMenuBarPointer gets pointer
// events that fall in the bar (surface coordinates) and returns true when it
// used them. handleMenuBarKey is called by DefWindowProcA for
// WM_SYSCOMMAND SC_KEYMENU: `character` is 0 for Alt pressed and released
// alone or F10, else the Alt+letter's character; true when a menu opened.
void paintMenuBar(Window& window, Canvas& canvas);
bool handleMenuBarPointer(Window& window, const PointerEvent& event);
bool handleMenuBarKey(Window& window, unsigned char character);

}  // namespace layer
