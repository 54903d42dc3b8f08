// The X11 display under a real window manager (openbox): the window
// manager's close ends the program through WM_CLOSE, and a window the
// window manager frames still gets its clicks at the right place.
#include <sys/wait.h>

#include "x11_fixture.h"

namespace x11test {
namespace {

constexpr int kExitTimeoutMs = 5000;

TEST_F(X11WindowManagerTest, WindowManagerCloseEndsTheProgramThroughWmClose) {
  if (!haveTool("wmctrl")) GTEST_SKIP() << "wmctrl is not installed";
  std::string window = startProbe();
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(session.run({"wmctrl", "-i", "-c", window}).status, 0);
  EXPECT_TRUE(probe->waitForLine("close", kLineTimeoutMs));
  int status = -1;
  ASSERT_TRUE(probe->waitForExit(kExitTimeoutMs, status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(X11WindowManagerTest, FramedWindowGetsItsClicks) {
  std::string window = startProbe();
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", window, "50", "25", "click", "1"}).status, 0);
  EXPECT_TRUE(probe->waitForLine("command 100", kLineTimeoutMs));
}

}  // namespace
}  // namespace x11test
