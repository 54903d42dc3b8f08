// Whether the holder of a process slot lives, asked of the system as seldom
// as this process can. A holder's mark (holder_mark.h) answers for most
// slots without a question; the rest, and every slot whose mark does not
// say "alive", are asked about as follows. The slot's lock in the table is
// the truth, but testing it walks the lock list of the whole table, which
// holds one lock per process: a look at every window of a desktop of N
// processes would cost N system calls of N steps each. So this process
// keeps what it learnt:
//
// - A holder asked about once is known to live for the rest of that look.
// - A holder asked about again in a later look is worth watching: this
//   process opens a pidfd for it and keeps it in one epoll set, and from
//   then on a look costs one epoll_wait, which names only the holders that
//   ended since the last look, however many are watched.
// - A holder found ended stays ended (a slot's claim count tells a new
//   holder from the old one), and the lookup that found it takes its
//   records out of the table, so that nobody asks about it again.
//
// A pidfd only says that a process ended, and a process id may be reused
// before it is opened, so what it says is always checked against the lock:
// a watch starts only once the lock says the holder lives, and an ending it
// reports counts only when the lock agrees. Past a share of the descriptor
// limit no more pidfds are opened, and the lock is asked as before.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace layer::desktop {

class DesktopTable;

class SlotWatch {
 public:
  SlotWatch() = default;
  ~SlotWatch() { forgetAll(); }
  SlotWatch(const SlotWatch&) = delete;
  SlotWatch& operator=(const SlotWatch&) = delete;

  // Starts a look: takes in which watched holders ended since the last one.
  void beginLook();
  // True when `slot` is held by a live process whose id is `pid` (the one
  // the window record names). Slots of this process are the table's own
  // business and are not asked about here.
  bool holds(const DesktopTable& table, int slot, pid_t pid);
  // The slots found ended since the last call, with the claim each ended
  // holder had, for the caller to take their records out.
  std::vector<std::pair<int, uint32_t>> takeEnded();
  // Closes every pidfd (the table is unmapped, or another is mapped).
  void forgetAll();

  // How often this process asked the system whether a slot is held, for
  // tests that check the watch saves those questions.
  uint64_t lockQuestions() const { return lockQuestions_; }

 private:
  enum class State : uint8_t { Unknown, Asked, Watched, Suspect, Ended };
  struct Known {
    uint32_t claims = 0;  // which holder of the slot this is about
    int32_t pid = 0;
    State state = State::Unknown;
    uint32_t askedInLook = 0;
    int pidfd = -1;
  };

  Known& knownFor(int slot, uint32_t claims, pid_t pid);
  bool isKnownEnded(int slot, uint32_t claims, pid_t pid) const;
  bool askLock(const DesktopTable& table, int slot, Known& known);
  bool startWatching(Known& known, int slot);
  void stopWatching(Known& known);
  void markEnded(int slot, Known& known);

  std::vector<Known> known_;  // by slot, made at the first question
  std::vector<std::pair<int, uint32_t>> ended_;
  int epoll_ = -1;
  uint32_t look_ = 0;
  int watched_ = 0;
  int watchLimit_ = -1;  // pidfds this process may hold; -1 before it is worked out
  uint64_t lockQuestions_ = 0;
};

// Reads a slot's claim count and holder together, as the claim writes them
// (an odd count while it writes); false when they kept changing.
bool readSlotClaim(const DesktopTable& table, int slot, uint32_t& claims, pid_t& pid);
// Writes a slot's holder (0: free) under the table's lock, counting a claim.
void writeSlotClaim(DesktopTable& table, int slot, pid_t pid);

}  // namespace layer::desktop
