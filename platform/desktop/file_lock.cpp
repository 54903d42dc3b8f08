#include "desktop/file_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>

namespace layer::desktop {
namespace {

using Clock = std::chrono::steady_clock;

// A fair holder lets go within microseconds: the first tries only yield
// the processor. Then the wait between tries grows from a millisecond, so a
// lock held for long costs few system calls.
constexpr int kYieldingTries = 8;
constexpr int kFirstPauseMs = 1;
constexpr int kLongestPauseMs = 16;

bool isBusy(int error) { return error == EAGAIN || error == EACCES || error == EWOULDBLOCK || error == EINTR; }

// Tries `take` until it succeeds, fails for another reason than a held
// lock, or the deadline passes.
bool tryUntil(int timeoutMs, const std::function<bool()>& take) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
  int pause = kFirstPauseMs;
  for (int tries = 0;; ++tries) {
    if (take()) return true;
    const int error = errno;
    if (!isBusy(error)) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      errno = EAGAIN;
      return false;
    }
    if (tries < kYieldingTries) {
      sched_yield();
      continue;
    }
    poll(nullptr, 0, static_cast<int>(std::min<long long>(pause, left)));
    pause = std::min(pause * 2, kLongestPauseMs);
  }
}

bool setRange(int fd, off_t start, off_t length, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

bool lockRangeWithin(int fd, off_t start, off_t length, int timeoutMs) {
  return tryUntil(timeoutMs, [&] { return setRange(fd, start, length, F_WRLCK); });
}

void unlockRange(int fd, off_t start, off_t length) {
  while (!setRange(fd, start, length, F_UNLCK) && errno == EINTR) {}
}

bool flockWithin(int fd, int timeoutMs) {
  return tryUntil(timeoutMs, [&] { return flock(fd, LOCK_EX | LOCK_NB) == 0; });
}

}  // namespace layer::desktop
