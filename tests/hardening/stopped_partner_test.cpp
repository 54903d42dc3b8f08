// A partner that stops (Ctrl+Z on a program started from a terminal, a
// debugger): the other program's send to it gives up after the send limit,
// its input comes back, its exit notice waits a second at most, and once
// the partner goes on the link works again.
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>

#include "hardening_fixture.h"

namespace hardening_test {
namespace {

using Clock = std::chrono::steady_clock;

// Shorter than the default of 5 s, so the table runs in a few seconds a row;
// long enough that the exit notice (1 s) is clearly shorter.
constexpr int kSendLimitMs = 4000;
constexpr int kExitNoticeMs = 1000;
// What a loaded machine may add to a wait.
constexpr int kSlackMs = 2500;
constexpr int kClientWaitMs = 20000;

enum class Stopped { Viewer, Calculator };
enum class Action { SendValue, CloseSession, Exit, CloseBox };

struct Case {
  const char* name;
  Stopped stopped;
  Action action;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

int msSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The state letter of /proc/PID/stat ('T' when stopped by a signal).
char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const size_t close = text.rfind(") ");
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

class StoppedPartnerTest : public HardeningTest, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    // The programs inherit the limit.
    setenv("DLG_SEND_TIMEOUT_MS", std::to_string(kSendLimitMs).c_str(), 1);
    HardeningTest::SetUp();
    client.setTimeout(kClientWaitMs);
  }
  void TearDown() override {
    for (pid_t pid : stopped_) kill(pid, SIGCONT);
    HardeningTest::TearDown();
    unsetenv("DLG_SEND_TIMEOUT_MS");
  }

  // "Send Request to Pellix", OK on "Pellix caricato", then OK on "Accepted".
  void link() {
    ASSERT_TRUE(client.click(kCalculator, IDC_SEND_REQUEST)) << client.lastError();
    ASSERT_TRUE(client.pressOk(std::string(kCalculator))) << client.lastError();
    expectBox(kCalculator, "Accepted");
  }

  void expectBox(const char* owner, const std::string& text) {
    dlgclient::MessageBoxInfo box;
    ASSERT_TRUE(client.waitForMessageBox(std::string(owner), box)) << client.lastError();
    EXPECT_EQ(box.text, text);
    ASSERT_TRUE(client.pressOk(std::string(owner))) << client.lastError();
  }

  void stop(pid_t pid) {
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    stopped_.push_back(pid);
    const auto start = Clock::now();
    while (processState(pid) != 'T' && msSince(start) < kClientWaitMs) poll(nullptr, 0, 5);
    ASSERT_EQ(processState(pid), 'T');
  }

  void resume(pid_t pid) {
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    std::erase(stopped_, pid);
  }

  // Waits until control `id` of `caption` reads `text`.
  void expectTextSoon(const char* caption, int id, const std::string& text) {
    std::string seen;
    const auto start = Clock::now();
    while (msSince(start) < kClientWaitMs) {
      if (client.getText(caption, id, seen) && seen == text) return;
      poll(nullptr, 0, 10);
    }
    EXPECT_EQ(seen, text) << "control " << id << " of " << caption;
  }

  // The action on the program that still runs; how long until its input came back.
  int act(Action action, Stopped stopped) {
    const bool calculatorActs = stopped == Stopped::Viewer;
    const char* actor = calculatorActs ? kCalculator : kViewer;
    const auto start = Clock::now();
    bool done = false;
    switch (action) {
      case Action::SendValue: done = client.click(actor, calculatorActs ? IDC_SEND_TO_PELLIX : IDC_SEND); break;
      case Action::CloseSession: done = client.click(actor, IDC_CLOSE_SESSION); break;
      case Action::Exit: done = client.command(actor, calculatorActs ? program_ids::kCalculatorExit : IDM_EXIT); break;
      case Action::CloseBox: done = client.close(actor); break;
    }
    EXPECT_TRUE(done) << client.lastError();
    return msSince(start);
  }

  std::vector<pid_t> stopped_;
};

TEST_P(StoppedPartnerTest, InputComesBackAndTheLinkWorksAfterwards) {
  const Case& c = GetParam();
  pid_t viewer = startViewer();
  pid_t calculator = startCalculator();
  link();
  // What the sends carry: Eax in the calculator, Arrived in the viewer.
  ASSERT_TRUE(client.setText(kCalculator, IDC_EAX, "1F"));
  ASSERT_TRUE(client.setCheck(kCalculator, IDC_EAX_BOX, BST_CHECKED));
  ASSERT_TRUE(client.setText(kViewer, IDC_ARRIVED, "5"));
  ASSERT_TRUE(client.setCheck(kViewer, IDC_ARRIVED_RADIO, BST_CHECKED));

  const bool viewerStops = c.stopped == Stopped::Viewer;
  const pid_t stoppedPid = viewerStops ? viewer : calculator;
  const pid_t actor = viewerStops ? calculator : viewer;
  const char* actorCaption = viewerStops ? kCalculator : kViewer;
  stop(stoppedPid);
  const int tookMs = act(c.action, c.stopped);
  const bool ends = c.action == Action::Exit || c.action == Action::CloseBox;
  if (ends) {
    int status = 0;
    const auto start = Clock::now();
    ASSERT_TRUE(waitForExit(actor, kExitNoticeMs + kSlackMs, status)) << actorCaption << " did not end";
    const int endedAfterMs = tookMs + msSince(start);
    // The exit notice waits its second, never the whole send limit.
    EXPECT_GE(endedAfterMs, kExitNoticeMs - 100);
    EXPECT_LT(endedAfterMs, kSendLimitMs);
  } else {
    // The send gave up after the limit, and the program answers again at once.
    EXPECT_GE(tookMs, kSendLimitMs - 100);
    EXPECT_LE(tookMs, kSendLimitMs + kSlackMs);
    expectAliveAndAnswering(actor, actorCaption, viewerStops ? IDC_EAX : IDC_ARRIVED);
  }
  resume(stoppedPid);
  expectAliveAndAnswering(stoppedPid, viewerStops ? kViewer : kCalculator, viewerStops ? IDC_ARRIVED : IDC_EAX);

  switch (c.action) {
    case Action::SendValue:
      // The late value arrives, and the next one goes at once.
      if (viewerStops) {
        expectTextSoon(kViewer, IDC_ARRIVED, "1F");
        ASSERT_TRUE(client.setText(kCalculator, IDC_EAX, "2A"));
        EXPECT_LT(act(c.action, c.stopped), kSendLimitMs);
        expectTextSoon(kViewer, IDC_ARRIVED, "2A");
      } else {
        expectTextSoon(kCalculator, IDC_RECIVED, "5");
        ASSERT_TRUE(client.setText(kViewer, IDC_ARRIVED, "6"));
        // Send leaves the viewer's radio buttons clear: Arrived is chosen again.
        ASSERT_TRUE(client.setCheck(kViewer, IDC_ARRIVED_RADIO, BST_CHECKED));
        EXPECT_LT(act(c.action, c.stopped), kSendLimitMs);
        expectTextSoon(kCalculator, IDC_RECIVED, "6");
      }
      break;
    case Action::CloseSession:
      // The viewer took the late LinkClose and is free for a new request.
      link();
      ASSERT_TRUE(client.click(kCalculator, IDC_SEND_TO_PELLIX)) << client.lastError();
      expectTextSoon(kViewer, IDC_ARRIVED, "1F");
      break;
    case Action::Exit:
    case Action::CloseBox:
      if (viewerStops) {
        // The viewer took the late exit notice: a new calculator links with it.
        calculator = startCalculator();
      } else {
        // The calculator took the late exit notice and says so; a new viewer links with it.
        expectBox(kCalculator, "Cancelled");
        viewer = startViewer();
      }
      link();
      break;
  }
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
  expectAliveAndAnswering(viewer, kViewer, IDC_ARRIVED);
}

INSTANTIATE_TEST_SUITE_P(Table, StoppedPartnerTest,
                         testing::Values(Case{"ViewerStoppedSendToPellix", Stopped::Viewer, Action::SendValue},
                                         Case{"ViewerStoppedCloseSession", Stopped::Viewer, Action::CloseSession},
                                         Case{"ViewerStoppedExit", Stopped::Viewer, Action::Exit},
                                         Case{"ViewerStoppedCloseBox", Stopped::Viewer, Action::CloseBox},
                                         Case{"CalculatorStoppedSend", Stopped::Calculator, Action::SendValue},
                                         Case{"CalculatorStoppedExit", Stopped::Calculator, Action::Exit},
                                         Case{"CalculatorStoppedCloseBox", Stopped::Calculator, Action::CloseBox}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hardening_test
