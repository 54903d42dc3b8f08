// A client that asks and asks but never reads its answers. The program keeps
// those answers only up to a bound and then drops that client, and while it
// does so every other client is served at once.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hardening_fixture.h"

namespace hardening_test {
namespace {

using SlowReaderTest = HardeningTest;

constexpr int kRequests = 100000;
constexpr int kOthersTimeoutMs = 2000;
constexpr int kChildWaitMs = 30000;

// How the flooding child ends.
enum ChildExit { kDropped = 0, kNeverDropped = 1, kStuck = 2, kSetupFailed = 3 };

// In the child: writes WM_GETTEXT requests to `endpoint` as fast as the
// program takes them and never reads. The first time a write has to wait it
// tells the parent through `ready`, so that the parent's own request comes
// while the program holds answers nobody reads.
int floodWithoutReading(const std::string& endpoint, HWND control, int ready) {
  RawConnection raw(endpoint);
  if (!raw.connected()) return kSetupFailed;
  layer::desktop::Frame request;
  request.type = layer::desktop::FrameType::Send;
  request.hwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(control));
  request.msg = WM_GETTEXT;
  request.wparam = 16;
  bool told = false;
  for (int i = 1; i <= kRequests; ++i) {
    request.sequence = static_cast<uint32_t>(i);
    const auto bytes = layer::desktop::encodeFrame(request);
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = send(raw.fd(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return kDropped;
      if (!told) {
        (void)!write(ready, "w", 1);
        told = true;
      }
      pollfd room{raw.fd(), POLLOUT, 0};
      if (poll(&room, 1, kChildWaitMs) <= 0) return kStuck;
      if ((room.revents & (POLLERR | POLLHUP)) != 0) return kDropped;
    }
  }
  return kNeverDropped;
}

TEST_F(SlowReaderTest, AClientThatNeverReadsIsDroppedAndOthersAreServedMeanwhile) {
  const pid_t calculator = startCalculator();
  const HWND eax = controlOf(kCalculator, IDC_EAX);
  const std::string endpoint = endpointOf(windowOf(kCalculator));
  ASSERT_TRUE(client.setText(kCalculator, IDC_EAX, "5A")) << client.lastError();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    _exit(floodWithoutReading(endpoint, eax, ready[1]));
  }
  close(ready[1]);
  // A byte when the flood had to wait, or the end of the pipe when the child ended first.
  pollfd told{ready[0], POLLIN, 0};
  ASSERT_GT(poll(&told, 1, kChildWaitMs), 0) << "the flood never got going";
  close(ready[0]);

  client.setTimeout(kOthersTimeoutMs);
  std::string text;
  EXPECT_TRUE(client.getText(kCalculator, IDC_EAX, text)) << client.lastError();
  EXPECT_EQ(text, "5A");

  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), kDropped) << "0 dropped, 1 never dropped, 2 stuck, 3 no connection";
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
}

}  // namespace
}  // namespace hardening_test
