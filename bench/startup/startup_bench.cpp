// What a program costs to start and to keep: the calculator beside xcalc,
// each started afresh on one private Xvfb without a window manager.
//
//   StartupToMap  exec to the first mapped top-level window (the time), the
//                 CPU it used up to then (the process is stopped at the map
//                 and its run time read), and its PSS and RSS once idle.
//                 tarvok_cold starts with an empty font cache;
//                 tarvok_locale_switch under C and C.UTF-8 by turns (LC_ALL),
//                 each start after a switch of locale.
//   ExecToAnswer  one `dlgctl get` against a running calculator, beside
//                 /bin/true: what a script pays per call.
//   IdleWakeups   how often a calculator with the focus in an edit wakes
//                 while nobody uses it, first while its caret blinks, then
//                 once it rests, beside xcalc over the same seconds.
//
// Run: build/bin/startup_bench (needs Xvfb; xcalc comes from x11-apps).
// scripts/bench.sh runs it with interleaved repetitions and prints the table.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "bench_x11.h"
#include "proc_status.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kMapTimeoutMs = 10000;
constexpr const char* kXcalc = "/usr/bin/xcalc";
constexpr const char* kTrue = "/bin/true";
constexpr const char* kCaption = "Tarvok 2.1";
constexpr const char* kEaxField = "1000";
// The caret rests ten seconds after the last input; a little more for the start.
constexpr milliseconds kCaretRest{10500};
constexpr milliseconds kWakeupSpan{4000};

struct Stage {
  bench::XServer server;
  std::string directory;  // desktops and font caches of the run
  pid_t answering = -1;   // the calculator dlgctl asks
};

Stage stage;

bool startServer() {
  if (!bench::startXvfb(stage.server)) return false;
  stage.directory = bench::makeRunDirectory("dlg-startup");
  if (stage.directory.empty()) return false;
  for (const char* sub : {"/cache", "/cold"}) fs::create_directory(stage.directory + sub);
  for (const char* sub : {"/desktop", "/answering"}) bench::makeDesktopDirectory(stage.directory + sub);
  return true;
}

void stopServer() {
  bench::endProgram(stage.answering);
  bench::stopXvfb(stage.server);
  if (!stage.directory.empty()) fs::remove_all(stage.directory);
}

long voluntarySwitches(pid_t pid) {
  return bench::procValue("/proc/" + std::to_string(pid) + "/status", "voluntary_ctxt_switches:");
}

// A program to start: its arguments, and the desktop and font cache it
// gets (directories of the run).
struct Launch {
  explicit Launch(std::string program, std::vector<std::string> args = {}, std::string desktopDir = "/desktop",
                  std::string cacheDir = "/cache")
      : path(std::move(program)),
        arguments(std::move(args)),
        desktop(std::move(desktopDir)),
        cache(std::move(cacheDir)) {}
  std::string path;
  std::vector<std::string> arguments;
  std::string desktop;
  std::string cache;
  // LC_ALL of each start by turns; empty: as the benchmark's own.
  std::vector<std::string> locales;
};

pid_t launch(const Launch& what) {
  static size_t starts = 0;
  const std::string locale = what.locales.empty() ? std::string() : what.locales[starts++ % what.locales.size()];
  std::vector<bench::Setting> environment{{"DISPLAY", stage.server.display},
                                          {"DLG_DISPLAY", "x11"},
                                          {"DLG_DESKTOP", stage.directory + what.desktop},
                                          {"XDG_CACHE_HOME", stage.directory + what.cache}};
  if (!locale.empty()) environment.push_back({"LC_ALL", locale});
  return bench::launchProgram(what.path, what.arguments, environment);
}

// Waits for the first managed (not override-redirect) window to be mapped.
bool waitForMap(Display* display, Clock::time_point deadline) { return bench::waitForMap(display, deadline) != 0; }

Display* openBenchDisplay() { return bench::openBenchDisplay(stage.server.display); }

void measureStartup(benchmark::State& state, Launch what, bool coldCache) {
  if (access(what.path.c_str(), X_OK) != 0) return state.SkipWithError((what.path + " is not there").c_str());
  Display* display = openBenchDisplay();
  if (display == nullptr) return state.SkipWithError("cannot open the benchmark's Xvfb");
  for (auto _ : state) {
    if (coldCache) fs::remove_all(stage.directory + what.cache + "/dlgtools");
    XSync(display, True);  // forget the previous program's events
    const auto start = Clock::now();
    const pid_t pid = launch(what);
    const bool mapped = waitForMap(display, start + milliseconds(kMapTimeoutMs));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Stopped at once, so the CPU figure is what the map took.
    kill(pid, SIGSTOP);
    const std::string proc = "/proc/" + std::to_string(pid);
    state.counters["cpu_ms"] = static_cast<double>(bench::cpuNanoseconds(pid)) / 1e6;
    state.counters["rss_map_kB"] = static_cast<double>(bench::procValue(proc + "/status", "VmRSS:"));
    kill(pid, SIGCONT);
    bench::waitUntilIdle(pid);
    // All the CPU the start took, also what comes after the map (such as
    // the accessibility module, which loads once the window is shown).
    state.counters["cpu_idle_ms"] = static_cast<double>(bench::cpuNanoseconds(pid)) / 1e6;
    state.counters["pss_idle_kB"] = static_cast<double>(bench::procValue(proc + "/smaps_rollup", "Pss:"));
    state.counters["rss_idle_kB"] = static_cast<double>(bench::procValue(proc + "/smaps_rollup", "Rss:"));
    bench::endProgram(pid);
    if (!mapped) {
      state.SkipWithError("no window was mapped");
      break;
    }
    state.SetIterationTime(seconds);
  }
  XCloseDisplay(display);
}

void measureExec(benchmark::State& state, Launch what) {
  if (access(what.path.c_str(), X_OK) != 0) return state.SkipWithError((what.path + " is not there").c_str());
  for (auto _ : state) {
    const auto start = Clock::now();
    const pid_t pid = launch(what);
    int status = 0;
    waitpid(pid, &status, 0);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError((what.path + " failed").c_str());
      break;
    }
  }
}

// Both programs at once, so both are counted over the same seconds.
void measureIdleWakeups(benchmark::State& state) {
  Display* display = openBenchDisplay();
  if (display == nullptr) return state.SkipWithError("cannot open the benchmark's Xvfb");
  for (auto _ : state) {
    const pid_t calculator = launch(Launch(bench::besideMe("tarvok")));
    const pid_t xcalc = launch(Launch(kXcalc));
    const auto start = Clock::now();
    const bool mapped = waitForMap(display, start + milliseconds(kMapTimeoutMs)) &&
                        waitForMap(display, start + milliseconds(kMapTimeoutMs));
    auto perSecond = [&](milliseconds span, std::function<void(double, double)> take) {
      const long c0 = voluntarySwitches(calculator), x0 = voluntarySwitches(xcalc);
      std::this_thread::sleep_for(span);
      const double seconds = std::chrono::duration<double>(span).count();
      take((voluntarySwitches(calculator) - c0) / seconds, (voluntarySwitches(xcalc) - x0) / seconds);
    };
    std::this_thread::sleep_for(milliseconds(1000));
    perSecond(milliseconds(2000), [&](double c, double) { state.counters["tarvok_blinking_per_s"] = c; });
    std::this_thread::sleep_until(start + kCaretRest);
    perSecond(kWakeupSpan, [&](double c, double x) {
      state.counters["tarvok_per_s"] = c;
      state.counters["xcalc_per_s"] = x;
    });
    bench::endProgram(calculator);
    bench::endProgram(xcalc);
    if (!mapped) {
      state.SkipWithError("the windows were not mapped");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(kWakeupSpan).count());
  }
  XCloseDisplay(display);
}

// The calculator that dlgctl asks, on a desktop of its own; and one start
// of the calculator so its font cache is warm, as it is for every start but
// a program's very first.
bool prepareCalculators() {
  Display* display = openBenchDisplay();
  if (display == nullptr) return false;
  stage.answering = launch(Launch(bench::besideMe("tarvok"), {}, "/answering"));
  bool ready = waitForMap(display, Clock::now() + milliseconds(kMapTimeoutMs));
  const pid_t warm = launch(Launch(bench::besideMe("tarvok")));
  ready = waitForMap(display, Clock::now() + milliseconds(kMapTimeoutMs)) && ready;
  bench::waitUntilIdle(warm);
  bench::endProgram(warm);
  XCloseDisplay(display);
  return ready;
}

void registerBenchmarks() {
  auto startup = [](const char* name, Launch what, bool cold = false) {
    benchmark::RegisterBenchmark(name, measureStartup, what, cold)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  };
  startup("StartupToMap/tarvok", Launch(bench::besideMe("tarvok")));
  startup("StartupToMap/tarvok_cold", Launch(bench::besideMe("tarvok"), {}, "/desktop", "/cold"), true);
  Launch switching(bench::besideMe("tarvok"));
  switching.locales = {"C", "C.UTF-8"};
  startup("StartupToMap/tarvok_locale_switch", switching);
  startup("StartupToMap/xcalc", Launch(kXcalc));
  auto exec = [](const char* name, Launch what) {
    benchmark::RegisterBenchmark(name, measureExec, what)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  };
  exec("ExecToAnswer/dlgctl_get", Launch(bench::besideMe("dlgctl"), {"get", kCaption, kEaxField}, "/answering"));
  exec("ExecToAnswer/true", Launch(kTrue));
  benchmark::RegisterBenchmark("IdleWakeups", measureIdleWakeups)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(1);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!startServer()) {
    std::fprintf(stderr, "startup_bench: Xvfb is not available; nothing measured\n");
    return 0;
  }
  if (!prepareCalculators()) std::fprintf(stderr, "startup_bench: the calculator did not show on the Xvfb\n");
  registerBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  stopServer();
  return 0;
}
