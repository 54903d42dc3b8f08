#include "harness.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "desktop/desktop.h"

namespace harness {
namespace {

constexpr int kReapPollMs = 5;
// After SIGKILL a process ends at once; this bounds the wait for a stuck reap.
constexpr int kReapAfterKillMs = 2000;

// The processes whose parent is this one, from /proc.
std::vector<pid_t> listChildren() {
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = item.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(item.path() / "stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == getpid()) {
      children.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  return children;
}

}  // namespace

std::string binaryDirectory() {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : self.parent_path().string();
}

bool binaryExists(const std::string& name) { return access((binaryDirectory() + "/" + name).c_str(), X_OK) == 0; }

void EndToEndTest::SetUp() {
  char pattern[] = "/tmp/dlgtest-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);  // mode 0700, as a desktop must be
  desktop_ = pattern;
  setenv("DLG_DESKTOP", desktop_.c_str(), 1);
  setenv("DLG_DISPLAY", "headless", 1);
  // Programs that start programs (the calculator's Tools menu) leave
  // grandchildren; they come back to this process to be reaped.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  // This process is a client of the desktop too: join the new one.
  layer::desktop::disconnect();
  client.setTimeout(dlgclient::kDefaultTimeoutMs);
}

void EndToEndTest::TearDown() {
  endAll();
  layer::desktop::disconnect();
  std::error_code ignored;
  std::filesystem::remove_all(desktop_, ignored);
  unsetenv("DLG_DESKTOP");
}

pid_t EndToEndTest::start(const std::string& name, const std::vector<std::string>& args,
                          const std::vector<std::string>& env) {
  const std::string path = binaryDirectory() + "/" + name;
  std::vector<std::string> words{path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  if (pid > 0) {
    setpgid(pid, pid);  // also here, so the group exists before fork returns to the test
    running_.push_back(pid);
  }
  return pid;
}

bool EndToEndTest::waitForExit(pid_t pid, int timeoutMs, int& status) {
  for (int waited = 0;; waited += kReapPollMs) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      std::erase(running_, pid);
      return true;
    }
    if (done < 0 || waited >= timeoutMs) return false;
    poll(nullptr, 0, kReapPollMs);
  }
}

void EndToEndTest::endAll() {
  for (pid_t pid : running_) kill(-pid, SIGKILL);
  for (pid_t pid : running_) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) kill(pid, SIGKILL);
  }
  running_.clear();
  // Grandchildren that left their group were handed to this process as
  // their subreaper: they are children now, and end here too.
  for (pid_t child : listChildren()) kill(child, SIGKILL);
  for (int waited = 0; waited < kReapAfterKillMs; waited += kReapPollMs) {
    pid_t done = waitpid(-1, nullptr, WNOHANG);
    if (done < 0) break;  // no children left
    if (done == 0) poll(nullptr, 0, kReapPollMs);
  }
}

}  // namespace harness
