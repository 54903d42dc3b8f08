// How windows relate: parents, owners, siblings in z order, enumeration, the
// desktop-wide FindWindowA and EnumWindows (through the window directory, so
// other processes' windows are found too, in the desktop's stacking order),
// and the enabled state.
#include <unistd.h>

#include <algorithm>

#include "desktop/desktop.h"
#include "user/window_manager.h"
#include "user/access_hub.h"

namespace layer {
namespace {

// The siblings of a window in z order (the first is on top).
const std::vector<Window*>& siblingsOf(const Window& window) {
  return window.parent ? window.parent->children : topLevelWindows();
}

HWND handleOf(const Window* window) { return window ? window->handle : nullptr; }

HWND siblingAt(const Window& window, UINT command) {
  const std::vector<Window*>& siblings = siblingsOf(window);
  if (siblings.empty()) return nullptr;
  if (command == GW_HWNDFIRST) return siblings.front()->handle;
  if (command == GW_HWNDLAST) return siblings.back()->handle;
  auto it = std::find(siblings.begin(), siblings.end(), &window);
  if (it == siblings.end()) return nullptr;
  if (command == GW_HWNDNEXT) return it + 1 == siblings.end() ? nullptr : (*(it + 1))->handle;
  return it == siblings.begin() ? nullptr : (*(it - 1))->handle;
}

// Every descendant, depth-first in z order, as handles: callbacks may
// destroy windows while the walk goes on.
void collectDescendants(const Window& window, std::vector<HWND>& out) {
  for (const Window* child : window.children) {
    out.push_back(child->handle);
    collectDescendants(*child, out);
  }
}

const char* classNameFilter(LPCSTR className) {
  if (className == nullptr || !IS_INTRESOURCE(className)) return className;
  // An atom: only classes of this process have one.
  const WindowClass* windowClass = findWindowClass(className);
  return windowClass ? windowClass->name.c_str() : "";
}

}  // namespace
}  // namespace layer

using namespace layer;

HWND WINAPI GetParent(HWND hwnd) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return nullptr;
  if (window->parent) return window->parent->handle;
  return (window->style & WS_POPUP) ? handleOf(window->owner) : nullptr;
}

HWND WINAPI GetWindow(HWND hwnd, UINT command) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return nullptr;
  switch (command) {
    case GW_CHILD: return window->children.empty() ? nullptr : window->children.front()->handle;
    case GW_OWNER: return handleOf(window->owner);
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: return siblingAt(*window, command);
    default: return nullptr;
  }
}

BOOL WINAPI IsChild(HWND parentHandle, HWND hwnd) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr || parentHandle == nullptr) return FALSE;
  for (Window* up = window->parent; up != nullptr; up = up->parent) {
    if (up->handle == parentHandle) return TRUE;
  }
  return FALSE;
}

BOOL WINAPI EnumChildWindows(HWND parentHandle, WNDENUMPROC callback, LPARAM lParam) {
  if (callback == nullptr) return FALSE;
  if (parentHandle == nullptr) return EnumWindows(callback, lParam);
  Window* parent = findLocalWindow(parentHandle);
  if (parent == nullptr) return FALSE;
  std::vector<HWND> handles;
  collectDescendants(*parent, handles);
  for (HWND hwnd : handles) {
    if (findLocalWindow(hwnd) == nullptr) continue;
    if (!callback(hwnd, lParam)) break;
  }
  return TRUE;
}

// Both walk the desktop's stacking order, top-most first.
BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM lParam) {
  if (callback == nullptr) return FALSE;
  for (HWND hwnd : desktop::listTopLevelHandles()) {
    if (!callback(hwnd, lParam)) return FALSE;
  }
  return TRUE;
}

HWND WINAPI FindWindowA(LPCSTR className, LPCSTR caption) {
  const char* wantedClass = classNameFilter(className);
  // Each name is folded once for the whole walk, not once per window.
  const FoldedText classFolded(wantedClass ? wantedClass : "");
  const FoldedText captionFolded(caption ? caption : "");
  desktop::TopLevelEntry found;
  const bool matched = desktop::findTopMostTopLevel(
      [&](const desktop::TopLevelView& view) {
        return (!wantedClass || classFolded.equals(view.className)) && (!caption || captionFolded.equals(view.caption));
      },
      found);
  return matched ? found.handle : nullptr;
}

DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  pid_t pid = findLocalWindow(hwnd) ? getpid() : desktop::ownerProcess(hwnd);
  if (processId) *processId = static_cast<DWORD>(pid);
  // Every process of the desktop runs its windows on its main thread, whose
  // id is the process id.
  return static_cast<DWORD>(pid);
}

HWND WINAPI GetDesktopWindow(void) {
  static HWND desktopHandle = desktop::allocateHandle();
  return desktopHandle;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  Window* window = findLocalWindow(hwnd);
  return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return FALSE;
  bool wasDisabled = (window->style & WS_DISABLED) != 0;
  if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
  if (enable) {
    window->style &= ~WS_DISABLED;
  } else {
    window->style |= WS_DISABLED;
    // A disabled window keeps neither the focus nor the mouse.
    Window* focus = focusWindow();
    if (focus && (focus == window || IsChild(hwnd, focus->handle))) SetFocus(nullptr);
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  if (findLocalWindow(hwnd) == nullptr) return wasDisabled ? TRUE : FALSE;
  sendToWindow(*window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  if (findLocalWindow(hwnd)) invalidateWindow(*window, nullptr, true);
  reportAccess(access::Change::EnabledChanged, hwnd);
  return wasDisabled ? TRUE : FALSE;
}
