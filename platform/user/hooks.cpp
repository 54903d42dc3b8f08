// WH_GETMESSAGE, the one hook kind the layer offers, always local to the
// calling thread. The chain runs, newest hook first, each time GetMessageA or
// PeekMessageA(PM_REMOVE) takes a posted or input message, WM_PAINT, WM_TIMER
// or WM_QUIT off the queue; sent messages never pass through it. A hook may
// change the MSG it is handed.
#include "user/window_manager.h"

namespace layer {
namespace {

struct Hook {
  HHOOK handle;
  HOOKPROC proc;
  bool removed;
};

// Newest first, the order the chain runs in.
std::vector<Hook>& hooks() {
  static std::vector<Hook> all;
  return all;
}

uintptr_t nextHookHandle = 1;
// The hook whose procedure runs now, so CallNextHookEx finds the next one
// even when a program passes no handle (the original ignores it).
HHOOK runningHook = nullptr;
int chainDepth = 0;

bool isKnownHook(HHOOK handle) {
  for (const Hook& hook : hooks()) {
    if (hook.handle == handle) return true;
  }
  return false;
}

LRESULT runHook(const Hook& hook, int code, WPARAM wParam, LPARAM lParam) {
  HOOKPROC proc = hook.proc;
  HHOOK saved = runningHook;
  runningHook = hook.handle;
  ++chainDepth;
  LRESULT result = proc(code, wParam, lParam);
  --chainDepth;
  runningHook = saved;
  return result;
}

// The first live hook after `handle` in the chain (null: the first one).
const Hook* nextHookAfter(HHOOK handle) {
  bool found = handle == nullptr;
  for (const Hook& hook : hooks()) {
    if (found && !hook.removed) return &hook;
    if (hook.handle == handle) found = true;
  }
  return nullptr;
}

}  // namespace

void callGetMessageHooks(UINT removeFlag, MSG& msg) {
  if (const Hook* first = nextHookAfter(nullptr)) {
    runHook(*first, HC_ACTION, removeFlag, reinterpret_cast<LPARAM>(&msg));
  }
  if (chainDepth == 0) std::erase_if(hooks(), [](const Hook& h) { return h.removed; });
}

}  // namespace layer

using namespace layer;

HHOOK WINAPI SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (idHook != WH_GETMESSAGE || proc == nullptr || (threadId != 0 && threadId != GetCurrentThreadId())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HHOOK handle = reinterpret_cast<HHOOK>(nextHookHandle++);
  hooks().insert(hooks().begin(), Hook{handle, proc, false});
  return handle;
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK handle) {
  for (Hook& hook : hooks()) {
    if (hook.handle == handle && !hook.removed) {
      // Marked, not erased: the chain may be running right now.
      hook.removed = true;
      return TRUE;
    }
  }
  return FALSE;
}

LRESULT WINAPI CallNextHookEx(HHOOK handle, int code, WPARAM wParam, LPARAM lParam) {
  HHOOK from = isKnownHook(handle) ? handle : runningHook;
  if (from == nullptr) return 0;
  const Hook* next = nextHookAfter(from);
  return next ? runHook(*next, code, wParam, lParam) : 0;
}
