// The desktop between real programs: the test peer (desktop_peer) runs in
// its own process on this case's private desktop, and this process talks to
// it through the Win32 calls, as the two dialog programs talk to each other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <string>

#include "desktop/desktop.h"
#include "desktop/endpoint.h"
#include "desktop/frame.h"
#include "desktop/paths.h"
#include "harness.h"
#include "peer_commands.h"

namespace {

using namespace desktop_test;

constexpr const char* kPeerCaption = "Peer B";
constexpr const char* kPeerDialogCaption = "Peer B dialog";
constexpr int kExitWaitMs = 5000;

// This process's own window, which the peer sends back to.
struct LocalSide {
  static inline UINT deskTest = 0;
  static inline bool sending = false;
  static inline std::vector<std::pair<LPARAM, bool>> served;  // value, arrived while sending

  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == deskTest && wParam == kEcho) {
      served.emplace_back(lParam, sending);
      return lParam + 1;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
};

class DesktopProcessTest : public harness::EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    deskTest_ = RegisterWindowMessageA("desk_test");
    peer_ = start("desktop_peer", {}, {std::string("DESK_PEER_CAPTION=") + kPeerCaption});
    ASSERT_TRUE(client.waitForWindow(kPeerCaption, &peerWindow_)) << client.lastError();
  }
  void TearDown() override {
    if (local_ != nullptr) DestroyWindow(local_);
    EndToEndTest::TearDown();
  }

  HWND createLocalWindow() {
    LocalSide::deskTest = deskTest_;
    LocalSide::served.clear();
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = LocalSide::proc;
    windowClass.lpszClassName = "DeskTestSide";
    RegisterClassA(&windowClass);  // fails harmlessly from the second case on
    local_ = CreateWindowExA(0, "DeskTestSide", "Side A", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    return local_;
  }

  LRESULT askPeer(PeerCommand command, LPARAM value = 0) {
    return SendMessageA(peerWindow_, deskTest_, command, value);
  }

  UINT deskTest_ = 0;
  pid_t peer_ = 0;
  HWND peerWindow_ = nullptr;
  HWND local_ = nullptr;
};

TEST_F(DesktopProcessTest, SendReturnsTheReceiversResult) {
  EXPECT_EQ(askPeer(kEcho, 0x7FFFFFFE), 0x7FFFFFFF);
  EXPECT_EQ(askPeer(kInSend), TRUE);
}

TEST_F(DesktopProcessTest, NestedReplyIsHandledBeforeTheSendReturns) {
  HWND side = createLocalWindow();
  ASSERT_NE(side, nullptr);
  LocalSide::sending = true;
  LRESULT result = askPeer(kCallBack, reinterpret_cast<LPARAM>(side));
  LocalSide::sending = false;
  EXPECT_EQ(result, 142);
  ASSERT_EQ(LocalSide::served.size(), 1u);
  EXPECT_EQ(LocalSide::served[0].first, 41);
  EXPECT_TRUE(LocalSide::served[0].second) << "the reply was not served inside the send";
}

TEST_F(DesktopProcessTest, ReceiverKilledWhileWeWaitReleasesUs) {
  // A send waits without a time limit, so returning at all means the
  // receiver's death released it.
  EXPECT_EQ(askPeer(kDie), 0);
  int status = 0;
  ASSERT_TRUE(waitForExit(peer_, kExitWaitMs, status));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // Its windows are gone from the desktop, and sends to them end at once.
  EXPECT_EQ(FindWindowA(nullptr, kPeerCaption), nullptr);
  EXPECT_FALSE(IsWindow(peerWindow_));
  EXPECT_EQ(askPeer(kEcho, 1), 0);
}

TEST_F(DesktopProcessTest, AtomsAgreeAcrossProcesses) {
  const UINT here = RegisterWindowMessageA("WM_Request");
  EXPECT_GE(here, 0xC000u);
  EXPECT_EQ(static_cast<UINT>(askPeer(kAtom)), here);
}

TEST_F(DesktopProcessTest, FindWindowSeesTheDialogOfAnotherProcessUntilItEnds) {
  HWND dialog = FindWindowA("#32770", "peer b DIALOG");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(FindWindowA(nullptr, kPeerDialogCaption), dialog);
  EXPECT_EQ(FindWindowA("#32770", kPeerCaption), nullptr) << "matched a window of another class";
  EXPECT_EQ(FindWindowA("#32770", "Peer B dia"), nullptr) << "matched part of a caption";
  DWORD pid = 0;
  GetWindowThreadProcessId(dialog, &pid);
  EXPECT_EQ(static_cast<pid_t>(pid), peer_);
  EXPECT_TRUE(IsWindow(dialog));

  askPeer(kQuit);
  int status = 0;
  ASSERT_TRUE(waitForExit(peer_, kExitWaitMs, status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(FindWindowA("#32770", kPeerDialogCaption), nullptr);
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(DesktopProcessTest, WindowTextIsCopiedBothWaysWithinTheBuffer) {
  const char* text = "Caf\xE8 au lait";
  SendMessageA(peerWindow_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  char buffer[64];
  EXPECT_EQ(SendMessageA(peerWindow_, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)),
            static_cast<LRESULT>(std::strlen(text)));
  EXPECT_STREQ(buffer, text);
  char small[5];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(SendMessageA(peerWindow_, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 4);
  EXPECT_STREQ(small, "Caf\xE8");
}

TEST_F(DesktopProcessTest, PointerCarryingMessagesAreRefused) {
  NMHDR header = {peerWindow_, 1, 0};
  EXPECT_EQ(SendMessageA(peerWindow_, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header)), 0);
  EXPECT_FALSE(PostMessageA(peerWindow_, WM_TIMER, 1, reinterpret_cast<LPARAM>(&header)));
  EXPECT_EQ(askPeer(kEcho, 1), 2) << "the peer did not survive";
}

TEST_F(DesktopProcessTest, PostsArriveInOrderAndTheMarkerFollowsThem) {
  for (LPARAM value = 1; value <= 20; ++value) {
    ASSERT_TRUE(PostMessageA(peerWindow_, deskTest_, kRemember, value));
  }
  EXPECT_EQ(layer::desktop::waitUntilHandled(peerWindow_, kExitWaitMs), layer::desktop::MarkerOutcome::Handled);
  EXPECT_EQ(askPeer(kRecall), 20);
}

// Posts go on credit: while the receiver has room set aside for this
// process they return at once, even with the receiver stopped and reading
// nothing. Only once the credit is used up does a post wait for an answer,
// which a stopped receiver does not give within the limit.
TEST_F(DesktopProcessTest, PostsReturnAtOnceWhileTheirCreditLasts) {
  constexpr int kLimitMs = 300;
  constexpr int kOnCredit = 500;
  constexpr int kMostPosts = 20000;
  client.setTimeout(kLimitMs);
  // The first post waits for its answer, which grants the credit.
  ASSERT_TRUE(PostMessageA(peerWindow_, deskTest_, kRemember, 1));
  ASSERT_EQ(kill(peer_, SIGSTOP), 0);
  for (LPARAM value = 2; value < 2 + kOnCredit; ++value) {
    ASSERT_TRUE(PostMessageA(peerWindow_, deskTest_, kRemember, value)) << value << ": " << GetLastError();
  }
  LPARAM value = 2 + kOnCredit;
  for (; value < kMostPosts && PostMessageA(peerWindow_, deskTest_, kRemember, value); ++value) {}
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  // No more than the queue holds was taken on credit.
  EXPECT_LE(value, 10000 + 1);
  ASSERT_EQ(kill(peer_, SIGCONT), 0);
  client.setTimeout(dlgclient::kDefaultTimeoutMs);
  EXPECT_EQ(layer::desktop::waitUntilHandled(peerWindow_, kExitWaitMs), layer::desktop::MarkerOutcome::Handled);
  // The post that gave up waiting still came, behind all the others.
  EXPECT_EQ(askPeer(kRecall), value);
}

// A post that is answered once it was handled: each way it can end, in one
// request. The first case's post must have been dispatched when it returns.
TEST_F(DesktopProcessTest, PostAndWaitTellsWhatBecameOfThePost) {
  using Outcome = layer::desktop::PostAndWaitOutcome;
  const HWND missing = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(peerWindow_) + 0x7000);
  const HWND boxButton = layer::desktop::findRemoteChild(peerWindow_, kPeerBoxButtonId);
  ASSERT_NE(boxButton, nullptr);
  struct Case {
    const char* name;
    HWND target;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    Outcome expected;
  } cases[] = {
      {"handled", peerWindow_, deskTest_, kRemember, 77, Outcome::Handled},
      {"a pointer", peerWindow_, WM_TIMER, 1, 0x1000, Outcome::Refused},
      {"no such window", missing, deskTest_, kRemember, 1, Outcome::NoWindow},
      {"a box shows", boxButton, BM_CLICK, 0, 0, Outcome::ModalShown},
      // Last: the peer dies while it handles the message.
      {"the program ends", peerWindow_, deskTest_, kDie, 0, Outcome::ProcessEnded},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layer::desktop::postRemoteAndWait(c.target, c.msg, c.wParam, c.lParam, kExitWaitMs), c.expected)
        << c.name;
    if (c.expected == Outcome::Handled) {
      EXPECT_EQ(askPeer(kRecall), 77) << c.name;
    }
  }
  int status = 0;
  ASSERT_TRUE(waitForExit(peer_, kExitWaitMs, status));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(layer::desktop::postRemoteAndWait(peerWindow_, deskTest_, kRemember, 1, kExitWaitMs), Outcome::NoWindow);
}

// The client uses a control it found before again; once the program made
// that control anew, the old handle is gone, and the client finds the new
// control by its id as if it had never met the old one.
TEST_F(DesktopProcessTest, ClientFindsAControlAgainOnceItWasMadeAnew) {
  ASSERT_TRUE(client.setText(kPeerCaption, kPeerEditId, "first")) << client.lastError();
  ASSERT_TRUE(client.setCheck(kPeerCaption, kPeerCheckId, BST_CHECKED)) << client.lastError();
  const HWND oldEdit = layer::desktop::findRemoteChild(peerWindow_, kPeerEditId);
  ASSERT_EQ(askPeer(kRebuildControls), TRUE);
  ASSERT_NE(layer::desktop::findRemoteChild(peerWindow_, kPeerEditId), oldEdit);
  std::string text;
  int check = -1;
  ASSERT_TRUE(client.getText(kPeerCaption, kPeerEditId, text)) << client.lastError();
  ASSERT_TRUE(client.getCheck(kPeerCaption, kPeerCheckId, check)) << client.lastError();
  EXPECT_EQ(text, "start");
  EXPECT_EQ(check, BST_UNCHECKED);
  // Each call on controls made anew reaches them: the kept handles are renewed.
  struct Step {
    const char* name;
    bool (*run)(dlgclient::Client&);
    bool (*took)(dlgclient::Client&);
  } steps[] = {
      {"set", [](dlgclient::Client& c) { return c.setText(kPeerCaption, kPeerEditId, "second"); },
       [](dlgclient::Client& c) {
         std::string now;
         return c.getText(kPeerCaption, kPeerEditId, now) && now == "second";
       }},
      {"click", [](dlgclient::Client& c) { return c.click(kPeerCaption, kPeerCheckId); },
       [](dlgclient::Client& c) {
         int now = -1;
         return c.getCheck(kPeerCaption, kPeerCheckId, now) && now == BST_CHECKED;
       }},
  };
  for (const Step& step : steps) {
    ASSERT_EQ(askPeer(kRebuildControls), TRUE) << step.name;
    EXPECT_TRUE(step.run(client)) << step.name << ": " << client.lastError();
    EXPECT_TRUE(step.took(client)) << step.name << ": " << client.lastError();
  }
}

// A peer that does not answer within the limit: the send gives up with
// ERROR_TIMEOUT, where Win32 would wait for ever. While the peer still owes
// that answer, SMTO_ABORTIFHUNG does not wait at all; the late answer, once
// it comes, is dropped without a word.
TEST_F(DesktopProcessTest, ASendToAPeerThatDoesNotAnswerGivesUpWithErrorTimeout) {
  using Clock = std::chrono::steady_clock;
  auto msSince = [](Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  };
  constexpr int kLimitMs = 300;
  constexpr LPARAM kBusyMs = 1500;
  client.setTimeout(kLimitMs);
  ASSERT_TRUE(PostMessageA(peerWindow_, deskTest_, kBusy, kBusyMs));
  testing::internal::CaptureStderr();
  auto start = Clock::now();
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(askPeer(kEcho, 1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_GE(msSince(start), kLimitMs - 50);
  EXPECT_LT(msSince(start), kBusyMs);

  DWORD_PTR result = 7;
  start = Clock::now();
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(SendMessageTimeoutA(peerWindow_, deskTest_, kEcho, 1, SMTO_ABORTIFHUNG, 5000, &result), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(result, 0u);
  EXPECT_LT(msSince(start), kLimitMs);

  // A limit of its own: the busy peer answers in time for this one.
  EXPECT_NE(SendMessageTimeoutA(peerWindow_, deskTest_, kEcho, 1, SMTO_NORMAL, 10000, &result), 0);
  EXPECT_EQ(result, 2u);
  // The late answer came before it: the peer answers again.
  EXPECT_NE(SendMessageTimeoutA(peerWindow_, deskTest_, kEcho, 4, SMTO_ABORTIFHUNG, 10000, &result), 0);
  EXPECT_EQ(result, 5u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  client.setTimeout(dlgclient::kDefaultTimeoutMs);
}

TEST_F(DesktopProcessTest, DeadOrUnknownHandlesAnswerAtOnce) {
  EXPECT_EQ(SendMessageA(nullptr, deskTest_, kEcho, 1), 0);
  // A slot nobody holds, a handle without a window number, one above 32 bits.
  for (uintptr_t handle : {uintptr_t{0x0FFF0001}, uintptr_t{0xFFF00000}, uintptr_t{0x1234567890}}) {
    HWND hwnd = reinterpret_cast<HWND>(handle);
    EXPECT_EQ(SendMessageA(hwnd, deskTest_, kEcho, 1), 0) << handle;
    // A null handle posts to the thread's own queue, as documented, so it succeeds.
    if (hwnd != nullptr) {
      EXPECT_FALSE(PostMessageA(hwnd, deskTest_, kEcho, 1)) << handle;
    }
  }
  // A handle of the live peer's slot that names no window of it.
  HWND missing = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(peerWindow_) + 0x7000);
  EXPECT_EQ(SendMessageA(missing, deskTest_, kEcho, 1), 0);
}

TEST_F(DesktopProcessTest, MalformedFramesDoNotHurtTheReceiver) {
  const uint32_t slot = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peerWindow_) >> 20);
  const std::string path = layer::desktop::endpointPath(desktopPath(), static_cast<int>(slot));
  layer::desktop::Endpoint raw;
  std::vector<unsigned char> garbage(200, 0xAB);
  ASSERT_TRUE(raw.sendRawForTest(path, garbage));
  layer::desktop::Frame lying;
  lying.type = layer::desktop::FrameType::Send;
  lying.sequence = 1;
  lying.hwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peerWindow_));
  lying.msg = WM_GETTEXT;
  lying.payload = "text where none belongs";
  layer::desktop::Endpoint second;
  ASSERT_TRUE(second.sendRawForTest(path, layer::desktop::encodeFrame(lying)));
  EXPECT_EQ(askPeer(kEcho, 5), 6);
}

// A control's text by its id in one request; a missing control, or an id
// no control can have, comes back as no control rather than as a failure.
TEST_F(DesktopProcessTest, ItemTextReadsAControlByItsIdInOneRequest) {
  const char* text = "Caf\xE8";
  ASSERT_TRUE(SendMessageA(layer::desktop::findRemoteChild(peerWindow_, kPeerEditId), WM_SETTEXT, 0,
                           reinterpret_cast<LPARAM>(text)));
  HWND child = nullptr;
  std::string read;
  ASSERT_TRUE(layer::desktop::readRemoteItemText(peerWindow_, kPeerEditId, child, read));
  EXPECT_EQ(child, layer::desktop::findRemoteChild(peerWindow_, kPeerEditId));
  EXPECT_EQ(read, text);
  for (int id : {999, -1, 0x10000}) {
    read = "left over";
    EXPECT_TRUE(layer::desktop::readRemoteItemText(peerWindow_, id, child, read)) << id;
    EXPECT_EQ(child, nullptr) << id;
    EXPECT_EQ(read, "") << id;
  }
  // A process that is gone gives no answer at all.
  askPeer(kQuit);
  int status = 0;
  ASSERT_TRUE(waitForExit(peer_, kExitWaitMs, status));
  EXPECT_FALSE(layer::desktop::readRemoteItemText(peerWindow_, kPeerEditId, child, read));
}

// Captions may collide; the client then drives the newest window.
TEST_F(DesktopProcessTest, ClientPicksTheNewestOfTwoWindowsWithOneCaption) {
  const pid_t second = start("desktop_peer", {}, {std::string("DESK_PEER_CAPTION=") + kPeerCaption});
  HWND newer = nullptr;
  for (int tries = 0; newer == nullptr && tries < 500; ++tries) {
    for (const auto& window : client.windows()) {
      if (window.pid == second && window.visible && window.caption == kPeerCaption) newer = window.handle;
    }
    if (newer == nullptr) usleep(10000);
  }
  ASSERT_NE(newer, nullptr);
  ASSERT_TRUE(client.setText(kPeerCaption, kPeerEditId, "second")) << client.lastError();
  auto textOf = [](HWND window) {
    char text[32] = {};
    SendMessageA(layer::desktop::findRemoteChild(window, kPeerEditId), WM_GETTEXT, sizeof text,
                 reinterpret_cast<LPARAM>(text));
    return std::string(text);
  };
  EXPECT_EQ(textOf(newer), "second");
  EXPECT_EQ(textOf(peerWindow_), "start");
}

}  // namespace
