#include "desktop/slot_watch.h"

#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "desktop/desktop_table.h"
#include "desktop/holder_mark.h"

namespace layer::desktop {
namespace {

// How much of the descriptor limit pidfds may take: the rest stays for the
// display, the endpoint's connections and the program's own files.
constexpr rlim_t kWatchShareOfLimit = 2;
constexpr int kDescriptorsKeptFree = 32;
constexpr int kEventsPerWait = 64;
constexpr int kClaimReadAttempts = 64;

int pidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

uint64_t eventKey(int slot, uint32_t claims) {
  return static_cast<uint64_t>(claims) << 32 | static_cast<uint32_t>(slot);
}

}  // namespace

bool readSlotClaim(const DesktopTable& table, int slot, uint32_t& claims, pid_t& pid) {
  SlotRecord& record = table.slot(slot);
  std::atomic_ref<uint32_t> count(record.claims);
  for (int attempt = 0; attempt < kClaimReadAttempts; ++attempt) {
    const uint32_t before = count.load(std::memory_order_acquire);
    pid = std::atomic_ref<int32_t>(record.pid).load(std::memory_order_acquire);
    if ((before & 1u) == 0 && count.load(std::memory_order_acquire) == before) {
      claims = before;
      return true;
    }
  }
  return false;
}

void writeSlotClaim(DesktopTable& table, int slot, pid_t pid) {
  SlotRecord& record = table.slot(slot);
  std::atomic_ref<uint32_t> count(record.claims);
  // A count a dead writer left odd stays odd until this write ends.
  const uint32_t odd = count.load(std::memory_order_relaxed) | 1u;
  count.store(odd, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  std::atomic_ref<int32_t>(record.pid).store(static_cast<int32_t>(pid), std::memory_order_relaxed);
  // A new holder starts unmarked (it marks the slot itself, once it holds
  // it), and a freed slot keeps no mark of its last holder.
  std::atomic_ref<uint32_t>(record.mark).store(0, std::memory_order_relaxed);
  count.store(odd + 1, std::memory_order_release);
}

void SlotWatch::beginLook() {
  ++look_;
  if (epoll_ < 0 || watched_ == 0) return;
  epoll_event events[kEventsPerWait];
  for (;;) {
    const int ready = epoll_wait(epoll_, events, kEventsPerWait, 0);
    for (int i = 0; i < ready; ++i) {
      const int slot = static_cast<int>(events[i].data.u64 & 0xFFFFFFFFu);
      const auto claims = static_cast<uint32_t>(events[i].data.u64 >> 32);
      if (slot < 0 || static_cast<size_t>(slot) >= known_.size()) continue;
      Known& known = known_[slot];
      // A descriptor this process no longer watches (a copy a forked child
      // added to the shared set, say) is no news.
      if (known.state != State::Watched || known.claims != claims) continue;
      stopWatching(known);
      known.state = State::Suspect;
    }
    if (ready < kEventsPerWait) return;
  }
}

SlotWatch::Known& SlotWatch::knownFor(int slot, uint32_t claims, pid_t pid) {
  if (known_.empty()) known_.resize(kSlotCount);
  Known& known = known_[static_cast<size_t>(slot)];
  if (known.claims != claims || known.pid != pid) {
    stopWatching(known);
    known = Known{};
    known.claims = claims;
    known.pid = pid;
  }
  return known;
}

bool SlotWatch::holds(const DesktopTable& table, int slot, pid_t pid) {
  if (slot < 1 || slot >= kSlotCount || pid <= 0) return false;
  uint32_t claims = 0;
  pid_t holder = 0;
  // A claim being written this very moment: the lock answers, uncached.
  if (!readSlotClaim(table, slot, claims, holder)) {
    ++lockQuestions_;
    return table.isSlotHeld(slot) && holder == pid;
  }
  // A record of an earlier holder, or of a slot nobody holds.
  if (holder != pid) return false;
  // The holder's mark says it lives, and the system would have changed it
  // had the holder ended (holder_mark.h): no question to ask. What the lock
  // already said of this holder goes first, should the two disagree.
  const uint32_t mark = std::atomic_ref<uint32_t>(table.slot(slot).mark).load(std::memory_order_acquire);
  if (markSaysAlive(mark, pid) && !isKnownEnded(slot, claims, pid)) return true;
  Known& known = knownFor(slot, claims, holder);
  switch (known.state) {
    case State::Ended: return false;
    case State::Watched: return true;
    case State::Asked:
      if (known.askedInLook == look_) return true;
      if (startWatching(known, slot)) {
        // The pidfd may be of a process that took the id of an ended holder:
        // it counts only once the lock says the holder still lives.
        if (askLock(table, slot, known)) return true;
        return false;
      }
      return askLock(table, slot, known);
    case State::Unknown:
    case State::Suspect: return askLock(table, slot, known);
  }
  return false;
}

bool SlotWatch::isKnownEnded(int slot, uint32_t claims, pid_t pid) const {
  if (known_.empty()) return false;
  const Known& known = known_[static_cast<size_t>(slot)];
  return known.state == State::Ended && known.claims == claims && known.pid == pid;
}

bool SlotWatch::askLock(const DesktopTable& table, int slot, Known& known) {
  ++lockQuestions_;
  if (!table.isSlotHeld(slot)) {
    markEnded(slot, known);
    return false;
  }
  if (known.state != State::Watched) known.state = State::Asked;
  known.askedInLook = look_;
  return true;
}

bool SlotWatch::startWatching(Known& known, int slot) {
  if (watchLimit_ < 0) {
    rlimit limit{};
    const rlim_t soft = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 0;
    const rlim_t share = soft == RLIM_INFINITY ? kSlotCount : soft / kWatchShareOfLimit;
    watchLimit_ = static_cast<int>(std::clamp<rlim_t>(share, kDescriptorsKeptFree, kSlotCount)) - kDescriptorsKeptFree;
  }
  if (watched_ >= watchLimit_) return false;
  if (epoll_ < 0) epoll_ = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_ < 0) return false;
  const int pidfd = pidfdOpen(known.pid);
  if (pidfd < 0) return false;  // ESRCH: it ended; the lock tells
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = eventKey(slot, known.claims);
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, pidfd, &event) != 0) {
    close(pidfd);
    return false;
  }
  known.pidfd = pidfd;
  known.state = State::Watched;
  ++watched_;
  return true;
}

void SlotWatch::stopWatching(Known& known) {
  if (known.pidfd < 0) return;
  close(known.pidfd);  // which also takes it out of the epoll set
  known.pidfd = -1;
  --watched_;
}

void SlotWatch::markEnded(int slot, Known& known) {
  stopWatching(known);
  if (known.state != State::Ended) ended_.emplace_back(slot, known.claims);
  known.state = State::Ended;
}

std::vector<std::pair<int, uint32_t>> SlotWatch::takeEnded() { return std::exchange(ended_, {}); }

void SlotWatch::forgetAll() {
  for (Known& known : known_) stopWatching(known);
  known_.clear();
  ended_.clear();
  if (epoll_ >= 0) close(epoll_);
  epoll_ = -1;
  watched_ = 0;
}

}  // namespace layer::desktop
