#include "child_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

extern char** environ;

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kExitCannotEnter = 126;
constexpr int kExitCannotRun = 127;
constexpr size_t kChunk = 4096;

int msSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

std::string nameOf(const std::string& setting) { return setting.substr(0, setting.find('=')); }

// The environment of the child, made before the fork: the child of a
// process with threads may only call what is safe after fork.
std::vector<std::string> environmentFor(const ChildInput& input) {
  std::vector<std::string> settings;
  if (input.environment == Environment::Inherited) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string setting = *entry;
      bool replaced = false;
      for (const std::string& own : input.env) replaced = replaced || nameOf(own) == nameOf(setting);
      if (!replaced) settings.push_back(setting);
    }
  }
  settings.insert(settings.end(), input.env.begin(), input.env.end());
  return settings;
}

std::vector<char*> pointersTo(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Feeds standard input and reads both outputs as they come, so that no
// pipe fills up and stalls the program; false when the watchdog ran out.
bool exchange(int& in, int& out, int& err, const std::string& text, int watchdogMs, Clock::time_point start,
              ChildRun& run) {
  size_t sent = 0;
  if (text.empty()) closeFd(in);
  while (out >= 0 || err >= 0) {
    pollfd fds[3] = {{in, POLLOUT, 0}, {out, POLLIN, 0}, {err, POLLIN, 0}};
    const int left = watchdogMs - msSince(start);
    if (left <= 0) return false;
    const int ready = poll(fds, 3, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    if (fds[0].revents != 0) {
      const ssize_t n = write(in, text.data() + sent, std::min(kChunk, text.size() - sent));
      if (n > 0) sent += static_cast<size_t>(n);
      if (n < 0 && errno != EAGAIN && errno != EPIPE) ADD_FAILURE() << "could not write the program's standard input";
      if ((n < 0 && errno != EAGAIN) || sent == text.size()) closeFd(in);
    }
    int* outputs[2] = {&out, &err};
    std::string* texts[2] = {&run.out, &run.err};
    for (int i = 0; i < 2; ++i) {
      if (fds[i + 1].revents == 0) continue;
      char buffer[kChunk];
      const ssize_t n = read(*outputs[i], buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        closeFd(*outputs[i]);
      }
    }
  }
  return true;
}

}  // namespace

ChildRun runChild(const std::string& path, const std::vector<std::string>& args, const ChildInput& input) {
  ChildRun run;
  std::vector<std::string> words{path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<std::string> settings = environmentFor(input);
  const std::vector<char*> argv = pointersTo(words);
  const std::vector<char*> envp = pointersTo(settings);
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipes for " << path;
    return run;
  }
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    if (!input.directory.empty() && chdir(input.directory.c_str()) != 0) _exit(kExitCannotEnter);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(kExitCannotRun);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    ADD_FAILURE() << "could not start " << path;
    for (int fd : {in[1], out[0], err[0]}) close(fd);
    return run;
  }
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  // A program that ended without reading its input must not take this
  // process down with SIGPIPE.
  struct sigaction ignore = {}, before = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  run.hung = !exchange(in[1], out[0], err[0], input.stdinText, input.watchdogMs, start, run);
  sigaction(SIGPIPE, &before, nullptr);
  if (run.hung) kill(pid, SIGKILL);
  for (int fd : {in[1], out[0], err[0]}) {
    if (fd >= 0) close(fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.elapsedMs = msSince(start);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace test_support
