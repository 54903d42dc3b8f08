// The process's one message queue. What GetMessageA and PeekMessageA hand out,
// in this order: the FIFO of posted and input messages, the quit flag of
// PostQuitMessage, WM_PAINT for the first window with something to repaint,
// and the timers that are due. With nothing to hand out the queue presents
// the painted damage and sleeps in the event loop's poll() until a
// descriptor is ready or the next timer is due; it never spins.

#include <malloc.h>

#include <chrono>
#include <deque>

#include "base/event_loop.h"
#include "desktop/desktop.h"
#include "user/window_manager.h"
#include "user/access_hub.h"

namespace layer {
namespace {

// The most posted messages the queue holds, as the system's own default: a
// post past it fails rather than let a flood take memory without end.
constexpr size_t kMaxPostedMessages = 10000;
// How often GetMessageA looks for input and other processes' messages while
// the queue is not empty.
constexpr auto kLookAroundEvery = std::chrono::milliseconds(1);

struct QueueState {
  std::deque<MSG> fifo;
  bool quitPending = false;
  int quitCode = 0;
  LONG lastTime = 0;
  DWORD lastPos = 0;
};

QueueState& queue() {
  static QueueState state;
  return state;
}

// A message passes the filter (hwnd: null any, -1 thread messages only).
bool matches(const MSG& msg, HWND hwnd, UINT first, UINT last) {
  if (hwnd == reinterpret_cast<HWND>(-1)) {
    if (msg.hwnd != nullptr) return false;
  } else if (hwnd != nullptr && msg.hwnd != hwnd) {
    return false;
  }
  // WM_QUIT passes every range, as documented for PeekMessage.
  if ((first == 0 && last == 0) || msg.message == WM_QUIT) return true;
  return msg.message >= first && msg.message <= last;
}

bool rangeAccepts(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

DWORD packedPoint(Point p) { return static_cast<DWORD>(MAKELONG(static_cast<SHORT>(p.x), static_cast<SHORT>(p.y))); }

void stamp(MSG& msg) {
  msg.time = GetTickCount();
  Point p = lastPointerPosition();
  msg.pt = POINT{p.x, p.y};
}

// Looks for a message without waiting; the hooks see removed ones.
bool takeMessage(MSG& msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  QueueState& q = queue();
  bool remove = (flags & PM_REMOVE) != 0;
  for (auto it = q.fifo.begin(); it != q.fifo.end(); ++it) {
    assignKeyInput(*it);
    if (!matches(*it, hwnd, first, last)) continue;
    msg = *it;
    if (remove) q.fifo.erase(it);
    return true;
  }
  if (q.quitPending) {
    msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, 0, {0, 0}};
    stamp(msg);
    if (remove) q.quitPending = false;
    return true;
  }
  if (rangeAccepts(WM_PAINT, first, last)) {
    HWND paintFilter = hwnd == reinterpret_cast<HWND>(-1) ? nullptr : hwnd;
    if (hwnd != reinterpret_cast<HWND>(-1)) {
      if (Window* window = findWindowToPaint(paintFilter)) {
        msg = MSG{window->handle, WM_PAINT, 0, 0, 0, {0, 0}};
        stamp(msg);
        return true;
      }
    }
  }
  if (rangeAccepts(WM_TIMER, first, last) && takeDueTimer(hwnd, remove, msg)) {
    stamp(msg);
    return true;
  }
  return false;
}

bool fetch(MSG& msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  if (!takeMessage(msg, hwnd, first, last, flags)) return false;
  if (flags & PM_REMOVE) {
    applyKeyStateOf(msg);
    callGetMessageHooks(PM_REMOVE, msg);
  }
  queue().lastTime = static_cast<LONG>(msg.time);
  queue().lastPos = packedPoint(Point{msg.pt.x, msg.pt.y});
  return true;
}

// The first time the program sleeps, what its start freed (the icon's
// decoding, the font cache's reading, the window's first layout) is given
// back to the system; the allocator would otherwise keep those pages for
// the program's whole life. Done once: later frees are the program's own
// steady traffic, which the allocator reuses.
void returnStartMemoryOnce() {
  static bool returned = false;
  if (returned) return;
  returned = true;
  malloc_trim(0);
}

// Lets the world in: ready descriptors run their callbacks (input, other
// processes' messages). With `mayBlock` it sleeps until something happens
// or the next timer is due.
void pumpEvents(bool mayBlock) {
  presentAllDamage();
  // Work an assistive technology asked for may post messages: look again
  // before sleeping.
  if (runAccessWhenIdle()) mayBlock = false;
  if (mayBlock) returnStartMemoryOnce();
  waitForEvents(mayBlock ? millisecondsToNextTimer() : 0);
}

// True once a millisecond, and then it counts as the look.
bool dueToLookAround() {
  static auto lastLook = std::chrono::steady_clock::time_point{};
  const auto now = std::chrono::steady_clock::now();
  if (now - lastLook < kLookAroundEvery) return false;
  lastLook = now;
  return true;
}

bool validFilter(HWND hwnd) {
  return hwnd == nullptr || hwnd == reinterpret_cast<HWND>(-1) || findLocalWindow(hwnd) != nullptr;
}

}  // namespace

void postToQueue(const MSG& msg) { queue().fifo.push_back(msg); }

void postToQueueFront(const MSG& msg) { queue().fifo.push_front(msg); }

bool postIntoRoomSetAside(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd != nullptr && findLocalWindow(hwnd) == nullptr) return false;
  MSG message{hwnd, msg, wParam, lParam, 0, {0, 0}};
  stamp(message);
  postToQueue(message);
  return true;
}

size_t postedRoomLeft() {
  const size_t queued = queue().fifo.size();
  return queued < kMaxPostedMessages ? kMaxPostedMessages - queued : 0;
}

void postMouseMove(const MSG& msg) {
  // Only the newest position of an unbroken run of moves matters, as in the
  // original; a fast pointer must not flood the queue.
  std::deque<MSG>& fifo = queue().fifo;
  if (!fifo.empty() && fifo.back().message == WM_MOUSEMOVE && fifo.back().hwnd == msg.hwnd &&
      fifo.back().wParam == msg.wParam) {
    fifo.back() = msg;
    return;
  }
  fifo.push_back(msg);
}

}  // namespace layer

using namespace layer;

BOOL WINAPI PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == nullptr || findLocalWindow(hwnd) != nullptr) {
    // The room promised to other processes' posts on credit is taken.
    if (queue().fifo.size() + desktop::roomGivenToPeers() >= kMaxPostedMessages) {
      SetLastError(ERROR_NOT_ENOUGH_QUOTA);
      return FALSE;
    }
    MSG message{hwnd, msg, wParam, lParam, 0, {0, 0}};
    stamp(message);
    postToQueue(message);
    return TRUE;
  }
  if (desktop::isLocalHandle(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  desktop::RemoteOutcome outcome = desktop::RemoteOutcome::NoWindow;
  desktop::postRemote(hwnd, msg, wParam, lParam, outcome);
  switch (outcome) {
    case desktop::RemoteOutcome::Delivered: return TRUE;
    case desktop::RemoteOutcome::QueueFull: SetLastError(ERROR_NOT_ENOUGH_QUOTA); break;
    case desktop::RemoteOutcome::Refused: SetLastError(ERROR_ACCESS_DENIED); break;
    case desktop::RemoteOutcome::NoAnswer: SetLastError(ERROR_TIMEOUT); break;
    case desktop::RemoteOutcome::NoWindow: SetLastError(ERROR_INVALID_WINDOW_HANDLE); break;
  }
  return FALSE;
}

void WINAPI PostQuitMessage(int exitCode) {
  queue().quitPending = true;
  queue().quitCode = exitCode;
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (msg == nullptr || !validFilter(hwnd)) {
    SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return -1;
  }
  collectDeadWindows();
  // Whatever is ready is taken in before the queue is read, so input and
  // other processes' messages keep their order with our own posts. While
  // messages wait in the queue already, that look costs a poll for each
  // one taken out; it is made once a millisecond then, so that a flood of
  // posts from another process is dispatched as fast as it comes, while
  // what arrives meanwhile (input, sends) waits a millisecond at most.
  if (queue().fifo.empty() || dueToLookAround()) waitForEvents(0);
  while (!fetch(*msg, hwnd, first, last, PM_REMOVE)) pumpEvents(true);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  if (msg == nullptr || !validFilter(hwnd)) return FALSE;
  collectDeadWindows();
  if (fetch(*msg, hwnd, first, last, flags)) return TRUE;
  pumpEvents(false);
  return fetch(*msg, hwnd, first, last, flags) ? TRUE : FALSE;
}

BOOL WINAPI WaitMessage(void) {
  MSG msg;
  while (!takeMessage(msg, nullptr, 0, 0, PM_NOREMOVE)) pumpEvents(true);
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  if (msg->message == desktop::kMarkerMessage) {
    desktop::acknowledgeMarker(*msg);
    return 0;
  }
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  Window* window = findLocalWindow(msg->hwnd);
  if (window == nullptr) return 0;
  return sendToWindow(*window, msg->message, msg->wParam, msg->lParam);
}

LONG WINAPI GetMessageTime(void) { return queue().lastTime; }

DWORD WINAPI GetMessagePos(void) { return queue().lastPos; }
