// Sent messages. Inside the process a send is a plain call of the window
// procedure, as on one thread of the original; to a window of another
// process it goes through the desktop, which blocks until the reply while it
// keeps serving what others send to us.
#include "desktop/desktop.h"
#include "user/window_manager.h"

namespace layer {
namespace {

int depth = 0;
int incomingSends = 0;

constexpr UINT kFirstRegisteredMessage = 0xC000;

}  // namespace

int dispatchDepth() { return depth; }

LRESULT sendToWindow(Window& window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The layer keeps every control's font too, so painting code that only has
  // the window (menus, message boxes) can find it.
  if (msg == WM_SETFONT) window.font = reinterpret_cast<HFONT>(wParam);
  WNDPROC proc = window.proc;
  HWND hwnd = window.handle;
  if (proc == nullptr) return 0;
  // The window may be gone when the procedure returns: nothing below may
  // touch `window` after the call.
  ++depth;
  LRESULT result = proc(hwnd, msg, wParam, lParam);
  --depth;
  return result;
}

void beginIncomingSend() { ++incomingSends; }
void endIncomingSend() {
  if (incomingSends > 0) --incomingSends;
}

}  // namespace layer

using namespace layer;

LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (Window* window = findLocalWindow(hwnd)) return sendToWindow(*window, msg, wParam, lParam);
  if (hwnd == nullptr || desktop::isLocalHandle(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  desktop::RemoteOutcome outcome = desktop::RemoteOutcome::NoWindow;
  const LRESULT result = desktop::sendRemote(hwnd, msg, wParam, lParam, outcome);
  switch (outcome) {
    case desktop::RemoteOutcome::Delivered: return result;
    // Blocked as the system blocks a message it will not let through to another process.
    case desktop::RemoteOutcome::Refused: SetLastError(ERROR_ACCESS_DENIED); return 0;
    // A window that did not answer within the wait limit counts as gone,
    // which is what the automation client looks for.
    case desktop::RemoteOutcome::NoWindow:
    case desktop::RemoteOutcome::QueueFull:
    case desktop::RemoteOutcome::NoAnswer: break;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (proc == nullptr) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

BOOL WINAPI InSendMessage(void) { return incomingSends > 0 ? TRUE : FALSE; }

UINT WINAPI RegisterWindowMessageA(LPCSTR name) {
  if (name == nullptr || name[0] == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UINT id = desktop::registerMessageName(name);
  return id >= kFirstRegisteredMessage ? id : 0;
}
