#include "session_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

namespace test_support {
namespace {

constexpr auto kPollStep = std::chrono::milliseconds(10);

}  // namespace

int millisecondsLeft(SessionClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SessionClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

std::vector<char*> argvOf(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const std::string& arg : argv) out.push_back(const_cast<char*>(arg.c_str()));
  out.push_back(nullptr);
  return out;
}

void makePipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
}

ReadResult readSome(int fd, std::string& into, SessionClock::time_point deadline) {
  pollfd ready{fd, POLLIN, 0};
  if (poll(&ready, 1, millisecondsLeft(deadline)) <= 0) return ReadResult::TimedOut;
  char buffer[4096];
  ssize_t count = read(fd, buffer, sizeof buffer);
  if (count <= 0) return ReadResult::Ended;
  into.append(buffer, static_cast<size_t>(count));
  return ReadResult::Data;
}

bool waitForPid(pid_t pid, int timeoutMs, int& status) {
  auto deadline = SessionClock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 || SessionClock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollStep);
  }
}

void endGroup(pid_t pid) {
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

bool haveTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

std::string binDirectory() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

bool SessionProcess::readLine(std::string& line, int timeoutMs) {
  auto deadline = SessionClock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return true;
    }
    if (ended_) return false;
    ReadResult got = readSome(output_, pending_, deadline);
    if (got == ReadResult::Ended) ended_ = true;
    if (got != ReadResult::Data) return false;
  }
}

bool SessionProcess::waitForLine(const std::string& wanted, int timeoutMs) {
  auto deadline = SessionClock::now() + std::chrono::milliseconds(timeoutMs);
  std::string line;
  while (readLine(line, millisecondsLeft(deadline))) {
    if (line == wanted) return true;
  }
  return false;
}

bool SessionProcess::waitForExit(int timeoutMs, int& status) {
  if (!waitForPid(pid_, timeoutMs, status)) return false;
  pid_ = -1;
  return true;
}

}  // namespace test_support
