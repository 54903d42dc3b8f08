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
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kMapTimeoutMs = 10000;
constexpr int kServerStartMs = 10000;
constexpr const char* kXcalc = "/usr/bin/xcalc";
constexpr const char* kTrue = "/bin/true";
constexpr const char* kCaption = "Tarvok 2.1";
constexpr const char* kEaxField = "1000";
// A program is idle once it has used no CPU for this long.
constexpr milliseconds kQuietSpan{150};
constexpr milliseconds kIdleLimit{3000};
// The caret rests ten seconds after the last input; a little more for the start.
constexpr milliseconds kCaretRest{10500};
constexpr milliseconds kWakeupSpan{4000};

struct Stage {
  pid_t server = -1;
  std::string display;
  std::string directory;  // desktops and font caches of the run
  pid_t answering = -1;   // the calculator dlgctl asks
};

Stage stage;

std::string besideMe(const char* name) { return (fs::read_symlink("/proc/self/exe").parent_path() / name).string(); }

bool startServer() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  stage.server = fork();
  if (stage.server == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDERR_FILENO);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x1024x24",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd ready{fds[0], POLLIN, 0};
  char c;
  while (poll(&ready, 1, kServerStartMs) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return false;
  stage.display = ":" + number;
  char pattern[] = "/tmp/dlg-startup-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  stage.directory = pattern;
  for (const char* sub : {"/desktop", "/answering", "/cache", "/cold"}) fs::create_directory(stage.directory + sub);
  fs::permissions(stage.directory + "/desktop", fs::perms::owner_all);
  fs::permissions(stage.directory + "/answering", fs::perms::owner_all);
  return true;
}

void endProgram(pid_t pid) {
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void stopServer() {
  endProgram(stage.answering);
  if (stage.server > 0) {
    kill(stage.server, SIGTERM);
    waitpid(stage.server, nullptr, 0);
  }
  if (!stage.directory.empty()) fs::remove_all(stage.directory);
}

// The numbers of a /proc file line "Key: value kB".
long procValue(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  std::string word;
  while (in >> word) {
    if (word == key) {
      long value = 0;
      in >> value;
      return value;
    }
    in.ignore(1 << 16, '\n');
  }
  return 0;
}

// Nanoseconds the process has run on a CPU.
long long cpuNanoseconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = 0;
  in >> ns;
  return ns;
}

long voluntarySwitches(pid_t pid) {
  return procValue("/proc/" + std::to_string(pid) + "/status", "voluntary_ctxt_switches:");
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
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    // A benchmark that is stopped early takes its programs with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv("DISPLAY", stage.display.c_str(), 1);
    setenv("DLG_DISPLAY", "x11", 1);
    setenv("DLG_DESKTOP", (stage.directory + what.desktop).c_str(), 1);
    setenv("XDG_CACHE_HOME", (stage.directory + what.cache).c_str(), 1);
    if (!locale.empty()) setenv("LC_ALL", locale.c_str(), 1);
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(what.path.c_str())};
    for (const std::string& a : what.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(what.path.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// Waits for the first managed (not override-redirect) window to be mapped.
bool waitForMap(Display* display, Clock::time_point deadline) {
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) return true;
    }
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    poll(&ready, 1, static_cast<int>(left));
  }
}

// Waits until the process has used no CPU for kQuietSpan.
void waitUntilIdle(pid_t pid) {
  const auto deadline = Clock::now() + kIdleLimit;
  long long before = cpuNanoseconds(pid);
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(kQuietSpan);
    const long long now = cpuNanoseconds(pid);
    if (now == before) return;
    before = now;
  }
}

Display* openBenchDisplay() {
  Display* display = XOpenDisplay(stage.display.c_str());
  if (display == nullptr) return nullptr;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  return display;
}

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
    state.counters["cpu_ms"] = static_cast<double>(cpuNanoseconds(pid)) / 1e6;
    state.counters["rss_map_kB"] = static_cast<double>(procValue(proc + "/status", "VmRSS:"));
    kill(pid, SIGCONT);
    waitUntilIdle(pid);
    // All the CPU the start took, also what comes after the map (such as
    // the accessibility module, which loads once the window is shown).
    state.counters["cpu_idle_ms"] = static_cast<double>(cpuNanoseconds(pid)) / 1e6;
    state.counters["pss_idle_kB"] = static_cast<double>(procValue(proc + "/smaps_rollup", "Pss:"));
    state.counters["rss_idle_kB"] = static_cast<double>(procValue(proc + "/smaps_rollup", "Rss:"));
    endProgram(pid);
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
    const pid_t calculator = launch(Launch(besideMe("tarvok")));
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
    endProgram(calculator);
    endProgram(xcalc);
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
  stage.answering = launch(Launch(besideMe("tarvok"), {}, "/answering"));
  bool ready = waitForMap(display, Clock::now() + milliseconds(kMapTimeoutMs));
  const pid_t warm = launch(Launch(besideMe("tarvok")));
  ready = waitForMap(display, Clock::now() + milliseconds(kMapTimeoutMs)) && ready;
  waitUntilIdle(warm);
  endProgram(warm);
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
  startup("StartupToMap/tarvok", Launch(besideMe("tarvok")));
  startup("StartupToMap/tarvok_cold", Launch(besideMe("tarvok"), {}, "/desktop", "/cold"), true);
  Launch switching(besideMe("tarvok"));
  switching.locales = {"C", "C.UTF-8"};
  startup("StartupToMap/tarvok_locale_switch", switching);
  startup("StartupToMap/xcalc", Launch(kXcalc));
  auto exec = [](const char* name, Launch what) {
    benchmark::RegisterBenchmark(name, measureExec, what)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  };
  exec("ExecToAnswer/dlgctl_get", Launch(besideMe("dlgctl"), {"get", kCaption, kEaxField}, "/answering"));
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
