// Sent messages. Inside the process a send is a plain call of the window
// procedure, as on one thread of the original; to a window of another
// process it goes through the desktop, which blocks until the reply while it
// keeps serving what others send to us. Unlike Win32, where SendMessage
// waits for ever, a send across processes gives up after the layer's send
// limit (5 s unless DLG_SEND_TIMEOUT_MS says otherwise) with ERROR_TIMEOUT:
// a program must go on when its partner is stopped (Ctrl+Z, a debugger) or
// stops taking messages, or it could not even be closed.
#include <algorithm>
#include <climits>

#include "desktop/desktop.h"
#include "user/window_manager.h"

namespace layer {
namespace {

int depth = 0;
int incomingSends = 0;

constexpr UINT kFirstRegisteredMessage = 0xC000;

// What a send to another process returns, with the error it leaves.
LRESULT finishRemoteSend(desktop::RemoteOutcome outcome, LRESULT result) {
  switch (outcome) {
    case desktop::RemoteOutcome::Delivered: return result;
    // Blocked as the system blocks a message it will not let through to another process.
    case desktop::RemoteOutcome::Refused: SetLastError(ERROR_ACCESS_DENIED); return 0;
    // The receiver lives but did not answer within the limit.
    case desktop::RemoteOutcome::NoAnswer: SetLastError(ERROR_TIMEOUT); return 0;
    case desktop::RemoteOutcome::NoWindow:
    case desktop::RemoteOutcome::QueueFull: break;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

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
  return finishRemoteSend(outcome, result);
}

LRESULT WINAPI SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                                   PDWORD_PTR result) {
  if (result != nullptr) *result = 0;
  // A window of this thread is called directly, and the limit does not apply.
  if (Window* window = findLocalWindow(hwnd)) {
    const LRESULT answer = sendToWindow(*window, msg, wParam, lParam);
    if (result != nullptr) *result = static_cast<DWORD_PTR>(answer);
    return TRUE;
  }
  if (hwnd == nullptr || desktop::isLocalHandle(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The desktop keeps serving what others send while it waits, as
  // SMTO_NORMAL does; SMTO_BLOCK would risk the deadlocks Win32 warns of,
  // so it is served the same way.
  // At least a millisecond: a limit of 0 would not leave time to connect.
  const int limit = timeoutMs > static_cast<UINT>(INT_MAX) ? INT_MAX : std::max(1, static_cast<int>(timeoutMs));
  const auto ifNotAnswering =
      (flags & SMTO_ABORTIFHUNG) != 0 ? desktop::NotAnswering::GiveUpAtOnce : desktop::NotAnswering::Wait;
  desktop::RemoteOutcome outcome = desktop::RemoteOutcome::NoWindow;
  const LRESULT answer = desktop::sendRemoteWithin(hwnd, msg, wParam, lParam, limit, ifNotAnswering, outcome);
  if (outcome != desktop::RemoteOutcome::Delivered) {
    finishRemoteSend(outcome, 0);
    return 0;
  }
  if (result != nullptr) *result = static_cast<DWORD_PTR>(answer);
  return TRUE;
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
