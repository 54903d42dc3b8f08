// A peer that writes one bad frame after another gets a few lines on
// standard error, not one for each, and one more line that says how many
// were left out.
#include <chrono>

#include "hardening_fixture.h"

namespace hardening_test {
namespace {

using LogLimitTest = HardeningTest;

TEST_F(LogLimitTest, LinesAboutOnePeersBadFramesAreRateLimited) {
  constexpr int kBadFrames = 10000;
  constexpr int kLinesAtMost = 50;
  constexpr int kAnswerWaitMs = 10000;
  constexpr uint16_t kUnknownType = 77;
  const pid_t calculator = startCalculator();
  const HWND dialog = windowOf(kCalculator);
  {
    RawConnection raw(endpointOf(dialog));
    ASSERT_TRUE(raw.connected());
    layer::desktop::Frame bad;
    bad.type = layer::desktop::FrameType::FindChild;
    bad.hwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dialog));
    bad.sequence = 1;
    auto bytes = layer::desktop::encodeFrame(bad);
    bytes[6] = kUnknownType;  // the type field: a whole frame that cannot be used
    std::vector<unsigned char> burst;
    for (int i = 0; i < kBadFrames; ++i) burst.insert(burst.end(), bytes.begin(), bytes.end());
    ASSERT_TRUE(raw.writeBytes(burst, kAnswerWaitMs));
    // A good request behind them: its answer means every bad one was seen.
    layer::desktop::Frame good = bad;
    good.sequence = 2;
    good.wparam = IDC_EAX;
    ASSERT_TRUE(raw.writeFrame(good, kAnswerWaitMs));
    layer::desktop::Frame answer;
    ASSERT_TRUE(raw.readFrame(answer, kAnswerWaitMs));
    EXPECT_EQ(answer.sequence, 2u);
  }
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
  EXPECT_GE(countErrorLines("unknown frame type"), 1);
  // Once the peer is gone, one line says how many were left out.
  EXPECT_TRUE(waitForErrorLine("left out", kAnswerWaitMs)) << errorsSoFar();
  EXPECT_LE(countErrorLines("tarvok: "), kLinesAtMost);
}

// The same peer, connecting anew for every bad frame: the program keeps the
// count for the process, so closing a connection buys it no line of its own.
TEST_F(LogLimitTest, APeerThatReconnectsForEveryBadFrameGetsNoMoreLines) {
  constexpr int kReconnects = 10000;
  constexpr int kLinesAtMost = 50;
  constexpr int kAnswerWaitMs = 10000;
  const pid_t calculator = startCalculator();
  const HWND dialog = windowOf(kCalculator);
  layer::desktop::Frame bad;
  bad.type = layer::desktop::FrameType::FindChild;
  bad.hwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dialog));
  bad.sequence = 1;
  bad.wparam = 0x10000;  // beyond every control id: a whole frame that cannot be used
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kReconnects; ++i) {
    RawConnection raw(endpointOf(dialog));
    ASSERT_TRUE(raw.connected()) << "connection " << i;
    ASSERT_TRUE(raw.writeFrame(bad, kAnswerWaitMs));
  }
  {
    // Connections are served in turn: one answered behind the others means
    // the calculator has seen every bad frame.
    RawConnection raw(endpointOf(dialog));
    layer::desktop::Frame good = bad;
    good.wparam = IDC_EAX;
    ASSERT_TRUE(raw.writeFrame(good, kAnswerWaitMs));
    layer::desktop::Frame answer;
    ASSERT_TRUE(raw.readFrame(answer, kAnswerWaitMs));
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
  EXPECT_TRUE(waitForErrorLine("left out", kAnswerWaitMs)) << errorsSoFar();
  EXPECT_GE(countErrorLines("control id out of range"), 1) << errorsSoFar();
  EXPECT_LE(countErrorLines("tarvok: "), kLinesAtMost) << "reconnecting took " << seconds.count() << " s";
}

}  // namespace
}  // namespace hardening_test
