#include "base/event_loop.h"

#include <poll.h>

#include <cerrno>
#include <vector>

namespace layer {
namespace {

struct Watch {
  WatchId id;
  int fd;
  short events;
  std::function<void(short)> callback;
  bool removed;
};

// Never destroyed: the desktop unwatches its connections from a handler
// that runs at exit, and that handler may have been registered before the
// list was first used, which would destroy the list before it runs.
std::vector<Watch>& watches() {
  static auto* all = new std::vector<Watch>;
  return *all;
}

WatchId nextWatchId = 1;

void dropRemoved() {
  auto& all = watches();
  std::erase_if(all, [](const Watch& w) { return w.removed; });
}

}  // namespace

WatchId watchFd(int fd, short events, std::function<void(short)> callback) {
  WatchId id = nextWatchId++;
  watches().push_back(Watch{id, fd, events, std::move(callback), false});
  return id;
}

void unwatchFd(WatchId id) {
  for (Watch& w : watches()) {
    if (w.id == id) w.removed = true;
  }
}

void setWatchEvents(WatchId id, short events) {
  for (Watch& w : watches()) {
    if (w.id == id) w.events = events;
  }
}

bool waitForEvents(int timeoutMs) {
  dropRemoved();
  // Copy what to poll: callbacks may add or remove watches (a nested wait in
  // a cross-process send does both), which must not disturb this round.
  std::vector<pollfd> fds;
  std::vector<WatchId> ids;
  for (const Watch& w : watches()) {
    fds.push_back(pollfd{w.fd, w.events, 0});
    ids.push_back(w.id);
  }
  int ready = poll(fds.data(), fds.size(), timeoutMs);
  if (ready <= 0) return false;

  bool ran = false;
  for (size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    // Look the watch up again: an earlier callback of this round may have
    // removed it, and the vector may have grown since.
    for (size_t j = 0; j < watches().size(); ++j) {
      Watch& w = watches()[j];
      if (w.id != ids[i] || w.removed) continue;
      auto callback = w.callback;  // the callback may unwatch itself
      callback(fds[i].revents);
      ran = true;
      break;
    }
  }
  return ran;
}

}  // namespace layer
