// A flood of posts: beyond what a queue may hold they fail with the
// documented error, in the receiver's process and in the sender's.
#include <poll.h>

#include "desktop/desktop.h"
#include "hardening_fixture.h"

namespace hardening_test {
namespace {

using FloodTest = HardeningTest;

constexpr int kPosts = 20000;
// The queue's documented size; a few of the calculator's own messages may
// be waiting in it already.
constexpr int kQueueLimit = 10000;
constexpr int kOwnMessagesAtMost = 100;
constexpr LPARAM kLinkRequest = 33;

// A stand-in for the viewer, in this process: a "#32770" with the viewer's
// caption, which the calculator's request finds and sends to. While that
// send waits, the calculator takes in posts but dispatches none of them,
// so the posts made from inside it fill its queue.
struct FakeViewer {
  static inline UINT request = 0;
  static inline HWND calculator = nullptr;
  static inline WNDPROC dialogProc = nullptr;
  static inline int accepted = 0;
  static inline int overQuota = 0;
  static inline int otherFailures = 0;

  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == request && lParam == kLinkRequest) {
      for (int i = 0; i < kPosts; ++i) {
        if (PostMessageA(calculator, WM_NULL, 0, 0)) {
          ++accepted;
        } else if (GetLastError() == ERROR_NOT_ENOUGH_QUOTA) {
          ++overQuota;
        } else {
          ++otherFailures;
        }
      }
      return FALSE;
    }
    return CallWindowProcA(dialogProc, hwnd, msg, wParam, lParam);
  }
};

TEST_F(FloodTest, PostsBeyondTheQueueLimitFailWithNotEnoughQuota) {
  const pid_t calculator = startCalculator();
  FakeViewer::request = RegisterWindowMessageA("wm_request");
  FakeViewer::calculator = windowOf(kCalculator);
  HWND viewer =
      CreateWindowExA(0, "#32770", kViewer, WS_POPUP | WS_CAPTION, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(viewer, nullptr);
  FakeViewer::dialogProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(viewer, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FakeViewer::proc)));
  ShowWindow(viewer, SW_SHOW);

  ASSERT_TRUE(client.click(kCalculator, IDC_SEND_REQUEST)) << client.lastError();
  // OK on "Pellix caricato" lets the request go out; this process serves it
  // while it waits for OK to be handled.
  ASSERT_TRUE(client.pressOk(std::string(kCalculator))) << client.lastError();
  DestroyWindow(viewer);

  EXPECT_EQ(FakeViewer::accepted + FakeViewer::overQuota, kPosts) << FakeViewer::otherFailures << " other failures";
  EXPECT_LE(FakeViewer::accepted, kQueueLimit);
  EXPECT_GE(FakeViewer::accepted, kQueueLimit - kOwnMessagesAtMost);
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
}

// Posts on credit that no answer granted take no room: a peer that writes
// them anyway is logged and ignored, and none of them is dispatched (one
// WM_CLOSE among them would end the calculator).
TEST_F(FloodTest, PostsOnCreditThatWereNeverGrantedAreDropped) {
  constexpr int kPostsAhead = 100;
  constexpr int kAnswerWaitMs = 10000;
  const pid_t calculator = startCalculator();
  const HWND dialog = windowOf(kCalculator);
  RawConnection raw(endpointOf(dialog));
  ASSERT_TRUE(raw.connected());
  layer::desktop::Frame ahead;
  ahead.type = layer::desktop::FrameType::PostAhead;
  ahead.hwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dialog));
  ahead.msg = WM_CLOSE;
  for (int i = 0; i < kPostsAhead; ++i) ASSERT_TRUE(raw.writeFrame(ahead, kAnswerWaitMs));
  // Frames are handled in order: an answer behind them means all were seen.
  layer::desktop::Frame find;
  find.type = layer::desktop::FrameType::FindChild;
  find.sequence = 1;
  find.hwnd = ahead.hwnd;
  find.wparam = IDC_EAX;
  ASSERT_TRUE(raw.writeFrame(find, kAnswerWaitMs));
  layer::desktop::Frame answer;
  ASSERT_TRUE(raw.readFrame(answer, kAnswerWaitMs));
  EXPECT_EQ(answer.sequence, 1u);
  EXPECT_GE(countErrorLines("beyond its credit"), 1) << errorsSoFar();
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
}

}  // namespace
}  // namespace hardening_test
