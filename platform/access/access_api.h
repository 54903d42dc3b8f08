// What the window manager and the accessibility module say to each other.
// The module (libdlgaccess.so, built from this folder on ATK and its AT-SPI
// bridge) is opened at run time only when an assistive technology listens;
// the window manager (user/access_hub.cpp) hands it a table of the layer's
// own calls to read the window tree with, and reports what happens through
// the table the module hands back. Neither side links the other: this header
// is all they share, so it holds plain types and function pointers only.
#pragma once

#include <windows.h>

#include <poll.h>

namespace layer::access {

// Bumped whenever either table changes, so a module from another build is
// refused instead of being called through the wrong layout.
inline constexpr int kInterfaceVersion = 3;

// The name the module exports its entry point under.
inline constexpr const char* kEntryName = "dlgAccessStart";
// The module's file, looked for beside the program's own file.
inline constexpr const char* kModuleFile = "libdlgaccess.so";

// What happened to a window (or to the keyboard focus, the menus).
enum class Change {
  Created,         // a child window was made (a top-level one shows with Shown)
  Destroyed,       // the window is going; its handle is still valid during the call
  Shown,           // WS_VISIBLE set
  Hidden,          // WS_VISIBLE cleared
  FocusMoved,      // the window has the keyboard now (null: nobody has it)
  Activated,       // a top-level window became the active one
  Deactivated,     // it stopped being the active one
  TextChanged,     // the window's text (a caption, a label, an edit's contents)
  CaretMoved,      // an edit's caret or selection moved; detail: the caret offset
  CheckChanged,    // a button's check state; detail: BST_*
  PressedChanged,  // a push button is drawn pressed (detail 1) or released (0)
  EnabledChanged,  // WS_DISABLED set or cleared
  MenuHighlight,   // the menus highlight an item: window = the menu's owner,
                   // detail = (HMENU) the menu, or 0 when the menus close
  TooltipShown,    // a tooltip shows the text of its tool (window = the tool)
};

// What the display reports for a key, as the module's key listeners need it.
struct KeyReport {
  UINT virtualKey;
  bool down;
  bool shift, control, alt;
  const char* text;  // the Windows-1252 characters it produced ("" for none)
  DWORD time;
  unsigned hardwareCode;  // the display's code of the key (X keycode), 0: none
  unsigned symbol;        // its X keysym, 0: none
};

// What the module reads the window tree with: the layer's own Win32 calls,
// plus the few facts only the layer knows.
struct Host {
  int version;
  HWND(WINAPI* getWindow)(HWND, UINT);
  HWND(WINAPI* getParent)(HWND);
  BOOL(WINAPI* isWindow)(HWND);
  int(WINAPI* getWindowTextA)(HWND, LPSTR, int);
  int(WINAPI* getClassNameA)(HWND, LPSTR, int);
  LONG(WINAPI* getWindowLongA)(HWND, int);
  BOOL(WINAPI* getWindowRect)(HWND, LPRECT);
  BOOL(WINAPI* isWindowVisible)(HWND);
  BOOL(WINAPI* isWindowEnabled)(HWND);
  HWND(WINAPI* getFocus)(void);
  HWND(WINAPI* setFocus)(HWND);
  HWND(WINAPI* getActiveWindow)(void);
  int(WINAPI* getDlgCtrlID)(HWND);
  LRESULT(WINAPI* sendMessageA)(HWND, UINT, WPARAM, LPARAM);
  BOOL(WINAPI* postMessageA)(HWND, UINT, WPARAM, LPARAM);
  HMENU(WINAPI* getMenu)(HWND);
  HMENU(WINAPI* getSubMenu)(HMENU, int);
  int(WINAPI* getMenuItemCount)(HMENU);
  UINT(WINAPI* getMenuItemID)(HMENU, int);
  int(WINAPI* getMenuStringA)(HMENU, UINT, LPSTR, int, UINT);
  DWORD(WINAPI* getModuleFileNameA)(HMODULE, LPSTR, DWORD);
  int(WINAPI* getSystemMetrics)(int);
  BOOL(WINAPI* getMenuItemRect)(HWND, HMENU, UINT, LPRECT);

  // The top-level windows a person sees as windows (no menus, no tooltips),
  // oldest first; returns how many there are, filling at most `capacity`.
  int (*listWindows)(HWND* out, int capacity);
  // A dialog made by MessageBoxA.
  bool (*isMessageBox)(HWND);
  // Whether a check box's or radio button's text fits beside its box.
  bool (*captionFits)(HWND);
  // A menu item's MF_GRAYED / MF_CHECKED / MF_POPUP bits, and whether the
  // menus highlight it now.
  UINT (*menuItemFlags)(HMENU, int position);
  int (*highlightedItem)(HMENU);
  // The text a tooltip shows for a tool, copied into `out` (empty when the
  // tool has none); returns its length.
  int (*tooltipTextOf)(HWND tool, char* out, int capacity);
  // Starts the work a module's action asks for after the current callback
  // returns: the call runs from the message loop, never inside the bridge.
  void (*later)(void (*work)(void* data), void* data);
};

// What the module gives back. Every function is called on the one thread.
struct Module {
  void (*report)(Change change, HWND window, LPARAM detail);
  // True when an assistive technology consumed the key.
  bool (*offerKey)(const KeyReport& key);
  // The event loop's hooks (base/event_loop.h): add descriptors before poll,
  // run what became ready after it.
  void (*preparePoll)(pollfd* fds, int capacity, int* count, int* timeoutMs);
  bool (*dispatchPoll)(const pollfd* fds, int count);
};

// The module's entry point: brings the bridge up and returns its table, or
// null when it could not (no accessibility bus after all).
using StartFunction = const Module* (*)(const Host* host);

}  // namespace layer::access
