// How long a program takes from exec to its first mapped top-level window,
// and how much resident memory it holds at that moment: the calculator
// beside xcalc, each started afresh per iteration on one private Xvfb
// without a window manager. The map is seen as a MapNotify on the root
// window; the memory is VmRSS from /proc/<pid>/status. At the end the
// ratios calculator / xcalc are printed.
//
// Run: build/bin/startup_bench (needs Xvfb; xcalc comes from x11-apps).
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMapTimeoutMs = 10000;
constexpr int kServerStartMs = 10000;
constexpr int kIterations = 15;

struct Sample {
  double seconds = 0;
  long rssKb = 0;
};

// The results per program, for the ratios at the end.
std::map<std::string, std::vector<Sample>>& results() {
  static std::map<std::string, std::vector<Sample>> all;
  return all;
}

pid_t serverPid = -1;
std::string serverDisplay;
std::string desktopDir;

bool startServer() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  serverPid = fork();
  if (serverPid == 0) {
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
  serverDisplay = ":" + number;
  char pattern[] = "/tmp/dlg-startup-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  desktopDir = pattern;
  return true;
}

void stopServer() {
  if (serverPid > 0) {
    kill(serverPid, SIGTERM);
    waitpid(serverPid, nullptr, 0);
  }
  if (!desktopDir.empty()) std::filesystem::remove_all(desktopDir);
}

long residentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

pid_t launch(const std::string& path) {
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    setenv("DISPLAY", serverDisplay.c_str(), 1);
    setenv("DLG_DISPLAY", "x11", 1);
    setenv("DLG_DESKTOP", desktopDir.c_str(), 1);
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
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
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    poll(&ready, 1, static_cast<int>(left));
  }
}

void endProgram(pid_t pid) {
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void measureStartup(benchmark::State& state, const std::string& label, const std::string& path) {
  if (access(path.c_str(), X_OK) != 0) {
    state.SkipWithError((path + " is not there").c_str());
    return;
  }
  Display* display = XOpenDisplay(serverDisplay.c_str());
  if (display == nullptr) {
    state.SkipWithError("cannot open the benchmark's Xvfb");
    return;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  long rss = 0;
  for (auto _ : state) {
    XSync(display, True);  // forget the previous program's events
    auto start = Clock::now();
    pid_t pid = launch(path);
    bool mapped = waitForMap(display, start + std::chrono::milliseconds(kMapTimeoutMs));
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    rss = residentKb(pid);
    endProgram(pid);
    if (!mapped) {
      state.SkipWithError("no window was mapped");
      break;
    }
    state.SetIterationTime(seconds);
    results()[label].push_back(Sample{seconds, rss});
  }
  state.counters["rss_kB"] = static_cast<double>(rss);
  XCloseDisplay(display);
}

std::string calculatorPath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tarvok").string();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void printRatios() {
  auto& all = results();
  if (!all.count("tarvok") || !all.count("xcalc")) return;
  auto column = [&](const std::string& label, auto field) {
    std::vector<double> values;
    for (const Sample& s : all[label]) values.push_back(field(s));
    return median(values);
  };
  auto seconds = [](const Sample& s) { return s.seconds; };
  auto memory = [](const Sample& s) { return static_cast<double>(s.rssKb); };
  double tarvokTime = column("tarvok", seconds), xcalcTime = column("xcalc", seconds);
  double tarvokRss = column("tarvok", memory), xcalcRss = column("xcalc", memory);
  std::printf("\nmedian exec-to-map: tarvok %.1f ms, xcalc %.1f ms, ratio %.2f\n", tarvokTime * 1e3, xcalcTime * 1e3,
              tarvokTime / xcalcTime);
  std::printf("median VmRSS at map: tarvok %.0f kB, xcalc %.0f kB, ratio %.2f\n", tarvokRss, xcalcRss,
              tarvokRss / xcalcRss);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!startServer()) {
    std::fprintf(stderr, "startup_bench: Xvfb is not available; nothing measured\n");
    return 0;
  }
  benchmark::RegisterBenchmark("StartupToMap/tarvok", measureStartup, std::string("tarvok"), calculatorPath())
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(kIterations);
  benchmark::RegisterBenchmark("StartupToMap/xcalc", measureStartup, std::string("xcalc"),
                               std::string("/usr/bin/xcalc"))
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(kIterations);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatios();
  stopServer();
  return 0;
}
