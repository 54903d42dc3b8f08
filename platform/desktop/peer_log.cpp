#include "desktop/peer_log.h"

#include <cstdio>

#include "base/program_name.h"

namespace layer::desktop {
namespace {

// Budgets kept before quiet ones are forgotten.
constexpr size_t kMostBudgets = 64;

}  // namespace

void logDesktop(const std::string& line) { printNotice("%s", line.c_str()); }

PeerLog& peerLog() {
  static PeerLog log;
  return log;
}

void PeerLog::refill(Budget& budget, Clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - budget.refilled).count();
  budget.refilled = now;
  if (seconds <= 0) return;
  budget.lines += seconds * kLinesPerSecond;
  if (budget.lines > kBurstLines) budget.lines = kBurstLines;
}

void PeerLog::write(pid_t peer, const std::string& line, Clock::time_point now) {
  if (budgets_.size() >= kMostBudgets) forgetQuietPeers(now);
  auto [it, added] = budgets_.try_emplace(peer);
  Budget& budget = it->second;
  if (added) budget.refilled = now;
  refill(budget, now);
  if (budget.lines < 1) {
    ++budget.leftOut;
    return;
  }
  budget.lines -= 1;
  if (budget.leftOut > 0) {
    logDesktop("left out " + std::to_string(budget.leftOut) + " more lines about pid " + std::to_string(peer));
    budget.leftOut = 0;
  }
  logDesktop(line);
}

void PeerLog::finish(pid_t peer) {
  auto it = budgets_.find(peer);
  if (it == budgets_.end() || it->second.leftOut == 0) return;
  logDesktop("left out " + std::to_string(it->second.leftOut) + " more lines about pid " + std::to_string(peer));
  it->second.leftOut = 0;
}

uint64_t PeerLog::leftOut(pid_t peer) const {
  auto it = budgets_.find(peer);
  return it == budgets_.end() ? 0 : it->second.leftOut;
}

void PeerLog::forgetQuietPeers(Clock::time_point now) {
  for (auto it = budgets_.begin(); it != budgets_.end();) {
    refill(it->second, now);
    const bool quiet = it->second.leftOut == 0 && it->second.lines >= kBurstLines;
    it = quiet ? budgets_.erase(it) : std::next(it);
  }
}

}  // namespace layer::desktop
