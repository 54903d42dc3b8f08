// The calculator's start on the Wayland display: exec to its first frame on
// a private headless sway (run as nobody, as sway will not run as root),
// the figure beside startup_bench's exec to the mapped window on Xvfb. The
// first frame is when sway maps the window, which it tells every client
// that listens to its foreign toplevel list.
//
// Run: build/bin/wayland_startup_bench (needs sway); scripts/bench.sh runs it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "bench-toplevels.h"
#include "bench_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStartMs = 15000;
constexpr int kFrameTimeoutMs = 10000;
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr const char* kAppId = "org.dlgtools.tarvok";

// State shared by the Wayland callbacks and the measuring code. The listeners are added with null
// user data, so the callbacks reach it through the one global below.
struct Stage {
  pid_t sway = -1;
  std::string runtime;  // sway's
  std::string work;     // desktops and font cache of the run
  std::string socket;
  wl_display* display = nullptr;
  bool mapped = false;  // a toplevel with our app_id is done
  std::string appId;
};

Stage stage;

// The empty handlers are needed: libwayland calls through the listener table for each event that
// arrives, so a null entry would abort the benchmark.
void onTitle(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
// Kept until "done", which closes a batch of property events. One string serves all toplevels, so
// the latest app_id received is the one compared.
void onAppId(void*, zwlr_foreign_toplevel_handle_v1*, const char* appId) { stage.appId = appId; }
void onOutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void onOutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void onState(void*, zwlr_foreign_toplevel_handle_v1*, wl_array*) {}
// Sets `mapped` and leaves it set; measureStartupToFrame clears it before each launch.
void onDone(void*, zwlr_foreign_toplevel_handle_v1*) {
  if (stage.appId == kAppId) stage.mapped = true;
}
// The client owns its proxy for the handle and has to destroy it once the toplevel is closed.
void onClosed(void*, zwlr_foreign_toplevel_handle_v1* handle) { zwlr_foreign_toplevel_handle_v1_destroy(handle); }
// The entries are positional and must stay in the order of the protocol's events.
const zwlr_foreign_toplevel_handle_v1_listener kHandleListener{onTitle, onAppId, onOutputEnter, onOutputLeave,
                                                               onState, onDone,  onClosed};

void onToplevel(void*, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
  zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, nullptr);
}
void onFinished(void*, zwlr_foreign_toplevel_manager_v1*) {}
const zwlr_foreign_toplevel_manager_v1_listener kManagerListener{onToplevel, onFinished};

void onGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0) return;
  // Binding version 1 keeps the compositor to the events that kHandleListener has entries for.
  auto* manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
      wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, 1));
  zwlr_foreign_toplevel_manager_v1_add_listener(manager, &kManagerListener, nullptr);
}
void onGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener{onGlobal, onGlobalRemove};

// Starts sway as nobody, waits for its socket, connects and subscribes to the toplevel list. On
// false some of this may already exist, which is why main calls stopSway in that case too.
bool startSway() {
  char runtime[] = "/tmp/dlg-benchrun-XXXXXX";
  char work[] = "/tmp/dlg-benchwl-XXXXXX";
  if (mkdtemp(runtime) == nullptr || mkdtemp(work) == nullptr) return false;
  stage.runtime = runtime;
  stage.work = work;
  // mkdtemp makes the directory private to its creator, so sway could not put its socket there as
  // nobody without this change of owner. It needs root; otherwise the start ends here.
  if (chown(runtime, kNobody, kNogroup) != 0) return false;
  const std::string config = stage.runtime + "/sway.conf";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // fork.
  std::ofstream(config) << "output HEADLESS-1 resolution 1024x768\nxwayland disable\n"
                        << "for_window [app_id=\".*\"] floating enable\n";
  stage.sway = fork();
  if (stage.sway == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    setenv("HOME", runtime, 1);
    setenv("WLR_BACKENDS", "headless", 1);
    setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
    setenv("WLR_RENDERER", "pixman", 1);
    // The user goes last: once setuid has given up root, the groups could no longer be changed.
    if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0) _exit(126);
    execlp("sway", "sway", "-c", config.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(kStartMs);
  while (Clock::now() < deadline && stage.display == nullptr) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(stage.runtime, ignored)) {
      const std::string name = entry.path().filename().string();
      // Takes a name such as "wayland-1" and passes over its companion "wayland-1.lock".
      if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos) stage.socket = name;
    }
    if (!stage.socket.empty()) {
      // Set in the benchmark itself: wl_display_connect looks the socket name up in this
      // directory, and the launched calculators inherit the variable.
      setenv("XDG_RUNTIME_DIR", stage.runtime.c_str(), 1);
      stage.display = wl_display_connect(stage.socket.c_str());
    }
    // The socket file can appear before sway accepts connections, so a failed connect is tried
    // again until the deadline.
    if (stage.display == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (stage.display == nullptr) return false;
  wl_registry* registry = wl_display_get_registry(stage.display);
  wl_registry_add_listener(registry, &kRegistryListener, nullptr);
  // onGlobal runs during this roundtrip and binds the manager. The bind request may still sit in
  // the output buffer afterwards; the flush in waitForFrame sends it.
  wl_display_roundtrip(stage.display);
  fs::create_directories(stage.work + "/cache");
  return true;
}

// Copes with a start that stopped halfway: a null display and a pid of -1 are skipped. Sway is
// reaped before its directories are removed, so it cannot write into them meanwhile.
void stopSway() {
  if (stage.display) wl_display_disconnect(stage.display);
  if (stage.sway > 0) {
    kill(stage.sway, SIGTERM);
    waitpid(stage.sway, nullptr, 0);
  }
  std::error_code ignored;
  fs::remove_all(stage.runtime, ignored);
  fs::remove_all(stage.work, ignored);
}

// Each round of a run has its own desktop directory, "desktop-0" for the warming start, while the
// font cache is shared so that it stays warm. DISPLAY is unset to leave Wayland as the display on
// offer.
pid_t launchCalculator(int round) {
  const std::string desktop = stage.work + "/desktop-" + std::to_string(round);
  bench::makeDesktopDirectory(desktop);
  return bench::launchProgram(bench::besideMe("tarvok"), {},
                              {{"DISPLAY", std::nullopt},
                               {"WAYLAND_DISPLAY", stage.socket},
                               {"DLG_DISPLAY", "wayland"},
                               {"DLG_DESKTOP", desktop},
                               {"XDG_CACHE_HOME", stage.work + "/cache"}});
}

// Reads the compositor's news until our window is mapped or the time is up.
bool waitForFrame(Clock::time_point deadline) {
  while (!stage.mapped) {
    // Requests must leave the buffer before the wait, or sway would have nothing to answer.
    wl_display_flush(stage.display);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{wl_display_get_fd(stage.display), POLLIN, 0};
    // Polling first bounds the wait; wl_display_dispatch alone would block without a limit.
    if (poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
    if (wl_display_dispatch(stage.display) < 0) return false;
  }
  return true;
}

void endProgram(pid_t pid) {
  bench::endProgram(pid);
  // Also dispatches what sway had already sent about the old window, so that a late "done" does
  // not set `mapped` after the next round clears it.
  wl_display_roundtrip(stage.display);  // its toplevel's "closed"
}

void measureStartupToFrame(benchmark::State& state) {
  int round = 0;
  // One start first, so the font cache is warm, as for every start but a program's very first.
  stage.mapped = false;
  const pid_t warm = launchCalculator(round++);
  waitForFrame(Clock::now() + std::chrono::milliseconds(kFrameTimeoutMs));
  endProgram(warm);
  for (auto _ : state) {
    stage.mapped = false;
    stage.appId.clear();
    // Taken before launchCalculator, so the figure includes making the desktop directory and the
    // fork. The timeout counts from the same instant.
    const auto start = Clock::now();
    const pid_t pid = launchCalculator(round++);
    const bool shown = waitForFrame(start + std::chrono::milliseconds(kFrameTimeoutMs));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Comes after the clock is read, which keeps the teardown out of the figure, and before the
    // check, so a calculator that showed nothing is ended as well.
    endProgram(pid);
    if (!shown) {
      state.SkipWithError("no first frame");
      // SkipWithError does not leave the loop by itself.
      break;
    }
    state.SetIterationTime(seconds);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Arguments are checked before startSway, so a mistyped flag leaves no process or directory to
  // clear away.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!startSway()) {
    std::fprintf(stderr, "wayland_startup_bench: sway is not available; nothing measured\n");
    stopSway();
    // Returns 0 so that a machine without sway does not fail the caller's run.
    return 0;
  }
  // Manual time makes the library report the value given to SetIterationTime. With one iteration,
  // each run measures a single start after the warming one.
  benchmark::RegisterBenchmark("StartupToFrame/tarvok_wayland", measureStartupToFrame)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  stopSway();
  return 0;
}
