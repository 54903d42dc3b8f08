// What one cross-process SendMessageA costs, beside the floor set by the
// system: a bare ping-pong of one 48-byte message over a Unix socket, the
// desktop's endpoint call alone, and the whole SendMessageA to a window of
// the test peer (frames, dispatch through the peer's window procedure).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "desktop/endpoint.h"

#ifdef DLG_BENCH_WITH_WINDOWS
#include <windows.h>

#include "desktop/desktop.h"
#endif

namespace {

constexpr size_t kMessageSize = 48;  // a frame header, what a plain send writes

class TempDirectory {
 public:
  TempDirectory() {
    char pattern[] = "/tmp/dlgbench-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

void stopChild(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void BM_UnixSocketPingPong(benchmark::State& state) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return state.SkipWithError("socketpair");
  pid_t echo = fork();
  if (echo == 0) {
    close(pair[0]);
    char buffer[kMessageSize];
    while (read(pair[1], buffer, sizeof buffer) == static_cast<ssize_t>(sizeof buffer)) {
      if (write(pair[1], buffer, sizeof buffer) != static_cast<ssize_t>(sizeof buffer)) break;
    }
    _exit(0);
  }
  close(pair[1]);
  char buffer[kMessageSize] = {};
  for (auto _ : state) {
    if (write(pair[0], buffer, sizeof buffer) != static_cast<ssize_t>(sizeof buffer) ||
        read(pair[0], buffer, sizeof buffer) != static_cast<ssize_t>(sizeof buffer)) {
      state.SkipWithError("ping-pong broke");
      break;
    }
  }
  close(pair[0]);
  stopChild(echo);
}
BENCHMARK(BM_UnixSocketPingPong);

// A peer that answers every request at once.
class EchoServer : public layer::desktop::RequestServer {
 public:
  explicit EchoServer(layer::desktop::Endpoint& endpoint) : endpoint_(endpoint) {}
  void serve(const layer::desktop::Frame& request, const layer::desktop::ReplyTarget& replyTo) override {
    layer::desktop::Frame reply;
    reply.lparam = request.wparam + 1;
    endpoint_.answer(replyTo, reply);
  }

 private:
  layer::desktop::Endpoint& endpoint_;
};

void BM_EndpointCall(benchmark::State& state) {
  TempDirectory temp;
  const std::string path = temp.path + "/ep-1";
  int ready[2];
  if (pipe(ready) != 0) return state.SkipWithError("pipe");
  pid_t peer = fork();
  if (peer == 0) {
    layer::desktop::Endpoint endpoint;
    EchoServer server(endpoint);
    std::string error;
    if (!endpoint.listen(path, server, error)) _exit(1);
    (void)!write(ready[1], "r", 1);
    for (;;) layer::waitForEvents(-1);
  }
  char byte;
  if (read(ready[0], &byte, 1) != 1) return state.SkipWithError("peer did not start");
  layer::desktop::Endpoint endpoint;
  layer::desktop::Frame request;
  request.type = layer::desktop::FrameType::Send;
  request.hwnd = 0x00100001;
  request.msg = 0xC000;
  for (auto _ : state) {
    layer::desktop::Frame reply;
    if (endpoint.call(path, peer, request, reply, -1) != layer::desktop::CallOutcome::Replied) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::DoNotOptimize(reply.lparam);
  }
  stopChild(peer);
}
BENCHMARK(BM_EndpointCall);

#ifdef DLG_BENCH_WITH_WINDOWS
constexpr int kPeerEcho = 1;  // the test peer's echo command
constexpr int kStartWaitMs = 5000;

void BM_CrossProcessSendMessage(benchmark::State& state) {
  TempDirectory temp;
  setenv("DLG_DESKTOP", temp.path.c_str(), 1);
  setenv("DLG_DISPLAY", "headless", 1);
  layer::desktop::disconnect();
  const std::string peerPath = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "desktop_peer";
  pid_t peer = fork();
  if (peer == 0) {
    setenv("DESK_PEER_CAPTION", "Bench peer", 1);
    execl(peerPath.c_str(), peerPath.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  HWND window = nullptr;
  for (int waited = 0; window == nullptr && waited < kStartWaitMs; waited += 10) {
    window = FindWindowA("DeskPeer", "Bench peer");
    if (window == nullptr) usleep(10000);
  }
  if (window == nullptr) {
    stopChild(peer);
    return state.SkipWithError("desktop_peer did not show its window");
  }
  const UINT deskTest = RegisterWindowMessageA("desk_test");
  LPARAM value = 0;
  for (auto _ : state) {
    LRESULT result = SendMessageA(window, deskTest, kPeerEcho, value);
    if (result != value + 1) {
      state.SkipWithError("wrong answer");
      break;
    }
    ++value;
  }
  stopChild(peer);
  layer::desktop::disconnect();
}
BENCHMARK(BM_CrossProcessSendMessage);
#endif

}  // namespace

BENCHMARK_MAIN();
