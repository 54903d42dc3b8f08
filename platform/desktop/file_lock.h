// Locks on the desktop's files, waited for with a deadline. Every process of
// the user can take them, a stopped or hostile one too, and this layer has
// one thread: a wait without an end would freeze the program's windows. The
// locks are held for microseconds by those who play fair, so a lock still
// taken after the deadline is treated as a failed change, which the callers
// retry later or report.
#pragma once

#include <sys/types.h>

namespace layer::desktop {

// How long the changes of a running program wait for a lock; far beyond
// what a fair holder keeps it, short enough not to be seen as a freeze.
constexpr int kLockWaitMs = 200;
// Joining a desktop waits longer: the program shows nothing yet.
constexpr int kJoinLockWaitMs = 5000;

// An exclusive open-file-description lock on the bytes [start, start +
// length) of `fd`, tried until `timeoutMs` has passed (0: tried once).
// False when it could not be had; errno then says why (EAGAIN: still held).
bool lockRangeWithin(int fd, off_t start, off_t length, int timeoutMs);
void unlockRange(int fd, off_t start, off_t length);

// flock(LOCK_EX) on `fd` with the same deadline.
bool flockWithin(int fd, int timeoutMs);

}  // namespace layer::desktop
