// The endpoint between real processes: a forked peer serves requests with a
// small scripted server, and the test process talks to it.
#include "desktop/endpoint.h"

#include "base/program_name.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "desktop/unix_socket.h"
#include "temp_desktop.h"

namespace layer::desktop {
namespace {

using desktop_test::TempDesktop;

// Requests the scripted peer understands (the msg field of a Send).
constexpr uint32_t kEcho = 1;         // answers wparam + 1
constexpr uint32_t kCallBack = 2;     // calls the test back with kEcho, answers that answer + 100
constexpr uint32_t kDieSilently = 3;  // is killed by SIGKILL before answering
constexpr uint32_t kHwnd = 0x00100001;

class ScriptedPeer : public RequestServer {
 public:
  ScriptedPeer(Endpoint& endpoint, std::string callerPath) : endpoint_(endpoint), callerPath_(std::move(callerPath)) {}
  void serve(const Frame& request, const ReplyTarget& replyTo) override {
    if (request.type != FrameType::Send) return;
    Frame reply;
    if (request.msg == kEcho) reply.lparam = request.wparam + 1;
    if (request.msg == kCallBack) {
      Frame back;
      back.type = FrameType::Send;
      back.hwnd = kHwnd;
      back.msg = kEcho;
      back.wparam = 41;
      Frame answer;
      CallOutcome outcome = endpoint_.call(callerPath_, 0, back, answer, -1);
      reply.lparam = outcome == CallOutcome::Replied ? answer.lparam + 100 : 0;
    }
    if (request.msg == kDieSilently) raise(SIGKILL);
    endpoint_.answer(replyTo, reply);
  }

 private:
  Endpoint& endpoint_;
  std::string callerPath_;
};

// The test's own server, for the peer's calls back: it notes what it served.
class RecordingServer : public RequestServer {
 public:
  explicit RecordingServer(Endpoint& endpoint) : endpoint_(endpoint) {}
  void serve(const Frame& request, const ReplyTarget& replyTo) override {
    served.push_back(request.msg);
    Frame reply;
    reply.lparam = request.wparam + 1;
    endpoint_.answer(replyTo, reply);
  }
  std::vector<uint32_t> served;

 private:
  Endpoint& endpoint_;
};

class EndpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    peerPath_ = temp_.path() + "/ep-2";
    selfPath_ = temp_.path() + "/ep-1";
  }
  void TearDown() override {
    if (peer_ > 0) {
      kill(peer_, SIGKILL);
      waitpid(peer_, nullptr, 0);
    }
  }

  // Starts the scripted peer; its standard error is kept for the test to read.
  void startPeer() {
    int ready[2], errors[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
    peer_ = fork();
    ASSERT_GE(peer_, 0);
    if (peer_ == 0) {
      dup2(errors[1], STDERR_FILENO);
      close(ready[0]);
      // Its lines are signed with its name, which the cases look for.
      layer::setProgramName("peer");
      Endpoint endpoint;
      ScriptedPeer script(endpoint, selfPath_);
      std::string error;
      if (!endpoint.listen(peerPath_, script, error)) _exit(1);
      (void)!write(ready[1], "r", 1);
      close(ready[1]);
      for (;;) {
        waitForEvents(200);
        if (getppid() == 1) _exit(0);  // the test went away
      }
    }
    close(ready[1]);
    close(errors[1]);
    peerErrors_ = errors[0];
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
  }

  // What the peer wrote to standard error so far. It logs before it goes on
  // with the next frame, so whatever we got back from it is already there.
  std::string peerLog() {
    std::string text;
    pollfd p{peerErrors_, POLLIN, 0};
    char buffer[4096];
    while (poll(&p, 1, 0) > 0) {
      ssize_t n = read(peerErrors_, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, n);
    }
    return text;
  }

  static Frame sendOf(uint32_t msg, uint64_t wparam) {
    Frame frame;
    frame.type = FrameType::Send;
    frame.hwnd = kHwnd;
    frame.msg = msg;
    frame.wparam = wparam;
    return frame;
  }

  CallOutcome echo(Endpoint& endpoint, uint64_t value, Frame& reply) {
    return endpoint.call(peerPath_, peer_, sendOf(kEcho, value), reply, 5000);
  }

  TempDesktop temp_;
  std::string peerPath_, selfPath_;
  pid_t peer_ = 0;
  int peerErrors_ = -1;
};

TEST_F(EndpointTest, CallGetsTheAnswer) {
  startPeer();
  Endpoint endpoint;
  Frame reply;
  ASSERT_EQ(echo(endpoint, 0xFFFFFFFF, reply), CallOutcome::Replied);
  EXPECT_EQ(reply.lparam, 0x100000000ull);
}

TEST_F(EndpointTest, NestedCallBackIsServedBeforeTheCallReturns) {
  startPeer();
  Endpoint endpoint;
  RecordingServer server(endpoint);
  std::string error;
  ASSERT_TRUE(endpoint.listen(selfPath_, server, error)) << error;
  Frame reply;
  ASSERT_EQ(endpoint.call(peerPath_, peer_, sendOf(kCallBack, 0), reply, 5000), CallOutcome::Replied);
  // The peer's answer is built from our answer to its call back, so the call
  // back was served here while we waited.
  EXPECT_EQ(reply.lparam, 142u);
  EXPECT_EQ(server.served, std::vector<uint32_t>{kEcho});
}

TEST_F(EndpointTest, PeerKilledWhileWeWaitReleasesUs) {
  startPeer();
  Endpoint endpoint;
  Frame reply;
  EXPECT_EQ(endpoint.call(peerPath_, peer_, sendOf(kDieSilently, 0), reply, -1), CallOutcome::PeerGone);
  int status = 0;
  ASSERT_EQ(waitpid(peer_, &status, 0), peer_);
  peer_ = 0;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // Nobody listens there any more.
  EXPECT_EQ(echo(endpoint, 1, reply), CallOutcome::Unreachable);
}

TEST_F(EndpointTest, WrongProcessAtThePathIsNotTalkedTo) {
  startPeer();
  Endpoint endpoint;
  Frame reply;
  EXPECT_EQ(endpoint.call(peerPath_, getpid(), sendOf(kEcho, 1), reply, 5000), CallOutcome::Unreachable);
}

struct RawCase {
  const char* name;
  std::function<void(std::vector<unsigned char>&)> spoil;
  bool connectionKept;
};

TEST_F(EndpointTest, MalformedFramesAreDroppedWithALogLine) {
  const RawCase cases[] = {
      {"bad magic", [](auto& b) { b[0] = 'X'; }, false},
      {"newer version", [](auto& b) { b[4] = 9; }, false},
      {"oversized", [](auto& b) { b[42] = 0x7F; }, false},
      {"unknown type", [](auto& b) { b[6] = 77; }, true},
      {"no sequence", [](auto& b) { b[12] = b[13] = b[14] = b[15] = 0; }, true},
      {"payload on a post", [](auto& b) { b[6] = 3, b[40] = 1, b.push_back('x'); }, true},
  };
  startPeer();
  for (const RawCase& c : cases) {
    Endpoint endpoint;
    Frame bad = sendOf(kEcho, 5);
    bad.sequence = 99;
    auto bytes = encodeFrame(bad);
    c.spoil(bytes);
    ASSERT_TRUE(endpoint.sendRawForTest(peerPath_, bytes)) << c.name;
    Frame reply;
    CallOutcome outcome = echo(endpoint, 7, reply);
    EXPECT_EQ(outcome, c.connectionKept ? CallOutcome::Replied : CallOutcome::PeerGone) << c.name;
    EXPECT_NE(peerLog().find("peer: dropped"), std::string::npos) << c.name;
    // The peer lives on and answers a newcomer.
    Endpoint fresh;
    ASSERT_EQ(echo(fresh, 7, reply), CallOutcome::Replied) << c.name;
    EXPECT_EQ(reply.lparam, 8u) << c.name;
  }
}

// Run in a child: becomes uid 65534 and tries the peer's endpoint with raw
// frames. Exit codes: 0 the connection was closed without an answer, 1 it
// got an answer, 2 it could not connect, 3 the setup failed.
int tryAsStranger(const std::string& path, bool keepDacOverride) {
  if (keepDacOverride && prctl(PR_SET_KEEPCAPS, 1) != 0) return 3;
  if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) return 3;
  if (keepDacOverride) {
    // Only to reach the socket through the 0700 directory: what is tested is
    // the endpoint's own check of the peer.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return 3;
    data[0].effective |= 1u << CAP_DAC_OVERRIDE;
    if (syscall(SYS_capset, &header, data) != 0) return 3;
  }
  int fd = connectTo(path);
  if (fd < 0) return 2;
  Frame frame;
  frame.type = FrameType::Send;
  frame.sequence = 1;
  frame.hwnd = kHwnd;
  frame.msg = kEcho;
  auto bytes = encodeFrame(frame);
  if (!writeWithin(fd, bytes.data(), bytes.size(), 1000)) return 0;
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 5000) <= 0) return 3;
  unsigned char answer[64];
  return recv(fd, answer, sizeof answer, 0) > 0 ? 1 : 0;
}

TEST_F(EndpointTest, PeerOfAnotherUidIsRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to start a process of another uid";
  startPeer();
  for (bool keepDacOverride : {false, true}) {
    pid_t child = fork();
    if (child == 0) _exit(tryAsStranger(peerPath_, keepDacOverride));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot change uid or capabilities here";
    if (!keepDacOverride) {
      EXPECT_EQ(WEXITSTATUS(status), 2) << "the 0700 directory lets a stranger in";
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 0) << "a stranger got an answer";
      EXPECT_NE(peerLog().find("refused a connection from uid 65534"), std::string::npos);
    }
  }
  Endpoint endpoint;
  Frame reply;
  EXPECT_EQ(echo(endpoint, 1, reply), CallOutcome::Replied);
}

}  // namespace
}  // namespace layer::desktop
