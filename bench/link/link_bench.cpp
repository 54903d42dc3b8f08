// What one value across the link costs: a "wm_operator" send to the real
// viewer, which writes the value into Arrived and converts it into the grid
// and both string displays before the send returns. Measured twice: sent
// from this process, linked to the viewer as a calculator would be (the
// send, the conversion and the return alone), and set off as a user does,
// by a click on the real calculator's "Send to Pellix". Beside them, in the
// same run and on the same desktop: the bare cross-process SendMessageA
// round trip to the test peer (what the desktop's own benchmark measures),
// and the same click while the calculator is unlinked, which does nothing
// and so measures the driving alone (the posted click and the marker that
// reports it handled).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "dlgclient.h"
#include "program_ids.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCalculator = "Tarvok 2.1";
constexpr const char* kViewer = "Pellix by Kestrum";
constexpr const char* kPeer = "Bench peer";
constexpr int kEaxField = IDC_EAX;
constexpr int kEaxBox = IDC_EAX_BOX;
constexpr int kSendToPellix = IDC_SEND_TO_PELLIX;
constexpr int kSendRequest = IDC_SEND_REQUEST;
constexpr int kCloseSession = IDC_CLOSE_SESSION;
constexpr int kArrivedField = IDC_ARRIVED;
constexpr int kPeerEcho = 1;  // the desktop test peer's echo command
constexpr LPARAM kLinkRequest = 33;
constexpr LPARAM kLinkClose = 34;

// The programs of the run, each in its own process group, on one desktop.
class Stage {
 public:
  bool setUp() {
    char pattern[] = "/tmp/dlglinkbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return fail("no temporary directory");
    desktop_ = pattern;
    setenv("DLG_DESKTOP", desktop_.c_str(), 1);
    setenv("DLG_DISPLAY", "headless", 1);
    layer::desktop::disconnect();
    client_.setTimeout(dlgclient::kDefaultTimeoutMs);
    if (!start("desktop_peer", "DESK_PEER_CAPTION=" + std::string(kPeer)) || !client_.waitForWindow(kPeer, &peer_)) {
      return fail("desktop_peer did not show: " + client_.lastError());
    }
    if (!start("pellix") || !client_.waitForWindow(kViewer)) return fail("pellix did not show");
    if (!start("tarvok") || !client_.waitForWindow(kCalculator)) return fail("tarvok did not show");
    return client_.setText(kCalculator, kEaxField, "1F") && client_.setCheck(kCalculator, kEaxBox, BST_CHECKED);
  }

  // "Send Request to Pellix" and the two boxes it shows.
  bool link() {
    return client_.click(kCalculator, kSendRequest) && client_.pressOk(std::string(kCalculator)) &&
           client_.pressOk(std::string(kCalculator));
  }

  // "Close Session Pellix": both sides unlinked, no box on either.
  bool unlink() { return client_.click(kCalculator, kCloseSession); }

  void tearDown() {
    for (pid_t pid : running_) kill(-pid, SIGKILL);
    for (pid_t pid : running_) waitpid(pid, nullptr, 0);
    running_.clear();
    layer::desktop::disconnect();
    std::error_code ignored;
    if (!desktop_.empty()) fs::remove_all(desktop_, ignored);
  }

  dlgclient::Client& client() { return client_; }
  HWND peer() const { return peer_; }
  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& why) {
    error_ = why;
    return false;
  }

  bool start(const std::string& name, const std::string& setting = "") {
    const std::string path = (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
    pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      // A benchmark that is stopped early takes its programs with it.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (!setting.empty()) putenv(const_cast<char*>(setting.c_str()));
      execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid < 0) return false;
    setpgid(pid, pid);
    running_.push_back(pid);
    return true;
  }

  std::string desktop_;
  std::vector<pid_t> running_;
  dlgclient::Client client_;
  HWND peer_ = nullptr;
  std::string error_;
};

Stage stage;
bool stageReady = false;
bool linked = false;

// The benchmarks run in any order (interleaved repetitions): each one
// links or unlinks the calculator first, as it needs, outside the timing.
bool setLinked(bool wanted) {
  if (linked != wanted) linked = wanted ? stage.link() : !stage.unlink();
  return linked == wanted;
}

// This process's own sender window, standing in for the calculator's dialog.
HWND createSenderWindow() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "LinkBenchSender";
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, "LinkBenchSender", "Link bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                         nullptr);
}

void BM_BareRoundTrip(benchmark::State& state) {
  if (!stageReady) return state.SkipWithError(stage.error().c_str());
  const UINT deskTest = RegisterWindowMessageA("desk_test");
  LPARAM value = 0;
  for (auto _ : state) {
    if (SendMessageA(stage.peer(), deskTest, kPeerEcho, value) != value + 1) {
      state.SkipWithError("wrong answer from the peer");
      break;
    }
    ++value;
  }
}
BENCHMARK(BM_BareRoundTrip);

// Unlinked, "Send to Pellix" does nothing.
void BM_IdleClick(benchmark::State& state) {
  if (!stageReady) return state.SkipWithError(stage.error().c_str());
  if (!setLinked(false)) return state.SkipWithError(("no unlink: " + stage.client().lastError()).c_str());
  for (auto _ : state) {
    if (!stage.client().click(kCalculator, kSendToPellix)) {
      state.SkipWithError(stage.client().lastError().c_str());
      break;
    }
  }
}
BENCHMARK(BM_IdleClick);

// With the calculator unlinked, the viewer takes this process as its
// partner for the while, and is set free again at the end.
void BM_ValueToViewer(benchmark::State& state) {
  if (!stageReady) return state.SkipWithError(stage.error().c_str());
  if (!setLinked(false)) return state.SkipWithError(("no unlink: " + stage.client().lastError()).c_str());
  HWND viewer = nullptr;
  if (!stage.client().waitForWindow(kViewer, &viewer)) return state.SkipWithError("no viewer");
  HWND sender = createSenderWindow();
  const UINT request = RegisterWindowMessageA("wm_request");
  const UINT value = RegisterWindowMessageA("wm_operator");
  const WPARAM self = reinterpret_cast<WPARAM>(sender);
  SendMessageA(viewer, request, self, kLinkRequest);
  DWORD sent = 0;
  for (auto _ : state) SendMessageA(viewer, value, self, static_cast<LPARAM>(++sent));
  SendMessageA(viewer, request, self, kLinkClose);
  char expected[16];
  std::snprintf(expected, sizeof expected, "%lX", static_cast<unsigned long>(sent));
  std::string arrived;
  if (!stage.client().getText(kViewer, kArrivedField, arrived) || arrived != expected) {
    state.SkipWithError(("the values did not arrive: \"" + arrived + "\"").c_str());
  }
  DestroyWindow(sender);
}
BENCHMARK(BM_ValueToViewer);

void BM_ValueAcrossLink(benchmark::State& state) {
  if (!stageReady) return state.SkipWithError(stage.error().c_str());
  if (!setLinked(true)) return state.SkipWithError(("no link: " + stage.client().lastError()).c_str());
  if (!stage.client().setText(kViewer, kArrivedField, "")) return state.SkipWithError("viewer gone");
  for (auto _ : state) {
    if (!stage.client().click(kCalculator, kSendToPellix)) {
      state.SkipWithError(stage.client().lastError().c_str());
      break;
    }
  }
  // The last value must have arrived: a benchmark of a broken link is no benchmark.
  std::string arrived;
  if (!stage.client().getText(kViewer, kArrivedField, arrived) || arrived != "1F") {
    state.SkipWithError(("the value did not arrive: \"" + arrived + "\"").c_str());
  }
}
BENCHMARK(BM_ValueAcrossLink);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  stageReady = stage.setUp();
  if (!stageReady) std::fprintf(stderr, "link_bench: %s\n", stage.error().c_str());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  stage.tearDown();
  return 0;
}
