// What one dlgctl command costs a script: exec to exit of
// `dlgctl get "Tarvok 2.1" 1000` against the real calculator, beside
// /bin/true (the floor of any program a script starts), measured in turns
// in the same loop so that a busy machine weighs on both alike. Beside them
// `dlgctl --version` (dlgctl's own start, touching no desktop), `dlgctl
// windows`, which only reads the window table, and one get inside a batch
// (`dlgctl -` fed many lines), which pays the start once. At the end the
// medians of the wall time and of the CPU time (user and system, which a
// busy machine disturbs less) are printed with their ratios to /bin/true.
//
// Run: build/bin/dlgctl_bench (headless; nothing else needed).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kCalculator = "Tarvok 2.1";
constexpr int kBatchLines = 200;

std::string binaryDirectory() {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : self.parent_path().string();
}

struct Cost {
  double wall = -1;  // seconds from spawn to reap; negative when it failed
  double cpu = 0;    // seconds of user and system time
};

double secondsOf(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; }

// Runs `argv` with standard input from `inputFd` (or /dev/null) and its
// output thrown away; a wall time below 0 when it did not exit with 0.
Cost runTimed(const std::vector<std::string>& words, int inputFd = -1) {
  std::vector<char*> argv;
  for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (inputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return {};
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return {seconds, secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime)};
}

// The calculator of the run, on a private desktop, headless.
class Stage {
 public:
  bool setUp() {
    char pattern[] = "/tmp/dlgctlbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    desktop_ = pattern;
    setenv("DLG_DESKTOP", desktop_.c_str(), 1);
    setenv("DLG_DISPLAY", "headless", 1);
    const std::string tarvok = binaryDirectory() + "/tarvok";
    char* argv[] = {const_cast<char*>(tarvok.c_str()), nullptr};
    if (posix_spawn(&calculator_, tarvok.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    return runTimed({dlgctl(), "wait", kCalculator}).wall >= 0 &&
           runTimed({dlgctl(), "set", kCalculator, "1000", "1F"}).wall >= 0;
  }

  void tearDown() {
    if (calculator_ > 0) {
      kill(calculator_, SIGKILL);
      waitpid(calculator_, nullptr, 0);
    }
    std::error_code ignored;
    if (!desktop_.empty()) std::filesystem::remove_all(desktop_, ignored);
  }

  static std::string dlgctl() { return binaryDirectory() + "/dlgctl"; }

 private:
  std::string desktop_;
  pid_t calculator_ = 0;
};

Stage stage;

// Per figure, every sample of the run, for the medians at the end.
std::map<std::string, std::vector<Cost>>& samples() {
  static std::map<std::string, std::vector<Cost>> all;
  return all;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double medianOf(const std::vector<Cost>& costs, double Cost::*part) {
  std::vector<double> values;
  for (const Cost& cost : costs) values.push_back(cost.*part);
  return median(values);
}

// Each iteration runs /bin/true, then the command: the iteration's time is
// the command's, and both go to the medians.
void measureBesideTrue(benchmark::State& state, const std::string& figure, const std::vector<std::string>& command) {
  for (auto _ : state) {
    const Cost floor = runTimed({"/bin/true"});
    const Cost taken = runTimed(command);
    if (floor.wall < 0 || taken.wall < 0) {
      state.SkipWithError("a command failed");
      return;
    }
    samples()["/bin/true"].push_back(floor);
    samples()[figure].push_back(taken);
    state.SetIterationTime(taken.wall);
  }
}

constexpr int kRounds = 200;

void BM_Version(benchmark::State& state) {
  measureBesideTrue(state, "dlgctl --version", {Stage::dlgctl(), "--version"});
}
BENCHMARK(BM_Version)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_Windows(benchmark::State& state) { measureBesideTrue(state, "dlgctl windows", {Stage::dlgctl(), "windows"}); }
BENCHMARK(BM_Windows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_OneGet(benchmark::State& state) {
  measureBesideTrue(state, "dlgctl get", {Stage::dlgctl(), "get", kCalculator, "1000"});
}
BENCHMARK(BM_OneGet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRounds);

// One batch of kBatchLines gets per iteration; the time is per get.
void BM_GetInABatch(benchmark::State& state) {
  std::string lines;
  for (int i = 0; i < kBatchLines; ++i) lines += "get \"" + std::string(kCalculator) + "\" 1000\n";
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0 || write(fds[1], lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) {
      state.SkipWithError("no pipe for the batch");
      return;
    }
    close(fds[1]);
    const Cost taken = runTimed({Stage::dlgctl(), "-"}, fds[0]);
    close(fds[0]);
    if (taken.wall < 0) {
      state.SkipWithError("the batch failed");
      return;
    }
    samples()["one get in a batch"].push_back({taken.wall / kBatchLines, taken.cpu / kBatchLines});
    state.SetIterationTime(taken.wall / kBatchLines);
  }
}
BENCHMARK(BM_GetInABatch)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!stage.setUp()) {
    std::fprintf(stderr, "dlgctl_bench: the calculator did not come up\n");
    stage.tearDown();
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  stage.tearDown();
  const double floorWall = medianOf(samples()["/bin/true"], &Cost::wall);
  const double floorCpu = medianOf(samples()["/bin/true"], &Cost::cpu);
  std::printf("\nmedians beside /bin/true (wall %.3f ms, cpu %.3f ms):\n", floorWall * 1e3, floorCpu * 1e3);
  for (const auto& [figure, costs] : samples()) {
    if (figure == "/bin/true") continue;
    const double wall = medianOf(costs, &Cost::wall), cpu = medianOf(costs, &Cost::cpu);
    std::printf("  %-20s wall %8.3f ms  ratio %5.2f   cpu %8.3f ms  ratio %5.2f\n", figure.c_str(), wall * 1e3,
                floorWall > 0 ? wall / floorWall : 0.0, cpu * 1e3, floorCpu > 0 ? cpu / floorCpu : 0.0);
  }
  return 0;
}
