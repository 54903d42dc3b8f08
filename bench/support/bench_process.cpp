/*
 * Forks and execs the measured programs and the private display server, then ends and reaps them.
 * The pid from a start is what the matching end call needs: launchProgram makes its child a group
 * leader so that endProgram can signal the whole group, and startXvfb keeps its pid in the XServer
 * that stopXvfb later resets. Between the two, waitUntilIdle samples the CPU counter in /proc.
 */
#include "bench_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "proc_status.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void discardStandardStreams(bool input) {
  const int devNull = open("/dev/null", O_RDWR);
  if (input) dup2(devNull, STDIN_FILENO);
  dup2(devNull, STDOUT_FILENO);
  dup2(devNull, STDERR_FILENO);
}

}  // namespace

std::string besideMe(const char* name) { return (fs::read_symlink("/proc/self/exe").parent_path() / name).string(); }

pid_t launchProgram(const std::string& path, const std::vector<std::string>& arguments,
                    const std::vector<Setting>& environment, Streams streams) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (const Setting& setting : environment) {
      if (setting.value) {
        setenv(setting.name.c_str(), setting.value->c_str(), 1);
      } else {
        unsetenv(setting.name.c_str());
      }
    }
    if (streams == Streams::Discarded) discardStandardStreams(true);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    // Reached when execv fails; _exit skips the exit handlers and stdio buffers copied from the
    // benchmark.
    _exit(127);
  }
  return pid;
}

void endProgram(pid_t pid) {
  // Negating these would hit the wrong target: 0 is the benchmark's own group, and -1 becomes
  // process 1.
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void waitUntilIdle(pid_t pid, std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  long long before = cpuNanoseconds(pid);
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(quiet);
    const long long now = cpuNanoseconds(pid);
    // Two equal readings one `quiet` apart count as idle. A process that is gone reads as 0, so it
    // ends the wait too.
    if (now == before) return;
    before = now;
  }
}

bool startXvfb(XServer& server, std::chrono::milliseconds timeout) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  server.pid = fork();
  if (server.pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDERR_FILENO);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x1024x24",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's write end closed, a server that exits early, or a failed fork, gives end of
  // file instead of a wait for the timeout.
  close(fds[1]);
  // The server writes its display number and a newline once it listens.
  std::string number;
  pollfd ready{fds[0], POLLIN, 0};
  char c;
  while (poll(&ready, 1, static_cast<int>(timeout.count())) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // The pid stays set here, so stopXvfb can still end the child after a failure.
  if (number.empty()) return false;
  server.display = ":" + number;
  return true;
}

void stopXvfb(XServer& server) {
  if (server.pid <= 0) return;
  kill(server.pid, SIGTERM);
  waitpid(server.pid, nullptr, 0);
  server.pid = -1;
}

std::string makeRunDirectory(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void makeDesktopDirectory(const std::string& path) {
  fs::create_directory(path);
  // Set explicitly, because the umask shapes the mode at creation.
  fs::permissions(path, fs::perms::owner_all);
}

}  // namespace bench
