// The event loop: callbacks of ready descriptors run on the waiting caller,
// and a wait with nothing to watch sleeps instead of returning at once.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/event_loop.h"

namespace {

TEST(EventLoopTest, AReadyDescriptorRunsItsCallbackUntilUnwatched) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int calls = 0;
  const layer::WatchId id = layer::watchFd(fds[0], POLLIN, [&](short revents) {
    EXPECT_NE(revents & POLLIN, 0);
    ++calls;
  });
  EXPECT_FALSE(layer::waitForEvents(0));
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_TRUE(layer::waitForEvents(-1));
  EXPECT_EQ(calls, 1);
  layer::unwatchFd(id);
  EXPECT_FALSE(layer::waitForEvents(0));
  EXPECT_EQ(calls, 1);
  close(fds[0]);
  close(fds[1]);
}

// A process with nothing to watch and no limit waits until something ends
// it; it must not come straight back (a caller's loop would then spin).
TEST(EventLoopTest, AWaitWithNothingWatchedSleeps) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    layer::waitForEvents(-1);
    _exit(0);
  }
  poll(nullptr, 0, 100);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the wait came back at once";
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
}

}  // namespace
