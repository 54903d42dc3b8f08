// The one place the layer waits, at the bottom of every layer that waits.
// Everything that can wake the process (the display connection, the desktop
// endpoint and its peers) registers a file descriptor here; the message queue
// computes the timeout from its next timer. There are no threads: callbacks
// run on the caller of waitForEvents.
#pragma once

#include <poll.h>

#include <functional>

namespace layer {

using WatchId = int;

// Calls `callback(revents)` from waitForEvents whenever poll() reports one of
// `events` (POLLIN, POLLOUT) on `fd`. Returns an id for unwatchFd.
WatchId watchFd(int fd, short events, std::function<void(short revents)> callback);

// Stops watching; safe to call from inside a callback, also for its own id.
void unwatchFd(WatchId id);

// Changes the events a watch waits for (for example to add POLLOUT while a
// write is pending).
void setWatchEvents(WatchId id, short events);

// Waits up to `timeoutMs` (-1: no limit, 0: just look) for any watched
// descriptor, then runs the callbacks of those that are ready. Returns true
// when at least one callback ran. With nothing watched it still sleeps for
// the time given, so a process that waits for nothing but a timer never
// spins; with nothing watched and no limit it sleeps until a signal.
bool waitForEvents(int timeoutMs);

// A second source of descriptors that waitForEvents polls beside the
// watches: a foreign main loop (the accessibility module's GLib context)
// adds its descriptors and may shorten the wait in `prepare`, and runs what
// became ready in `dispatch`, which returns true when it ran anything. The
// hooks are not called again while one of them runs, so a wait nested inside
// them polls the watches alone. Null removes them.
struct PollHooks {
  void (*prepare)(pollfd* fds, int capacity, int* count, int* timeoutMs);
  bool (*dispatch)(const pollfd* fds, int count);
};
void setPollHooks(const PollHooks* hooks);

}  // namespace layer
