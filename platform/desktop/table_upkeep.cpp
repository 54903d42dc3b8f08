#include "desktop/table_upkeep.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/event_loop.h"
#include "desktop/desktop_state.h"
#include "desktop/process_slots.h"

namespace layer::desktop {
namespace {

constexpr long kRetryIntervalNs = 500L * 1000 * 1000;
constexpr uint32_t kTableEvents = IN_MODIFY | IN_ATTRIB;

struct Upkeep {
  int changes = -1;  // inotify on the table file
  WatchId changesWatch = -1;
  int retry = -1;  // timerfd, armed while something is left undone
  WatchId retryWatch = -1;
  bool retryArmed = false;
  std::vector<StoredEntry> unremoved;
};

Upkeep& upkeep() {
  static Upkeep& instance = *new Upkeep;
  return instance;
}

void closeWatched(int& fd, WatchId& watch) {
  if (watch >= 0) unwatchFd(watch);
  if (fd >= 0) close(fd);
  fd = -1;
  watch = -1;
}

void drain(int fd) {
  char buffer[4096];
  while (read(fd, buffer, sizeof buffer) > 0) {}
}

void armRetry(bool armed) {
  Upkeep& u = upkeep();
  if (u.retry < 0) {
    u.retry = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (u.retry < 0) return;
    u.retryWatch = watchFd(u.retry, POLLIN, [](short) {
      drain(upkeep().retry);
      keepUpTable();
    });
  }
  if (armed == u.retryArmed) return;
  itimerspec when{};
  if (armed) when.it_value.tv_nsec = when.it_interval.tv_nsec = kRetryIntervalNs;
  timerfd_settime(u.retry, 0, &when, nullptr);
  u.retryArmed = armed;
}

}  // namespace

void startTableUpkeep() {
  Upkeep& u = upkeep();
  DesktopState& state = desktopState();
  if (u.changes >= 0 || state.directory.desktopTableFd() < 0) return;
  // Without inotify (a limit reached, say) the table is still kept up at
  // every failed change; only a cut that this process never touched goes
  // unnoticed until then.
  u.changes = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (u.changes < 0) return;
  const std::string file = "/proc/self/fd/" + std::to_string(state.directory.desktopTableFd());
  if (inotify_add_watch(u.changes, file.c_str(), kTableEvents) < 0) {
    close(u.changes);
    u.changes = -1;
    return;
  }
  u.changesWatch = watchFd(u.changes, POLLIN, [](short) {
    drain(upkeep().changes);
    keepUpTable();
  });
}

void stopTableUpkeep() {
  Upkeep& u = upkeep();
  closeWatched(u.changes, u.changesWatch);
  closeWatched(u.retry, u.retryWatch);
  u.retryArmed = false;
  u.unremoved.clear();
}

void retryPublishingLater() { armRetry(true); }

void retryWithdrawingLater(const StoredEntry& stored) {
  upkeep().unremoved.push_back(stored);
  armRetry(true);
}

bool keepUpTable() {
  DesktopState& state = desktopState();
  Upkeep& u = upkeep();
  if (!state.connected || state.slot == 0) return true;
  DesktopTable& table = state.table;
  // While the file stays cut there is nothing to put back; its growing
  // again is a change of the file, which comes back here.
  bool done = table.isIntact();
  if (done) {
    // Tried once, not waited for: the next try comes soon enough.
    DesktopTable::WriteLock lock(table, 0);
    done = lock.held();
    if (done) {
      table.repairHeader();
      reassertSlot(table, state.slot);
    }
  }
  for (auto it = u.unremoved.begin(); done && it != u.unremoved.end();) {
    if (removeWindowEntry(table, *it)) {
      it = u.unremoved.erase(it);
    } else {
      done = false;
    }
  }
  for (auto& [hwnd, stored] : state.published) {
    if (!done) break;
    if (isEntryInTable(table, stored)) continue;
    stored.record = kNoRecord;
    done = writeWindowEntry(table, stored);
  }
  armRetry(!done);
  return done;
}

}  // namespace layer::desktop
