// The log of lines about peers: a burst per peer, then one line a second,
// and the lines left out are counted and said once.
#include "desktop/peer_log.h"

#include <gtest/gtest.h>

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
  log.finish(kNoisy);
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

}  // namespace
}  // namespace layer::desktop
