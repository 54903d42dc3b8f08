// What finding and listing windows cost on a desktop of many programs: N
// processes (1, 10, 100, 300) that each hold what a calculator shows to the
// desktop (its dialog and its hidden tooltip window), above one viewer made
// before them all. FindWindowA looks for the viewer, at the bottom of the
// stacking order; EnumWindows lists every window. Each reports the system
// calls of one lookup beside its time, counted in a traced copy of this
// process that has looked before. The first listing is what `dlgctl
// windows` does: a process that never looked before reads the table once.
#include <benchmark/benchmark.h>
#include <commctrl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/desktop_dir.h"
#include "desktop/desktop_table.h"
#include "desktop/window_directory.h"
#include "system_calls.h"

namespace {

constexpr int kTracedRepeats = 5;
constexpr const char* kDialogClass = "#32770";
constexpr const char* kCalculatorCaption = "Tarvok 2.1";
constexpr const char* kViewerCaption = "Pellix by Kestrum";
constexpr int kWindowsOfACalculator = 2;

// One process with the top-level windows of a calculator (or of the
// viewer), until it is killed. Made before this process joins the desktop:
// a child of a joined process would share its locks on the table.
pid_t startProgram(const char* caption, bool withTooltip) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    InitCommonControls();
    bool made = CreateWindowExA(0, kDialogClass, caption, WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                nullptr) != nullptr;
    if (withTooltip) {
      made = made && CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                     nullptr) != nullptr;
    }
    const char answer = made ? 'y' : 'n';
    (void)!write(ready[1], &answer, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char answer = 'n';
  const bool ok = pid > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
  close(ready[0]);
  if (!ok && pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

// A private desktop with the viewer and `count` calculators on it, made
// once and kept for every round of the benchmarks that use it.
class Fleet {
 public:
  explicit Fleet(int count) {
    char pattern[] = "/tmp/dlgbench-XXXXXX";
    path_ = mkdtemp(pattern);
    enter();
    layer::desktop::disconnect();
    ok_ = add(startProgram(kViewerCaption, false));
    for (int i = 0; i < count && ok_; ++i) ok_ = add(startProgram(kCalculatorCaption, true));
  }
  ~Fleet() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }
  // This process moves onto the fleet's desktop (joining it at the next call).
  void enter() const {
    const char* now = getenv("DLG_DESKTOP");
    if (now != nullptr && path_ == now) return;
    layer::desktop::disconnect();
    setenv("DLG_DESKTOP", path_.c_str(), 1);
    setenv("DLG_DISPLAY", "headless", 1);
  }

 private:
  bool add(pid_t pid) {
    if (pid > 0) pids_.push_back(pid);
    return pid > 0;
  }
  std::string path_;
  std::vector<pid_t> pids_;
  bool ok_ = false;
};

// Fleets are made as the benchmarks first need them and kept to the end.
Fleet* fleetOf(int count) {
  static std::map<int, std::unique_ptr<Fleet>> fleets;
  auto& fleet = fleets[count];
  if (!fleet) {
    layer::desktop::disconnect();
    unsetenv("DLG_DESKTOP");
    fleet = std::make_unique<Fleet>(count);
  }
  fleet->enter();
  return fleet->ok() ? fleet.get() : nullptr;
}

void reportSystemCalls(benchmark::State& state, const std::function<void()>& work) {
  const double calls = bench_desktop::countSystemCalls(work, kTracedRepeats);
  if (calls >= 0) state.counters["syscalls"] = calls;
}

void BM_FindWindowAmongProcesses(benchmark::State& state) {
  if (fleetOf(static_cast<int>(state.range(0))) == nullptr) return state.SkipWithError("the programs did not start");
  HWND viewer = nullptr;
  auto find = [&] { viewer = FindWindowA(kDialogClass, kViewerCaption); };
  find();
  if (viewer == nullptr) return state.SkipWithError("the viewer is missing");
  for (auto _ : state) {
    find();
    benchmark::DoNotOptimize(viewer);
  }
  reportSystemCalls(state, find);
}
BENCHMARK(BM_FindWindowAmongProcesses)->Arg(1)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

BOOL CALLBACK countWindow(HWND, LPARAM counter) {
  ++*reinterpret_cast<int*>(counter);
  return TRUE;
}

void BM_EnumWindowsAmongProcesses(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (fleetOf(count) == nullptr) return state.SkipWithError("the programs did not start");
  int listed = 0;
  auto list = [&] {
    listed = 0;
    EnumWindows(countWindow, reinterpret_cast<LPARAM>(&listed));
  };
  list();
  if (listed != count * kWindowsOfACalculator + 1) return state.SkipWithError("the listing missed windows");
  for (auto _ : state) list();
  reportSystemCalls(state, list);
}
BENCHMARK(BM_EnumWindowsAmongProcesses)->Arg(1)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

// A listing by a process that looks for the first time, as `dlgctl windows`
// lists: the desktop opened for looking, its table mapped for reading.
void BM_FirstListingAmongProcesses(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Fleet* fleet = fleetOf(count);
  if (fleet == nullptr) return state.SkipWithError("the programs did not start");
  size_t listed = 0;
  auto look = [&] {
    layer::desktop::DesktopDirectory directory;
    layer::desktop::DesktopTable table;
    std::string error;
    listed = 0;
    if (!directory.openForLooking(fleet->path(), error) ||
        !table.map(directory.desktopTableFd(), layer::desktop::TableAccess::ReadOnly, "table", error)) {
      return;
    }
    listed = layer::desktop::listWindowEntries(table).size();
  };
  look();
  if (listed != static_cast<size_t>(count * kWindowsOfACalculator + 1)) {
    return state.SkipWithError("the listing missed windows");
  }
  for (auto _ : state) look();
  reportSystemCalls(state, look);
}
BENCHMARK(BM_FirstListingAmongProcesses)->Arg(1)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
