// What a burst of posts to a window of another process costs: a million
// PostMessageA calls to the test peer, which dispatches them as they come,
// timed until the last one returned. Beside the time: how many the
// receiver's full queue refused, how long the receiver took to dispatch the
// rest, and how much resident memory the burst left behind in either
// process once all was dispatched (VmRSS after against before).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench_process.h"
#include "desktop/desktop.h"
#include "proc_status.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPosts = 1000000;
constexpr int kStartWaitMs = 5000;
constexpr int kDrainWaitMs = 120000;
constexpr const char* kPeerCaption = "Post bench peer";

// The peer on a desktop of its own, for the whole run.
class Stage {
 public:
  bool setUp() {
    char pattern[] = "/tmp/dlgpostbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    desktop_ = pattern;
    setenv("DLG_DESKTOP", desktop_.c_str(), 1);
    setenv("DLG_DISPLAY", "headless", 1);
    layer::desktop::disconnect();
    peer_ = bench::launchProgram(bench::besideMe("desktop_peer"), {}, {{"DESK_PEER_CAPTION", kPeerCaption}},
                                 bench::Streams::Inherited);
    for (int waited = 0; window_ == nullptr && waited < kStartWaitMs; waited += 10) {
      window_ = FindWindowA("DeskPeer", kPeerCaption);
      if (window_ == nullptr) usleep(10000);
    }
    return window_ != nullptr;
  }

  void tearDown() {
    if (peer_ > 0) {
      kill(peer_, SIGKILL);
      waitpid(peer_, nullptr, 0);
    }
    layer::desktop::disconnect();
    std::error_code ignored;
    if (!desktop_.empty()) fs::remove_all(desktop_, ignored);
  }

  HWND window() const { return window_; }
  pid_t peer() const { return peer_; }

 private:
  std::string desktop_;
  pid_t peer_ = 0;
  HWND window_ = nullptr;
};

Stage stage;
bool stageReady = false;

void BM_MillionPostsAcrossProcesses(benchmark::State& state) {
  if (!stageReady) return state.SkipWithError("desktop_peer did not show its window");
  HWND peer = stage.window();
  long refused = 0, failed = 0;
  double drainMs = 0;
  long peerBefore = 0, peerAfter = 0, ownBefore = 0, ownAfter = 0;
  for (auto _ : state) {
    // Whatever an earlier round left is dispatched first.
    layer::desktop::waitUntilHandled(peer, kDrainWaitMs);
    peerBefore = bench::statusKb(stage.peer(), "VmRSS");
    ownBefore = bench::statusKb(getpid(), "VmRSS");
    const auto start = Clock::now();
    for (int i = 0; i < kPosts; ++i) {
      if (PostMessageA(peer, WM_NULL, static_cast<WPARAM>(i), 0)) continue;
      if (GetLastError() == ERROR_NOT_ENOUGH_QUOTA) {
        ++refused;
      } else {
        ++failed;
      }
    }
    const auto posted = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(posted - start).count());
    if (layer::desktop::waitUntilHandled(peer, kDrainWaitMs) != layer::desktop::MarkerOutcome::Handled) {
      state.SkipWithError("the peer did not dispatch the posts");
      break;
    }
    drainMs = std::chrono::duration<double, std::milli>(Clock::now() - posted).count();
    peerAfter = bench::statusKb(stage.peer(), "VmRSS");
    ownAfter = bench::statusKb(getpid(), "VmRSS");
  }
  if (failed > 0) state.SkipWithError("posts failed with other errors than a full queue");
  state.counters["refused"] = static_cast<double>(refused);
  state.counters["drain_after_ms"] = drainMs;
  state.counters["receiver_rss_growth_kB"] = static_cast<double>(peerAfter - peerBefore);
  state.counters["sender_rss_growth_kB"] = static_cast<double>(ownAfter - ownBefore);
}
BENCHMARK(BM_MillionPostsAcrossProcesses)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  stageReady = stage.setUp();
  benchmark::RunSpecifiedBenchmarks();
  stage.tearDown();
  benchmark::Shutdown();
  return 0;
}
