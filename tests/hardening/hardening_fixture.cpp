#include "hardening_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "desktop/desktop.h"
#include "desktop/paths.h"
#include "desktop/unix_socket.h"

namespace hardening_test {
namespace {

using Clock = std::chrono::steady_clock;

// The bit of a window handle above which the process slot is kept.
constexpr int kSlotShift = 20;
constexpr int kAnswerLimitSeconds = 2;

int msSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

}  // namespace

std::string hexOf(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(value));
  return text;
}

RawConnection::RawConnection(const std::string& endpointPath) { fd_ = layer::desktop::connectTo(endpointPath); }

RawConnection::~RawConnection() {
  if (fd_ >= 0) close(fd_);
}

bool RawConnection::writeBytes(const std::vector<unsigned char>& bytes, int timeoutMs) {
  if (fd_ < 0) return false;
  return layer::desktop::writeWithin(fd_, bytes.data(), bytes.size(), timeoutMs);
}

bool RawConnection::writeFrame(const layer::desktop::Frame& frame, int timeoutMs) {
  return writeBytes(layer::desktop::encodeFrame(frame), timeoutMs);
}

bool RawConnection::readAvailable() {
  if (fd_ < 0) return false;
  unsigned char chunk[4096];
  for (;;) {
    ssize_t n = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      input_.insert(input_.end(), chunk, chunk + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

bool RawConnection::nextBufferedFrame(layer::desktop::Frame& frame) {
  auto result = layer::desktop::decodeFrame(input_.data(), input_.size(), frame);
  if (result.status == layer::desktop::DecodeStatus::NeedMore) return false;
  input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(result.consumed));
  return result.status == layer::desktop::DecodeStatus::Complete;
}

bool RawConnection::readFrame(layer::desktop::Frame& frame, int timeoutMs) {
  const auto start = Clock::now();
  for (;;) {
    if (nextBufferedFrame(frame)) return true;
    const int left = timeoutMs - msSince(start);
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) return false;
    if (!readAvailable() && input_.empty()) return false;
  }
}

void HardeningTest::SetUp() {
  EndToEndTest::SetUp();
  for (const char* program : {"tarvok", "pellix", "dlgctl"}) {
    ASSERT_TRUE(harness::binaryExists(program)) << program << " is not built";
  }
  char pattern[] = "/tmp/dlgerrors-XXXXXX";
  const int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  close(fd);
  errorsPath_ = pattern;
}

void HardeningTest::TearDown() {
  EndToEndTest::TearDown();
  if (!errorsPath_.empty()) unlink(errorsPath_.c_str());
}

pid_t HardeningTest::startCalculator() { return startCapturingErrors("tarvok", kCalculator); }

pid_t HardeningTest::startViewer() { return startCapturingErrors("pellix", kViewer); }

pid_t HardeningTest::startCapturingErrors(const std::string& name, const std::string& caption) {
  // The child inherits standard error: it is pointed at the file only for
  // the moment of the start.
  const int file = open(errorsPath_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  const int saved = dup(STDERR_FILENO);
  if (file >= 0) dup2(file, STDERR_FILENO);
  const pid_t pid = start(name);
  dup2(saved, STDERR_FILENO);
  close(saved);
  if (file >= 0) close(file);
  EXPECT_TRUE(client.waitForWindow(caption)) << client.lastError();
  return pid;
}

std::string HardeningTest::errorsSoFar() const {
  std::ifstream file(errorsPath_);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

int HardeningTest::countErrorLines(const std::string& text) const {
  std::istringstream lines(errorsSoFar());
  int count = 0;
  for (std::string line; std::getline(lines, line);) count += line.find(text) != std::string::npos ? 1 : 0;
  return count;
}

bool HardeningTest::waitForErrorLine(const std::string& text, int timeoutMs) const {
  constexpr int kPollMs = 10;
  for (int waited = 0; waited < timeoutMs; waited += kPollMs) {
    if (countErrorLines(text) > 0) return true;
    poll(nullptr, 0, kPollMs);
  }
  return countErrorLines(text) > 0;
}

HWND HardeningTest::windowOf(const std::string& caption) {
  HWND window = nullptr;
  EXPECT_TRUE(client.waitForWindow(caption, &window)) << client.lastError();
  return window;
}

HWND HardeningTest::controlOf(const std::string& caption, int id) {
  HWND control = nullptr;
  EXPECT_TRUE(layer::desktop::lookUpRemoteChild(windowOf(caption), id, control));
  EXPECT_NE(control, nullptr) << "no control " << id << " in " << caption;
  return control;
}

std::string HardeningTest::endpointOf(HWND window) const {
  const auto slot = static_cast<int>(reinterpret_cast<uintptr_t>(window) >> kSlotShift);
  return layer::desktop::endpointPath(desktopPath(), slot);
}

DlgctlRun HardeningTest::dlgctl(const std::vector<std::string>& args, int watchdogMs) {
  test_support::ChildInput input;
  input.watchdogMs = watchdogMs;
  return test_support::runChild(harness::binaryDirectory() + "/dlgctl", args, input);
}

void HardeningTest::expectAliveAndAnswering(pid_t pid, const std::string& caption, int id) {
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << caption << " ended (status " << status << ")";
  const DlgctlRun run = dlgctl({"-t", std::to_string(kAnswerLimitSeconds), "get", caption, std::to_string(id)});
  EXPECT_FALSE(run.hung) << "dlgctl get hung";
  EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace hardening_test
