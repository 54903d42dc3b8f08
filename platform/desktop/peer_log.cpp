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
  // The count rides on the line that ends the silence, so that the peer
  // still costs one line for each it is given.
  if (budget.leftOut > 0) {
    logDesktop(line + " (left out " + std::to_string(budget.leftOut) + " more lines about pid " + std::to_string(peer) +
               " before this one)");
    budget.leftOut = 0;
    return;
  }
  logDesktop(line);
}

bool PeerLog::sayCount(pid_t peer, Budget& budget, Clock::time_point now) {
  if (budget.leftOut == 0) return false;
  refill(budget, now);
  if (budget.lines < 1) return false;
  budget.lines -= 1;
  logDesktop("left out " + std::to_string(budget.leftOut) + " more lines about pid " + std::to_string(peer));
  budget.leftOut = 0;
  return true;
}

void PeerLog::finish(pid_t peer, Clock::time_point now) {
  // Only when the peer has a line left: a peer that reconnects for every
  // bad frame would otherwise buy itself a line with each connection.
  auto it = budgets_.find(peer);
  if (it != budgets_.end()) sayCount(peer, it->second, now);
}

std::optional<PeerLog::Clock::duration> PeerLog::sayOwedCounts(Clock::time_point now) {
  std::optional<Clock::duration> next;
  for (auto& [peer, budget] : budgets_) {
    if (budget.leftOut == 0 || sayCount(peer, budget, now)) continue;
    // The time until this budget holds one whole line again.
    const auto wait = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>((1 - budget.lines) / kLinesPerSecond));
    if (!next || wait < *next) next = wait;
  }
  return next;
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
