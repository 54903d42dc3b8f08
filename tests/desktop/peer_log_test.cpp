// The log of lines about peers: a burst per peer, then one line a second,
// and the lines left out are counted and said once.
#include "desktop/peer_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace layer::desktop {
namespace {

using std::chrono::milliseconds;

constexpr pid_t kNoisy = 100;
constexpr pid_t kQuiet = 200;

TEST(PeerLogTest, APeerGetsItsBurstThenOneLineASecond) {
  PeerLog log;
  const auto start = PeerLog::Clock::now();
  for (int i = 0; i < PeerLog::kBurstLines + 5; ++i) log.write(kNoisy, "bad frame", start);
  EXPECT_EQ(log.leftOut(kNoisy), 5u);
  // Another peer is not held back by the noisy one.
  log.write(kQuiet, "one line", start);
  EXPECT_EQ(log.leftOut(kQuiet), 0u);
  // Half a second later there is still no room; a second later one line goes,
  // after the line that says how many were left out.
  log.write(kNoisy, "bad frame", start + milliseconds(500));
  EXPECT_EQ(log.leftOut(kNoisy), 6u);
  log.write(kNoisy, "bad frame", start + milliseconds(1100));
  EXPECT_EQ(log.leftOut(kNoisy), 0u);
  log.write(kNoisy, "bad frame", start + milliseconds(1200));
  EXPECT_EQ(log.leftOut(kNoisy), 1u);
  // The connection ends with no line to spare: the count waits for one.
  log.finish(kNoisy, start + milliseconds(1300));
  EXPECT_EQ(log.leftOut(kNoisy), 1u);
  log.finish(kNoisy, start + milliseconds(2300));
  EXPECT_EQ(log.leftOut(kNoisy), 0u);
}

TEST(PeerLogTest, ManyPeersDoNotMakeItForgetANoisyOne) {
  PeerLog log;
  const auto start = PeerLog::Clock::now();
  for (int i = 0; i < PeerLog::kBurstLines + 1; ++i) log.write(kNoisy, "bad frame", start);
  // Quiet peers that come and go are forgotten; the noisy one's count stays.
  for (pid_t peer = 1000; peer < 1200; ++peer) log.write(peer, "one line", start + milliseconds(peer));
  EXPECT_EQ(log.leftOut(kNoisy), 1u);
}

// What the log wrote: how many lines, and the sum of the counts it said.
struct Written {
  int lines = 0;
  uint64_t written = 0;  // lines about the peer itself
  uint64_t counted = 0;  // lines said as left out
};

Written readWritten(const std::string& text) {
  Written seen;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    ++seen.lines;
    const std::string marker = "left out ";
    const size_t at = line.find(marker);
    // A line about the peer may carry the count of those left out before it.
    // Every line starts with the program's name and ": ".
    const size_t text = line.find(": ");
    if (text == std::string::npos || line.compare(text + 2, marker.size(), marker) != 0) ++seen.written;
    if (at != std::string::npos) seen.counted += std::stoull(line.substr(at + marker.size()));
  }
  return seen;
}

// A peer that connects anew for every bad frame gets no more lines than one
// that stays: the count is kept for the process, not for the connection, and
// said once in a later line. Nothing is lost: every line is written or counted.
TEST(PeerLogTest, ReconnectingForEveryLineBuysNoMoreLines) {
  constexpr int kConnections = 10000;
  constexpr int kSeconds = 10;
  PeerLog log;
  const auto start = PeerLog::Clock::now();
  const auto step = std::chrono::microseconds(kSeconds * 1000000 / kConnections);
  testing::internal::CaptureStderr();
  auto last = start;
  for (int i = 0; i < kConnections; ++i) {
    last = start + i * step;
    log.write(kNoisy, "bad frame", last);
    log.finish(kNoisy, last);
  }
  const auto wait = log.sayOwedCounts(last);
  ASSERT_TRUE(wait.has_value()) << "a count is owed";
  EXPECT_LE(*wait, std::chrono::seconds(1));
  EXPECT_FALSE(log.sayOwedCounts(last + *wait + milliseconds(1)).has_value());
  const Written seen = readWritten(testing::internal::GetCapturedStderr());
  EXPECT_LE(seen.lines, PeerLog::kBurstLines + kSeconds * PeerLog::kLinesPerSecond + 1);
  EXPECT_EQ(seen.written + seen.counted, static_cast<uint64_t>(kConnections));
  EXPECT_EQ(log.leftOut(kNoisy), 0u);
}

}  // namespace
}  // namespace layer::desktop
