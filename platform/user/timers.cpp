// Timers. A timer is only a due time: WM_TIMER is made up when the queue has
// nothing else to hand out, so a slow program gets one WM_TIMER per timer,
// never a backlog, and the queue sleeps exactly until the next due time.
#include <time.h>

#include <limits>

#include "user/window_manager.h"

namespace layer {
namespace {

// The original raises shorter periods to this minimum.
constexpr UINT kMinimumPeriodMs = 10;
constexpr UINT kMaximumPeriodMs = 0x7FFFFFFF;
// Ids for timers without a window start here, far from what programs pick.
constexpr UINT_PTR kFirstThreadTimerId = 0x7F00;

constexpr uint64_t kNanosecondsPerMillisecond = 1000000;

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT period;
  uint64_t due;  // in nanoseconds, see nowNanoseconds
  TIMERPROC proc;
};

std::vector<Timer>& timers() {
  static std::vector<Timer> all;
  return all;
}

Timer* findTimer(HWND hwnd, UINT_PTR id) {
  for (Timer& t : timers()) {
    if (t.hwnd == hwnd && t.id == id) return &t;
  }
  return nullptr;
}

UINT_PTR freeThreadTimerId() {
  static UINT_PTR next = kFirstThreadTimerId;
  while (findTimer(nullptr, next) != nullptr || next == 0) ++next;
  return next++;
}

// How far tests have moved the clock on.
uint64_t clockAdvance = 0;

// Due times are kept to the clock's own nanosecond: counted in whole
// milliseconds, a timer set late in one millisecond would fall due up to a
// millisecond before its period had passed.
uint64_t nowNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec) +
         clockAdvance * kNanosecondsPerMillisecond;
}

uint64_t dueAfter(UINT period) { return nowNanoseconds() + period * kNanosecondsPerMillisecond; }

}  // namespace

uint64_t nowMilliseconds() { return nowNanoseconds() / kNanosecondsPerMillisecond; }

void advanceTimerClockForTesting(uint64_t milliseconds) { clockAdvance += milliseconds; }

int millisecondsToNextTimer() {
  if (timers().empty()) return -1;
  uint64_t now = nowNanoseconds();
  uint64_t soonest = std::numeric_limits<uint64_t>::max();
  for (const Timer& t : timers()) soonest = std::min(soonest, t.due);
  if (soonest <= now) return 0;
  // Rounded up, so the queue does not wake just before the due time.
  const uint64_t wait = (soonest - now + kNanosecondsPerMillisecond - 1) / kNanosecondsPerMillisecond;
  return static_cast<int>(std::min<uint64_t>(wait, std::numeric_limits<int>::max()));
}

bool takeDueTimer(HWND filter, bool remove, MSG& msg) {
  uint64_t now = nowNanoseconds();
  Timer* chosen = nullptr;
  for (Timer& t : timers()) {
    if (t.due > now) continue;
    if (filter == reinterpret_cast<HWND>(-1) ? t.hwnd != nullptr : (filter != nullptr && t.hwnd != filter)) continue;
    if (chosen == nullptr || t.due < chosen->due) chosen = &t;
  }
  if (chosen == nullptr) return false;
  msg = MSG{chosen->hwnd, WM_TIMER, chosen->id, reinterpret_cast<LPARAM>(chosen->proc), 0, {0, 0}};
  if (remove) chosen->due = dueAfter(chosen->period);
  return true;
}

void killTimersOf(HWND hwnd) {
  std::erase_if(timers(), [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace layer

using namespace layer;

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT period, TIMERPROC proc) {
  if (hwnd != nullptr && findLocalWindow(hwnd) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  period = std::clamp(period, kMinimumPeriodMs, kMaximumPeriodMs);
  uint64_t due = dueAfter(period);
  if (hwnd == nullptr) {
    // Without a window the id names an existing timer to reset, else a new one.
    if (id == 0 || findTimer(nullptr, id) == nullptr) id = freeThreadTimerId();
  }
  if (Timer* existing = findTimer(hwnd, id)) {
    *existing = Timer{hwnd, id, period, due, proc};
  } else {
    timers().push_back(Timer{hwnd, id, period, due, proc});
  }
  // The original answers a non-zero value for a window timer with id 0 too.
  return hwnd == nullptr ? id : (id != 0 ? id : 1);
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  size_t before = timers().size();
  std::erase_if(timers(), [hwnd, id](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  return timers().size() != before ? TRUE : FALSE;
}
