// The X11 display under a real window manager (openbox): the window
// manager's close ends the program through WM_CLOSE, a window the window
// manager frames still gets its clicks at the right place, and another
// program taking the focus deactivates the window.
#include <sys/wait.h>

#include <cstdio>

#include "x11_fixture.h"

namespace x11test {
namespace {

constexpr int kExitTimeoutMs = 5000;
constexpr int kSettleMs = 300;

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

// Another program taking the keyboard deactivates the window: its edit loses
// the focus (no caret blinks in an inactive window) and gets it back, and
// the keys with it, when the user comes back to the window.
TEST_F(X11WindowManagerTest, AnotherProgramTakingTheFocusTakesItFromTheEdit) {
  std::string window = startProbe({"--focus"});
  ASSERT_FALSE(window.empty());
  Process* first = probe;
  ASSERT_FALSE(startProbe().empty()) << "a second program";
  EXPECT_TRUE(first->waitForLine("edit blur", kLineTimeoutMs));
  // The second window stands where the first does, so the window manager brings the first back.
  ASSERT_EQ(session.run({"xdotool", "windowactivate", window}).status, 0);
  EXPECT_TRUE(first->waitForLine("edit focus", kLineTimeoutMs));
  ASSERT_EQ(session.run({"xdotool", "type", "--delay", "80", "a"}).status, 0);
  EXPECT_TRUE(first->waitForLine("text 61", kLineTimeoutMs));
}

// The window manager puts the window in a frame; the layer learns where it
// really is on the screen (menus and GetCursorPos depend on that).
TEST_F(X11WindowManagerTest, LayerLearnsWhereTheFramedWindowIs) {
  std::string window = startProbe();
  ASSERT_FALSE(window.empty());
  std::string info = session.run({"xwininfo", "-id", window}).output;
  int x = 0, y = 0;
  ASSERT_EQ(std::sscanf(info.c_str() + info.find("Absolute upper-left X:"), "Absolute upper-left X: %d", &x), 1);
  ASSERT_EQ(std::sscanf(info.c_str() + info.find("Absolute upper-left Y:"), "Absolute upper-left Y: %d", &y), 1);
  std::string wanted = "moved " + std::to_string(x) + " " + std::to_string(y);
  EXPECT_TRUE(probe->waitForLine(wanted, kLineTimeoutMs)) << "the window is at " << x << ", " << y;
  // Nothing the window manager reports later moves it elsewhere.
  std::string line;
  while (probe->readLine(line, kSettleMs)) {
    if (line.rfind("moved ", 0) == 0) {
      EXPECT_EQ(line, wanted);
    }
  }
}

}  // namespace
}  // namespace x11test
