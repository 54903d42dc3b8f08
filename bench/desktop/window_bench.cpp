// What finding and listing windows of the desktop cost: FindWindowA for the
// newest of 1,000 top-level windows of another process (every entry is
// looked at), and a whole listing through EnumWindows. Beside the time, each
// reports its cost per window, and the system calls per window counted in a
// traced copy of this process that repeats the same lookups.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "desktop/desktop.h"
#include "system_calls.h"

namespace {

constexpr int kWindows = 1000;
constexpr int kTracedRepeats = 3;
constexpr const char* kBenchClass = "BenchWindow";

std::string captionOf(int number) { return "Bench window " + std::to_string(number); }

// A process holding `count` hidden top-level windows on the desktop named by
// DLG_DESKTOP, until it is killed.
class WindowHolder {
 public:
  explicit WindowHolder(int count) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      WNDCLASSA windowClass = {};
      windowClass.lpfnWndProc = DefWindowProcA;
      windowClass.lpszClassName = kBenchClass;
      RegisterClassA(&windowClass);
      int made = 0;
      for (int i = 0; i < count; ++i) {
        // One pixel each: the windows are only there to be found.
        if (CreateWindowExA(0, kBenchClass, captionOf(i).c_str(), WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr) != nullptr) {
          ++made;
        }
      }
      const char answer = made == count ? 'y' : 'n';
      (void)!write(ready[1], &answer, 1);
      for (;;) pause();
    }
    close(ready[1]);
    char answer = 'n';
    ok_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
  }
  ~WindowHolder() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ok() const { return ok_; }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
};

// A private desktop for one benchmark, joined by this process afterwards.
class BenchDesktop {
 public:
  BenchDesktop() {
    char pattern[] = "/tmp/dlgbench-XXXXXX";
    path_ = mkdtemp(pattern);
    setenv("DLG_DESKTOP", path_.c_str(), 1);
    setenv("DLG_DISPLAY", "headless", 1);
    layer::desktop::disconnect();
  }
  ~BenchDesktop() {
    layer::desktop::disconnect();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};

void reportPerWindow(benchmark::State& state, const std::function<void()>& work) {
  state.counters["per_window"] =
      benchmark::Counter(kWindows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const double calls = bench_desktop::countSystemCalls(work, kTracedRepeats);
  if (calls >= 0) state.counters["syscalls_per_window"] = calls / kWindows;
}

void BM_FindWindowAmong1000(benchmark::State& state) {
  BenchDesktop desktop;
  WindowHolder holder(kWindows);
  if (!holder.ok()) return state.SkipWithError("the windows could not be made");
  const std::string newest = captionOf(kWindows - 1);
  auto find = [&] { benchmark::DoNotOptimize(FindWindowA(kBenchClass, newest.c_str())); };
  if (FindWindowA(kBenchClass, newest.c_str()) == nullptr) return state.SkipWithError("the newest window is missing");
  for (auto _ : state) find();
  reportPerWindow(state, find);
}
BENCHMARK(BM_FindWindowAmong1000)->Unit(benchmark::kMicrosecond);

BOOL CALLBACK countWindow(HWND, LPARAM counter) {
  ++*reinterpret_cast<int*>(counter);
  return TRUE;
}

void BM_ListingOf1000(benchmark::State& state) {
  BenchDesktop desktop;
  WindowHolder holder(kWindows);
  if (!holder.ok()) return state.SkipWithError("the windows could not be made");
  int listed = 0;
  auto list = [&] {
    listed = 0;
    EnumWindows(countWindow, reinterpret_cast<LPARAM>(&listed));
  };
  list();
  if (listed != kWindows) return state.SkipWithError("the listing missed windows");
  for (auto _ : state) list();
  reportPerWindow(state, list);
}
BENCHMARK(BM_ListingOf1000)->Unit(benchmark::kMicrosecond);

}  // namespace
