// What the calculator costs on a real X server once it runs, beside xcalc,
// each on one private Xvfb without a window manager.
//
//   MemoryAlone    PSS and RSS of the program once idle, with no other
//                  process of the same program running (a second one would
//                  split the program's own pages and flatter the figure).
//   ClickToPixels  a click on a button (the calculator's Add, xcalc's 1)
//                  through XTest, from the button's release to the last
//                  pixel the click changed reaching the screen, as the
//                  damage extension reports it to another client.
//
// Run: build/bin/screen_bench (needs Xvfb; xcalc comes from x11-apps).
// scripts/bench.sh runs it with interleaved repetitions and prints the table.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_process.h"
#include "bench_x11.h"
#include "proc_status.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kMapTimeout{10000};
constexpr const char* kXcalc = "/usr/bin/xcalc";
constexpr const char* kCaption = "Tarvok 2.1";
// No damage for this long after a click: the click's pixels are all out.
constexpr milliseconds kDamageQuiet{100};
constexpr milliseconds kDamageLimit{3000};
// The calculator's Add button at 96 DPI, in its window.
constexpr int kAddX = 270, kAddY = 324;
// xcalc's keypad is a grid of button windows; its "1" is in the second
// column of the seventh row, "AC" at the end of the first.
constexpr int kXcalcOneRow = 6, kXcalcOneColumn = 1;
constexpr int kXcalcClearRow = 0, kXcalcClearColumn = 4;
// xcalc's display holds a dozen digits; it is cleared before it is full.
constexpr int kDigitsBeforeClear = 8;
constexpr int kClicksPerRound = 10;
constexpr int kAttempts = 3;

struct Stage {
  bench::XServer server;
  std::string directory;  // the desktop and font cache of the run
};

Stage stage;

bool startServer() {
  if (!bench::startXvfb(stage.server)) return false;
  stage.directory = bench::makeRunDirectory("dlg-screen");
  if (stage.directory.empty()) return false;
  bench::makeDesktopDirectory(stage.directory + "/desktop");
  fs::create_directory(stage.directory + "/cache");
  return true;
}

void stopServer() {
  bench::stopXvfb(stage.server);
  if (!stage.directory.empty()) fs::remove_all(stage.directory);
}

pid_t launch(const std::string& path, const std::vector<std::string>& arguments = {}) {
  return bench::launchProgram(path, arguments,
                              {{"DISPLAY", stage.server.display},
                               {"DLG_DISPLAY", "x11"},
                               {"DLG_DESKTOP", stage.directory + "/desktop"},
                               {"XDG_CACHE_HOME", stage.directory + "/cache"}});
}

bool runToEnd(const std::string& path, const std::vector<std::string>& arguments) {
  const pid_t pid = launch(path, arguments);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Display* openBenchDisplay() { return bench::openBenchDisplay(stage.server.display); }

// The first managed window mapped from now on, or 0 on timeout.
Window waitForMap(Display* display) { return bench::waitForMap(display, Clock::now() + kMapTimeout); }

void measureMemoryAlone(benchmark::State& state, std::string path) {
  if (access(path.c_str(), X_OK) != 0) return state.SkipWithError((path + " is not there").c_str());
  Display* display = openBenchDisplay();
  if (display == nullptr) return state.SkipWithError("cannot open the benchmark's Xvfb");
  for (auto _ : state) {
    XSync(display, True);
    const pid_t pid = launch(path);
    const bool mapped = waitForMap(display) != 0;
    bench::waitUntilIdle(pid);
    const std::string rollup = "/proc/" + std::to_string(pid) + "/smaps_rollup";
    state.counters["pss_kB"] = static_cast<double>(bench::procValue(rollup, "Pss:"));
    state.counters["rss_kB"] = static_cast<double>(bench::procValue(rollup, "Rss:"));
    state.counters["pss_anon_kB"] = static_cast<double>(bench::procValue(rollup, "Pss_Anon:"));
    state.counters["pss_shmem_kB"] = static_cast<double>(bench::procValue(rollup, "Pss_Shmem:"));
    bench::endProgram(pid);
    if (!mapped) {
      state.SkipWithError("no window was mapped");
      break;
    }
    state.SetIterationTime(1e-3);
  }
  XCloseDisplay(display);
}

// Collects damage reports until none came for kDamageQuiet; the time the
// last one arrived, or nothing when none came.
std::optional<Clock::time_point> lastDamage(Display* display, int damageEvent) {
  std::optional<Clock::time_point> last;
  const auto limit = Clock::now() + kDamageLimit;
  auto quietUntil = Clock::now() + kDamageQuiet;
  while (Clock::now() < quietUntil && Clock::now() < limit) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != damageEvent + XDamageNotify) continue;
      last = Clock::now();
      quietUntil = *last + kDamageQuiet;
    }
    auto left = std::chrono::duration_cast<milliseconds>(quietUntil - Clock::now()).count();
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    if (left > 0) poll(&ready, 1, static_cast<int>(left));
  }
  return last;
}

// A click through XTest at a point of the screen; only the release is timed.
struct Clicker {
  Display* display;
  int damageEvent;

  void moveTo(int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XFlush(display);
    lastDamage(display, damageEvent);
  }
  void press() {
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    lastDamage(display, damageEvent);
  }
  // Seconds from the release to the last damaged pixel, or a negative number
  // when nothing changed.
  double release() {
    const auto start = Clock::now();
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    const std::optional<Clock::time_point> last = lastDamage(display, damageEvent);
    return last ? std::chrono::duration<double>(*last - start).count() : -1;
  }
  double click() {
    press();
    return release();
  }
  // A click whose pixels were seen, trying again when one showed nothing
  // (the machine was too slow for the quiet span); each miss is counted.
  // Every round keeps its number of iterations, which the statistics of
  // repeated runs require.
  double clickUntilSeen(int& missed) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      const double seconds = click();
      if (seconds >= 0) return seconds;
      ++missed;
    }
    return std::chrono::duration<double>(kDamageLimit).count();
  }
};

// Damage reports for the window and every window inside it (xcalc's
// buttons and display are windows of their own).
void watchDamage(Display* display, Window window) {
  XDamageCreate(display, window, XDamageReportRawRectangles);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) watchDamage(display, children[i]);
  if (children) XFree(children);
}

struct Spot {
  int x = 0;
  int y = 0;
};

Spot onScreen(Display* display, Window window, int x, int y) {
  Spot spot;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &spot.x, &spot.y, &child);
  return spot;
}

// xcalc's keys, as windows of about a button's size inside its form, in
// reading order: row by row, left to right.
std::vector<Window> xcalcKeys(Display* display, Window shell) {
  std::vector<std::pair<Spot, Window>> found;
  Window root = 0, parent = 0, *forms = nullptr, *children = nullptr;
  unsigned formCount = 0, count = 0;
  if (!XQueryTree(display, shell, &root, &parent, &forms, &formCount) || formCount == 0) return {};
  if (XQueryTree(display, forms[0], &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a{};
      XGetWindowAttributes(display, children[i], &a);
      if (a.width < 60 && a.height < 40) found.push_back({Spot{a.x, a.y}, children[i]});
    }
    if (children) XFree(children);
  }
  XFree(forms);
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
  });
  std::vector<Window> keys;
  for (const auto& [spot, window] : found) keys.push_back(window);
  return keys;
}

Spot middleOf(Display* display, Window window) {
  XWindowAttributes a{};
  XGetWindowAttributes(display, window, &a);
  return onScreen(display, window, a.width / 2, a.height / 2);
}

constexpr int kXcalcColumns = 5;

// The median click of the round, beside the mean that the time column
// holds: one click that the machine's load held up moves the mean of ten
// a long way, the median hardly.
void reportClicks(benchmark::State& state, std::vector<double> clicks, int missed) {
  state.counters["missed_clicks"] = missed;
  if (clicks.empty()) return;
  std::nth_element(clicks.begin(), clicks.begin() + clicks.size() / 2, clicks.end());
  state.counters["median_click_us"] = clicks[clicks.size() / 2] * 1e6;
}

bool startClicking(Display* display, int& damageEvent) {
  int damageError = 0, major = 0, minor = 0, opcode = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) return false;
  return XTestQueryExtension(display, &opcode, &major, &minor, &damageError);
}

void measureCalculatorClick(benchmark::State& state) {
  const std::string calculator = bench::besideMe("tarvok");
  if (access(calculator.c_str(), X_OK) != 0) return state.SkipWithError("the calculator is not built");
  Display* display = openBenchDisplay();
  int damageEvent = 0;
  if (display == nullptr || !startClicking(display, damageEvent)) {
    if (display) XCloseDisplay(display);
    return state.SkipWithError("the Xvfb lacks DAMAGE or XTEST");
  }
  const pid_t pid = launch(calculator);
  const Window window = waitForMap(display);
  // Eax + Ebx with Ebx = 1: every Add changes Eax, and the flags now and then.
  const bool ready = window != 0 && runToEnd(bench::besideMe("dlgctl"), {"set", kCaption, "1000", "1"}) &&
                     runToEnd(bench::besideMe("dlgctl"), {"set", kCaption, "1002", "1"}) &&
                     runToEnd(bench::besideMe("dlgctl"), {"check", kCaption, "1001", "1"}) &&
                     runToEnd(bench::besideMe("dlgctl"), {"check", kCaption, "1003", "1"});
  if (!ready) {
    bench::endProgram(pid);
    XCloseDisplay(display);
    return state.SkipWithError("the calculator did not come up");
  }
  bench::waitUntilIdle(pid);
  watchDamage(display, window);
  Clicker clicker{display, damageEvent};
  const Spot add = onScreen(display, window, kAddX, kAddY);
  clicker.moveTo(add.x, add.y);
  int missed = 0;
  std::vector<double> clicks;
  for (auto _ : state) {
    clicks.push_back(clicker.clickUntilSeen(missed));
    state.SetIterationTime(clicks.back());
  }
  reportClicks(state, clicks, missed);
  bench::endProgram(pid);
  XCloseDisplay(display);
}

void measureXcalcClick(benchmark::State& state) {
  if (access(kXcalc, X_OK) != 0) return state.SkipWithError("xcalc is not there");
  Display* display = openBenchDisplay();
  int damageEvent = 0;
  if (display == nullptr || !startClicking(display, damageEvent)) {
    if (display) XCloseDisplay(display);
    return state.SkipWithError("the Xvfb lacks DAMAGE or XTEST");
  }
  const pid_t pid = launch(kXcalc);
  const Window window = waitForMap(display);
  bench::waitUntilIdle(pid);
  const std::vector<Window> keys = window ? xcalcKeys(display, window) : std::vector<Window>{};
  const size_t one = kXcalcOneRow * kXcalcColumns + kXcalcOneColumn;
  const size_t clear = kXcalcClearRow * kXcalcColumns + kXcalcClearColumn;
  if (keys.size() <= one) {
    bench::endProgram(pid);
    XCloseDisplay(display);
    return state.SkipWithError("xcalc's keys were not found");
  }
  watchDamage(display, window);
  Clicker clicker{display, damageEvent};
  const Spot digit = middleOf(display, keys[one]), allClear = middleOf(display, keys[clear]);
  int digits = 0, missed = 0;
  std::vector<double> clicks;
  clicker.moveTo(digit.x, digit.y);
  for (auto _ : state) {
    if (++digits > kDigitsBeforeClear) {
      clicker.moveTo(allClear.x, allClear.y);
      clicker.click();
      clicker.moveTo(digit.x, digit.y);
      digits = 1;
    }
    clicks.push_back(clicker.clickUntilSeen(missed));
    state.SetIterationTime(clicks.back());
  }
  reportClicks(state, clicks, missed);
  bench::endProgram(pid);
  XCloseDisplay(display);
}

void registerBenchmarks() {
  benchmark::RegisterBenchmark("MemoryAlone/tarvok", measureMemoryAlone, bench::besideMe("tarvok"))
      ->UseManualTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark("MemoryAlone/xcalc", measureMemoryAlone, std::string(kXcalc))
      ->UseManualTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark("ClickToPixels/tarvok", measureCalculatorClick)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(kClicksPerRound);
  benchmark::RegisterBenchmark("ClickToPixels/xcalc", measureXcalcClick)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(kClicksPerRound);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!startServer()) {
    std::fprintf(stderr, "screen_bench: Xvfb is not available; nothing measured\n");
    return 0;
  }
  // One start first, so the calculator's font cache is warm, as it is for
  // every start but a program's very first.
  if (Display* display = openBenchDisplay()) {
    const pid_t warm = launch(bench::besideMe("tarvok"));
    if (waitForMap(display) == 0) std::fprintf(stderr, "screen_bench: the calculator did not show on the Xvfb\n");
    bench::waitUntilIdle(warm);
    bench::endProgram(warm);
    XCloseDisplay(display);
  }
  registerBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  stopServer();
  return 0;
}
