// The message queue: posted order, sends as direct calls, WM_QUIT both ways,
// timers, hooks, and a blocked GetMessage that sleeps instead of spinning.
#include <sys/resource.h>

#include <chrono>

#include "core_fixture.h"

namespace core_test {
namespace {

using QueueTest = CoreTest;

// The three numbers follow one another, so a filter from kSecond to kThird leaves kFirst out,
// while one from kFirst to kThird takes in all three. The filter test depends on that.
constexpr UINT kFirst = WM_USER + 1;
constexpr UINT kSecond = WM_USER + 2;
constexpr UINT kThird = WM_USER + 3;

TEST_F(QueueTest, PostedMessagesComeOutInOrderAndSendsAreDirectCalls) {
  HWND hwnd = makeTopLevel();
  // What creating the window left in the queue is run off and the record cleared, so that the
  // exact lists compared below hold only the test's own messages.
  drain();
  seen().clear();
  PostMessageA(hwnd, kFirst, 1, 0);
  PostMessageA(hwnd, kSecond, 2, 0);
  // A send is handled at once, ahead of what waits in the queue.
  SendMessageA(hwnd, kThird, 3, 0);
  EXPECT_EQ(messagesOf(hwnd), std::vector<UINT>{kThird});
  drain();
  EXPECT_EQ(messagesOf(hwnd), (std::vector<UINT>{kThird, kFirst, kSecond}));
}

TEST_F(QueueTest, FiltersSelectByWindowAndRange) {
  HWND a = makeTopLevel();
  HWND b = makeTopLevel();
  drain();
  PostMessageA(a, kFirst, 0, 0);
  PostMessageA(b, kSecond, 0, 0);
  MSG msg;
  // The message for b was posted second, yet the window filter reaches past the one for a that
  // waits ahead of it.
  ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, kSecond);
  // The message still waiting for a is kFirst, one below the range, so nothing matches and it must
  // stay queued for the peeks that follow.
  EXPECT_FALSE(PeekMessageA(&msg, a, kSecond, kThird, PM_REMOVE));
  // PM_NOREMOVE leaves the message where it is. The unfiltered peek after it succeeds only because
  // this one took nothing out.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, kFirst, kFirst, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, a);
  // WM_QUIT comes through any range.
  PostMessageA(a, WM_QUIT, 0, 0);
  // WM_QUIT is 0x0012, far below WM_USER, so a plain comparison with the range would hold it back.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, kFirst, kThird, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(QueueTest, PostQuitMessageComesAfterPostedMessagesAndEndsGetMessage) {
  HWND hwnd = makeTopLevel();
  drain();
  // The quit is requested before the post, but the posted message must still come out first: the
  // quit waits until no posted message is left.
  PostQuitMessage(7);
  PostMessageA(hwnd, kFirst, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, kFirst);
  // GetMessageA answers 0 for WM_QUIT, which ends a usual message loop, but it fills in msg all
  // the same. The exit code 7 arrives in wParam.
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(QueueTest, APostBeyondTenThousandWaitingFailsWithNotEnoughQuota) {
  constexpr int kQueueLimit = 10000;
  HWND hwnd = makeTopLevel();
  drain();
  // Each message carries its index in wParam, so the one taken out later can be recognised as the
  // oldest, number 0.
  for (int i = 0; i < kQueueLimit; ++i) ASSERT_TRUE(PostMessageA(hwnd, kFirst, i, 0)) << i;
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(PostMessageA(hwnd, kSecond, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
  EXPECT_FALSE(PostMessageA(nullptr, kSecond, 0, 0)) << "thread messages share the queue";
  // Once one is taken out there is room for one more, which comes last.
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_TRUE(PostMessageA(hwnd, kThird, 0, 0));
  // One was taken out and one put in, so the queue is back at 10000 and full again.
  EXPECT_FALSE(PostMessageA(hwnd, kThird, 0, 0));
  seen().clear();
  drain();
  // The 9999 messages left of the first fill and the one accepted kThird make 10000. A refused
  // post that had been queued after all would raise the count.
  ASSERT_EQ(messagesOf(hwnd).size(), static_cast<size_t>(kQueueLimit));
  EXPECT_EQ(messagesOf(hwnd).back(), kThird);
}

TEST_F(QueueTest, PostedWmQuitIsAnOrdinaryMessageInOrder) {
  HWND hwnd = makeTopLevel();
  drain();
  PostMessageA(hwnd, WM_QUIT, 0, 0);
  PostMessageA(hwnd, kFirst, 0, 0);
  MSG msg;
  // Unlike the quit of PostQuitMessage, this one keeps its place ahead of kFirst and carries the
  // window it was posted to. The 0 returned does not close the queue, as the next call still gets
  // kFirst.
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.hwnd, hwnd);
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, kFirst);
}

// Adds user and system time of the whole process, all threads included, as seconds. Only the
// difference between two calls says anything about a stretch of code.
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST_F(QueueTest, BlockedGetMessageSleepsUntilTheTimerIsDue) {
  HWND hwnd = makeTopLevel();
  drain();
  constexpr UINT kPeriodMs = 300;
  ASSERT_EQ(SetTimer(hwnd, 5, kPeriodMs, nullptr), 5u);
  double cpuBefore = cpuSeconds();
  DWORD start = GetTickCount();
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  DWORD waited = GetTickCount() - start;
  double cpuUsed = cpuSeconds() - cpuBefore;
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.wParam, 5u);
  // GetTickCount moves in coarse steps, so a wait may read slightly short; anything from 295 ms up
  // passes.
  EXPECT_GE(waited + 5, kPeriodMs);
  // A spinning loop would burn nearly the whole wait; sleeping costs almost nothing.
  EXPECT_LT(cpuUsed, 0.05) << "cpu " << cpuUsed << " s over " << waited << " ms";
}

// A timer never comes before its period has passed, also to a loop that
// keeps peeking and when it was set late in a millisecond; a few rounds make
// such a start all but certain.
TEST_F(QueueTest, ATimerNeverFallsDueBeforeItsPeriod) {
  HWND hwnd = makeTopLevel();
  drain();
  constexpr UINT kPeriodMs = 10;
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    // The clock is read before the timer is set, so the measured wait includes the SetTimer call
    // and cannot come out shorter than the timer's own.
    const auto start = std::chrono::steady_clock::now();
    // Setting id 7 again on the same window replaces the timer of the round before and starts its
    // period afresh.
    ASSERT_EQ(SetTimer(hwnd, 7, kPeriodMs, nullptr), 7u);
    MSG msg;
    // Peeks without a pause, so a timer that came early would be caught at once and not hidden by
    // a sleep.
    while (!PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE)) {}
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(kPeriodMs)) << "round " << round;
  }
  KillTimer(hwnd, 7);
}

TEST_F(QueueTest, TimersRepeatCallTheirProcedureAndStopWhenKilled) {
  HWND hwnd = makeTopLevel();
  drain();
  // A lambda must capture nothing to serve as a plain timer procedure, so the counter is static.
  // It is set to 0 separately because a static keeps its value if the test is run again in the
  // same process.
  static int procCalls;
  procCalls = 0;
  // Without a window the id passed in is not used; the returned one is what KillTimer needs later.
  UINT_PTR id = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++procCalls; });
  ASSERT_NE(id, 0u);
  SetTimer(hwnd, 9, 10, nullptr);
  int windowTimers = 0;
  MSG msg;
  // Runs until both timers have fired twice, which shows that they repeat. The procedure is called
  // from DispatchMessageA, so procCalls would stay at 0 without it.
  while ((procCalls < 2 || windowTimers < 2) && GetMessageA(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_TIMER && msg.hwnd == hwnd) ++windowTimers;
    DispatchMessageA(&msg);
  }
  EXPECT_TRUE(KillTimer(nullptr, id));
  EXPECT_TRUE(KillTimer(hwnd, 9));
  EXPECT_FALSE(KillTimer(hwnd, 9));
  // Three periods of 10 ms pass, enough for a timer that survived KillTimer to fall due and be
  // seen by the peek.
  Sleep(30);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

std::vector<UINT>& hooked() {
  static std::vector<UINT> all;
  return all;
}
HHOOK installedHook;

// Acts only when a message is really taken out, so a peek with PM_NOREMOVE leaves no record. The
// MSG is the one the caller receives, so a changed number is what gets dispatched; the number is
// recorded before the change.
LRESULT CALLBACK getMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    hooked().push_back(msg->message);
    if (msg->message == kFirst) msg->message = kThird;  // hooks may rewrite the message
  }
  return CallNextHookEx(installedHook, code, wParam, lParam);
}

TEST_F(QueueTest, GetMessageHookSeesPostedNotSentAndMayChangeTheMessage) {
  HWND hwnd = makeTopLevel();
  drain();
  hooked().clear();
  installedHook = SetWindowsHookExA(WH_GETMESSAGE, getMessageHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(installedHook, nullptr);
  seen().clear();
  SendMessageA(hwnd, kSecond, 0, 0);
  PostMessageA(hwnd, kFirst, 0, 0);
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_TRUE(hooked().empty());
  drain();
  EXPECT_EQ(hooked(), std::vector<UINT>{kFirst});
  // The sent kSecond reached the window without passing the hook, and the posted kFirst arrived as
  // kThird.
  EXPECT_EQ(messagesOf(hwnd), (std::vector<UINT>{kSecond, kThird}));
  EXPECT_TRUE(UnhookWindowsHookEx(installedHook));
  PostMessageA(hwnd, kFirst, 0, 0);
  drain();
  EXPECT_EQ(hooked().size(), 1u);
}

TEST_F(QueueTest, RegisteredMessagesShareOneNumberPerNameIgnoringCase) {
  UINT request = RegisterWindowMessageA("wm_request");
  // 0xC000 to 0xFFFF is the range set apart for registered messages, clear of the WM_USER numbers
  // a window class picks for itself.
  EXPECT_GE(request, 0xC000u);
  EXPECT_LE(request, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessageA("WM_Request"), request);
  EXPECT_NE(RegisterWindowMessageA("wm_operator"), request);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

}  // namespace
}  // namespace core_test
