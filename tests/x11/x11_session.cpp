#include "x11_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace x11test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kServerStartMs = 10000;
constexpr int kWindowManagerStartMs = 5000;
constexpr int kServerStopMs = 2000;
constexpr auto kPollStep = std::chrono::milliseconds(10);
constexpr const char* kScreenGeometry = "1280x1024x24";

using test_support::argvOf;
using test_support::endGroup;
using test_support::makePipe;
using test_support::millisecondsLeft;
using test_support::ReadResult;
using test_support::readSome;
using test_support::waitForPid;

}  // namespace

Session::~Session() { stopAll(); }

bool Session::start(WindowManager manager, std::string& problem, const std::vector<std::string>& serverArguments) {
  if (!haveTool("Xvfb")) {
    problem = "Xvfb is not installed (scripts/deps.sh installs it)";
    return false;
  }
  char pattern[] = "/tmp/dlg-x11-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    problem = "cannot make a desktop directory";
    return false;
  }
  desktop_ = pattern;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  server_ = fork();
  if (server_ == 0) {
    setpgid(0, 0);
    int fd = dup(pipeFds[1]);  // a copy without close-on-exec, for -displayfd
    std::string fdText = std::to_string(fd);
    std::vector<std::string> argv{"Xvfb",     "-displayfd", fdText, "-nolisten",    "tcp",
                                  "-noreset", "-screen",    "0",    kScreenGeometry};
    argv.insert(argv.end(), serverArguments.begin(), serverArguments.end());
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execvp("Xvfb", argvOf(argv).data());
    _exit(127);
  }
  setpgid(server_, server_);
  close(pipeFds[1]);
  std::string number;
  auto deadline = Clock::now() + std::chrono::milliseconds(kServerStartMs);
  while (number.find('\n') == std::string::npos && readSome(pipeFds[0], number, deadline) == ReadResult::Data) {}
  close(pipeFds[0]);
  if (number.find('\n') == std::string::npos) {
    problem = "Xvfb did not start";
    return false;
  }
  display_ = ":" + number.substr(0, number.find('\n'));
  if (manager == WindowManager::Openbox) {
    if (!haveTool("openbox")) {
      problem = "openbox is not installed";
      return false;
    }
    // Openbox runs its start-up command once it manages the screen; its
    // _NET_SUPPORTING_WM_CHECK appears earlier, when a window mapped then
    // could still escape it.
    std::string ready = desktop_ + "/openbox-ready";
    spawn({"openbox", "--sm-disable", "--startup", "touch " + ready}, false);
    if (!waitForFile(ready, kWindowManagerStartMs)) {
      problem = "openbox did not start";
      return false;
    }
  }
  return true;
}

bool Session::waitForFile(const std::string& path, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (access(path.c_str(), F_OK) != 0) {
    if (millisecondsLeft(deadline) == 0) return false;
    std::this_thread::sleep_for(kPollStep);
  }
  return true;
}

bool Session::setResources(const std::string& resources) {
  return run({"xrdb", "-merge", "-nocpp"}, 5000, resources + "\n").status == 0;
}

Process& Session::spawn(const std::vector<std::string>& argv, bool programEnvironment) {
  int out[2];
  makePipe(out);
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    setenv("DISPLAY", display_.c_str(), 1);
    if (programEnvironment) {
      setenv("DLG_DISPLAY", "x11", 1);
      setenv("DLG_DESKTOP", desktop_.c_str(), 1);
      unsetenv("DLG_DPI");
    }
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    // The programs' complaints help when a case fails; the tools' chatter does not.
    if (!programEnvironment) dup2(devNull, STDERR_FILENO);
    execvp(argv[0].c_str(), argvOf(argv).data());
    _exit(127);
  }
  setpgid(pid, pid);
  close(out[1]);
  auto* process = new Process;
  process->pid_ = pid;
  process->output_ = out[0];
  processes_.push_back(process);
  return *process;
}

Process& Session::startProgram(const std::string& path, const std::vector<std::string>& args) {
  std::vector<std::string> argv{path.find('/') == std::string::npos ? binDirectory() + "/" + path : path};
  argv.insert(argv.end(), args.begin(), args.end());
  return spawn(argv, true);
}

Process& Session::startTool(const std::vector<std::string>& argv) { return spawn(argv, false); }

void Session::end(Process& process) {
  endGroup(process.pid_);
  process.pid_ = -1;
}

ToolResult Session::run(const std::vector<std::string>& argv, int timeoutMs, const std::string& input) {
  int in[2], out[2];
  makePipe(in);
  makePipe(out);
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    setenv("DISPLAY", display_.c_str(), 1);
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDERR_FILENO);
    execvp(argv[0].c_str(), argvOf(argv).data());
    _exit(127);
  }
  setpgid(pid, pid);
  close(in[0]);
  close(out[1]);
  if (!input.empty()) {
    [[maybe_unused]] ssize_t written = write(in[1], input.data(), input.size());
  }
  close(in[1]);
  ToolResult result;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (readSome(out[0], result.output, deadline) == ReadResult::Data) {}
  close(out[0]);
  int status = 0;
  if (waitForPid(pid, millisecondsLeft(deadline), status) && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else {
    endGroup(pid);
  }
  return result;
}

std::string Session::waitForWindow(const std::string& name, int timeoutMs) {
  ToolResult found = run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + name + "$"}, timeoutMs);
  if (found.status != 0) return "";
  return found.output.substr(0, found.output.find('\n'));
}

void Session::stopAll() {
  for (Process* process : processes_) {
    endGroup(process->pid_);
    if (process->output_ >= 0) close(process->output_);
    delete process;
  }
  processes_.clear();
  if (server_ > 0) {
    // TERM lets the server remove its lock file; KILL if it does not go.
    kill(-server_, SIGTERM);
    int status = 0;
    if (!waitForPid(server_, kServerStopMs, status)) endGroup(server_);
    server_ = -1;
  }
  if (!desktop_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(desktop_, ignored);
  }
}

}  // namespace x11test
