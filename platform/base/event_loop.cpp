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

const PollHooks* pollHooks = nullptr;
bool inPollHooks = false;
// Room for the foreign loop's descriptors; GLib's context with the bridge
// uses two or three.
constexpr int kHookedFdCapacity = 32;

// Lets the foreign loop add its descriptors after ours; returns where they start.
size_t prepareHooks(std::vector<pollfd>& fds, int& timeoutMs) {
  size_t first = fds.size();
  if (pollHooks == nullptr || inPollHooks) return first;
  fds.resize(first + kHookedFdCapacity);
  int count = 0;
  inPollHooks = true;
  pollHooks->prepare(fds.data() + first, kHookedFdCapacity, &count, &timeoutMs);
  inPollHooks = false;
  fds.resize(first + static_cast<size_t>(count));
  return first;
}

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
  const bool hooked = pollHooks != nullptr && !inPollHooks;
  const size_t hookedFrom = prepareHooks(fds, timeoutMs);
  int ready = poll(fds.data(), fds.size(), timeoutMs);
  bool ran = false;
  // The foreign loop runs after a timeout too: its own timers are due then.
  if (hooked && pollHooks != nullptr && ready >= 0) {
    inPollHooks = true;
    ran = pollHooks->dispatch(fds.data() + hookedFrom, static_cast<int>(fds.size() - hookedFrom));
    inPollHooks = false;
  }
  if (ready <= 0) return ran;

  for (size_t i = 0; i < hookedFrom; ++i) {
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

void setPollHooks(const PollHooks* hooks) { pollHooks = hooks; }

}  // namespace layer
