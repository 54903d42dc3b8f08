// Keyboard focus, mouse capture and the active top-level window. Focus moves
// only to an enabled window that carries WS_VISIBLE itself (a dialog gives
// focus to a control while the dialog is still hidden, so the ancestors'
// visibility does not count); WM_KILLFOCUS goes out before WM_SETFOCUS.
#include "user/window_manager.h"
#include "user/access_hub.h"

namespace layer {
namespace {

HWND focusHandle = nullptr;
HWND captureHandle = nullptr;
HWND activeHandle = nullptr;
void (*focusWatcher)(HWND) = nullptr;

bool mayTakeFocus(const Window& window) {
  if (!(window.style & WS_VISIBLE) && window.parent != nullptr) return false;
  for (const Window* w = &window; w->parent != nullptr; w = w->parent) {
    if (w->style & WS_DISABLED) return false;
  }
  return true;
}

void moveFocus(HWND to) {
  HWND from = focusHandle;
  if (from == to) return;
  focusHandle = to;
  if (Window* old = findLocalWindow(from)) sendToWindow(*old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(to), 0);
  // The losing side may have moved the focus on; then that choice stands.
  if (focusHandle != to) return;
  // A dialog learns here, not when it is deactivated, which control has the
  // focus: a message box takes the focus while it is still hidden, so by the
  // time the dialog hears it is inactive the focus has already left it.
  if (focusWatcher != nullptr) focusWatcher(to);
  reportAccess(access::Change::FocusMoved, to);
  if (Window* now = findLocalWindow(to)) sendToWindow(*now, WM_SETFOCUS, reinterpret_cast<WPARAM>(from), 0);
}

}  // namespace

void setFocusWatcher(void (*watcher)(HWND focused)) { focusWatcher = watcher; }

Window* focusWindow() { return findLocalWindow(focusHandle); }
Window* activeWindow() { return findLocalWindow(activeHandle); }

void activateWindow(Window* window) {
  HWND to = window ? window->handle : nullptr;
  HWND from = activeHandle;
  // Activating a window puts it on top of the desktop, also when it is this
  // process's active window already: another program's window may have
  // come above it since.
  if (from == to) {
    if (window != nullptr) raiseOnDesktop(*window);
    return;
  }
  activeHandle = to;
  if (Window* old = findLocalWindow(from)) {
    sendToWindow(*old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(to));
  }
  if (activeHandle != to) return;
  if (from != nullptr) reportAccess(access::Change::Deactivated, from);
  if (to != nullptr) reportAccess(access::Change::Activated, to);
  if (Window* now = findLocalWindow(to)) {
    raiseOnDesktop(*now);
    if (now->style & WS_VISIBLE) focusSurfaceOf(*now);
    sendToWindow(*now, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(from));
  }
}

void activateOwnerOf(Window& window) {
  if (activeHandle != window.handle) return;
  Window* owner = window.owner;
  while (owner && (!(owner->style & WS_VISIBLE) || owner->destroying)) owner = owner->owner;
  activateWindow(owner);
  if (activeHandle == window.handle) activeHandle = nullptr;
}

void deliverDeactivated(HWND topLevel) {
  if (activeHandle != topLevel || findLocalWindow(topLevel) == nullptr) return;
  // WA_INACTIVE first, while the control still has the focus, so a dialog
  // notes which one to give it back to when it is activated again.
  activateWindow(nullptr);
  if (activeHandle != nullptr) return;
  // No control of an inactive window keeps the focus: its caret stops and
  // its focus rectangle goes, as on a desktop with one focus for everyone.
  Window* focus = focusWindow();
  if (focus != nullptr && topLevelOf(*focus)->handle == topLevel) moveFocus(nullptr);
}

void forgetFocusAndCapture(Window& dying) {
  if (focusHandle == dying.handle) focusHandle = nullptr;
  if (captureHandle == dying.handle) captureHandle = nullptr;
  if (activeHandle == dying.handle) activeHandle = nullptr;
}

}  // namespace layer

using namespace layer;

HWND WINAPI SetFocus(HWND hwnd) {
  HWND previous = focusHandle;
  if (hwnd == nullptr) {
    moveFocus(nullptr);
    return previous;
  }
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr || !mayTakeFocus(*window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  Window* top = topLevelOf(*window);
  // A hidden window (a dialog during WM_INITDIALOG) becomes active when shown.
  bool popup = roleOf(*top) == WindowRole::Tooltip || roleOf(*top) == WindowRole::Menu;
  if (activeHandle != top->handle && !popup && (top->style & WS_VISIBLE)) activateWindow(top);
  moveFocus(hwnd);
  return previous;
}

HWND WINAPI GetFocus(void) { return findLocalWindow(focusHandle) ? focusHandle : nullptr; }

HWND WINAPI GetActiveWindow(void) { return findLocalWindow(activeHandle) ? activeHandle : nullptr; }

HWND WINAPI SetActiveWindow(HWND hwnd) {
  HWND previous = GetActiveWindow();
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return nullptr;
  activateWindow(topLevelOf(*window));
  return previous;
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return FALSE;
  activateWindow(topLevelOf(*window));
  return TRUE;
}

HWND WINAPI SetCapture(HWND hwnd) {
  HWND previous = captureHandle;
  if (findLocalWindow(hwnd) == nullptr || previous == hwnd) return previous;
  captureHandle = hwnd;
  if (Window* old = findLocalWindow(previous)) {
    sendToWindow(*old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  }
  return findLocalWindow(previous) ? previous : nullptr;
}

BOOL WINAPI ReleaseCapture(void) {
  HWND previous = captureHandle;
  captureHandle = nullptr;
  if (Window* old = findLocalWindow(previous)) sendToWindow(*old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND WINAPI GetCapture(void) { return findLocalWindow(captureHandle) ? captureHandle : nullptr; }
