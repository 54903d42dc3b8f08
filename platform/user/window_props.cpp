// What a window holds: the window longs (styles, id, procedure, user data and
// the class's extra bytes) and its text, which always travels through
// WM_GETTEXT / WM_SETTEXT so that controls can keep their own.
#include <cstring>

#include "desktop/desktop.h"
#include "user/window_manager.h"

namespace layer {
namespace {

bool extraBytesFit(const Window& window, int index, size_t size) {
  return index >= 0 && static_cast<size_t>(index) + size <= window.extraBytes.size();
}

LONG_PTR readLong(const Window& window, int index, size_t size) {
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window.proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window.instance);
    case GWLP_HWNDPARENT: {
      const Window* up = window.parent ? window.parent : window.owner;
      return up ? reinterpret_cast<LONG_PTR>(up->handle) : 0;
    }
    case GWLP_ID: return static_cast<LONG_PTR>(window.id);
    case GWL_STYLE: return static_cast<LONG>(window.style);
    case GWL_EXSTYLE: return static_cast<LONG>(window.exStyle);
    case GWLP_USERDATA: return window.userData;
    default: break;
  }
  if (!extraBytesFit(window, index, size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (size == sizeof(LONG)) {
    LONG value;
    std::memcpy(&value, window.extraBytes.data() + index, sizeof value);
    return value;
  }
  LONG_PTR value;
  std::memcpy(&value, window.extraBytes.data() + index, sizeof value);
  return value;
}

// Returns the previous value; `ok` is false for an index the window lacks.
LONG_PTR writeLong(Window& window, int index, LONG_PTR value, size_t size, bool& ok) {
  ok = true;
  LONG_PTR previous = readLong(window, index, size);
  switch (index) {
    case GWLP_WNDPROC: window.proc = reinterpret_cast<WNDPROC>(value); return previous;
    case GWLP_HINSTANCE: window.instance = reinterpret_cast<HINSTANCE>(value); return previous;
    case GWLP_ID: window.id = static_cast<UINT_PTR>(value); return previous;
    case GWL_STYLE: window.style = static_cast<DWORD>(value); return previous;
    case GWL_EXSTYLE: window.exStyle = static_cast<DWORD>(value); return previous;
    case GWLP_USERDATA: window.userData = value; return previous;
    case GWLP_HWNDPARENT: ok = false; return 0;  // re-owning is not supported
    default: break;
  }
  if (!extraBytesFit(window, index, size)) {
    ok = false;
    return 0;
  }
  if (size == sizeof(LONG)) {
    LONG narrow = static_cast<LONG>(value);
    std::memcpy(window.extraBytes.data() + index, &narrow, sizeof narrow);
  } else {
    std::memcpy(window.extraBytes.data() + index, &value, sizeof value);
  }
  return previous;
}

LONG_PTR getLong(HWND hwnd, int index, size_t size) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return readLong(*window, index, size);
}

LONG_PTR setLong(HWND hwnd, int index, LONG_PTR value, size_t size) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  bool ok = false;
  LONG_PTR previous = writeLong(*window, index, value, size, ok);
  if (!ok) SetLastError(ERROR_INVALID_PARAMETER);
  return previous;
}

}  // namespace
}  // namespace layer

using namespace layer;

LONG WINAPI GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(getLong(hwnd, index, sizeof(LONG))); }

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(setLong(hwnd, index, value, sizeof(LONG)));
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) { return getLong(hwnd, index, sizeof(LONG_PTR)); }

LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  return setLong(hwnd, index, value, sizeof(LONG_PTR));
}

int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int WINAPI GetWindowTextLengthA(HWND hwnd) { return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (findLocalWindow(hwnd) == nullptr && desktop::isLocalHandle(hwnd)) return FALSE;
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr || window->parent == nullptr) return 0;
  return static_cast<int>(window->id);
}

BOOL WINAPI IsWindow(HWND hwnd) {
  if (hwnd == nullptr) return FALSE;
  if (findLocalWindow(hwnd)) return TRUE;
  if (desktop::isLocalHandle(hwnd)) return FALSE;
  return desktop::ownerProcess(hwnd) != 0;
}
