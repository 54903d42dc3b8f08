// Lines on standard error about what peers do. A peer that sends one bad
// frame after another must not be able to fill the log: each peer (by
// process id) gets a small burst of lines, then one line a second, and what
// is left out is counted and said in one line later. The counts belong to
// the process, not to one of its connections, so a peer that connects
// again and again for every bad frame is held to the same lines.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace layer::desktop {

class PeerLog {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr int kBurstLines = 20;
  static constexpr int kLinesPerSecond = 1;

  // Writes `line` unless this peer used up its lines; then counts it.
  void write(pid_t peer, const std::string& line, Clock::time_point now = Clock::now());
  // A connection with `peer` ended: what was left out about it is said now
  // if its lines allow, else later by sayOwedCounts.
  void finish(pid_t peer, Clock::time_point now = Clock::now());
  // Says the counts that are owed, one line for each peer that has a line
  // to spend on it. Gives how long until the next owed count can be said,
  // or nothing when none is owed.
  std::optional<Clock::duration> sayOwedCounts(Clock::time_point now = Clock::now());

  // How many lines about `peer` wait to be said as left out.
  uint64_t leftOut(pid_t peer) const;

 private:
  struct Budget {
    double lines = kBurstLines;
    Clock::time_point refilled;
    uint64_t leftOut = 0;
  };
  // Drops the budgets of peers that have their whole burst again and owe no
  // count, so that many short-lived peers do not make the table grow.
  void forgetQuietPeers(Clock::time_point now);
  static void refill(Budget& budget, Clock::time_point now);
  // Says the budget's count when it has a line for it; true when it did.
  static bool sayCount(pid_t peer, Budget& budget, Clock::time_point now);

  std::map<pid_t, Budget> budgets_;
};

// The one log of this process's endpoint.
PeerLog& peerLog();

// One line on standard error, prefixed so that it is clear where it comes from.
void logDesktop(const std::string& line);

}  // namespace layer::desktop
