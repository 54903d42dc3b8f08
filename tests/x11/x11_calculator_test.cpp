// The calculator itself on the X11 display: a real click on one of its push
// buttons reaches the dialog as the button's command (with nothing ticked,
// Or answers with an error box), that box and the About box are transient
// dialogs of the main window, and the window manager's close ends it.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "gdi/png.h"
#include "x11_fixture.h"
#include "x11_pixels.h"

namespace x11test {
namespace {

constexpr const char* kCalculator = "tarvok";
constexpr const char* kCaption = "Tarvok 2.1";
// The Or button's middle, in the main window at 96 DPI.
constexpr int kOrX = 270, kOrY = 102;
constexpr int kSettleMs = 300;
constexpr int kExitTimeoutMs = 5000;
constexpr int kPixelAttempts = 20;
// A point of the screen that no window of the calculator covers at 96 DPI.
constexpr int kOutsideX = 1200, kOutsideY = 1000;
constexpr int kPixelPauseMs = 50;

std::string hexId(const std::string& decimal) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", std::stoul(decimal));
  return text;
}

template <class Base>
class CalculatorTest : public Base {
 protected:
  void SetUp() override {
    if (access((binDirectory() + "/" + kCalculator).c_str(), X_OK) != 0) GTEST_SKIP() << "the calculator is not built";
    Base::SetUp();
  }

  std::string startCalculator() {
    calculator = &this->session.startProgram(kCalculator);
    return this->session.waitForWindow(kCaption);
  }

  int visibleWindowsNamed(const std::string& name) {
    std::string out = this->session.run({"xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"}).output;
    return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
  }

  // Pixels on the X server that differ from what the layer rendered,
  // polled until they agree or the time is up (the repaint is asynchronous).
  long differencesFromRendered(const std::string& window) {
    std::string shot = this->session.desktopPath() + "/rendered.png";
    long different = -1;
    for (int attempt = 0; attempt < kPixelAttempts && different != 0; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(kPixelPauseMs));
      layer::Surface rendered, shown;
      ToolResult saved = this->session.run(
          {"env", "DLG_DESKTOP=" + this->session.desktopPath(), binDirectory() + "/dlgctl", "shot", kCaption, shot});
      std::string dump = this->session.run({"xwd", "-silent", "-id", window}).output;
      if (saved.status != 0 || !layer::readPng(shot, rendered) || !decodeXwd(dump, shown)) continue;
      different = countDifferentPixels(rendered, shown);
    }
    return different;
  }

  std::vector<std::string> visibleWindowsOf(const std::string& program) {
    std::string out = this->session.run({"xdotool", "search", "--onlyvisible", "--classname", program}).output;
    std::vector<std::string> windows;
    for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
      windows.push_back(out.substr(start, end - start));
    }
    return windows;
  }

  Process* calculator = nullptr;
};

using X11CalculatorTest = CalculatorTest<X11Test>;
using X11CalculatorWindowManagerTest = CalculatorTest<X11WindowManagerTest>;

TEST_F(X11CalculatorTest, ClickOnOrReachesTheDialogAndItsErrorBoxIsModal) {
  std::string main = startCalculator();
  ASSERT_FALSE(main.empty());
  auto clickOr = [&] {
    ASSERT_EQ(
        session
            .run({"xdotool", "mousemove", "--window", main, std::to_string(kOrX), std::to_string(kOrY), "click", "1"})
            .status,
        0);
  };
  clickOr();
  std::string box = session.waitForWindow("Error 3");
  ASSERT_FALSE(box.empty()) << "the click did not reach the dialog as its command";
  EXPECT_NE(property(box, "WM_TRANSIENT_FOR").find(hexId(main)), std::string::npos);
  EXPECT_NE(property(box, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos);
  EXPECT_NE(property(box, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL"), std::string::npos);

  // The owner is disabled while the box is up: a second click does nothing.
  clickOr();
  std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
  EXPECT_EQ(visibleWindowsNamed("Error 3"), 1);

  // The box has the keyboard: Return presses its OK.
  ASSERT_EQ(session.run({"xdotool", "key", "Return"}).status, 0);
  bool gone = false;
  for (int attempt = 0; attempt < 50 && !gone; ++attempt) {
    gone = visibleWindowsNamed("Error 3") == 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(gone);
}

// The window shows exactly the rendered pixels, also after another
// program's window covered it: what it uncovers comes back through Expose.
TEST_F(X11CalculatorTest, ScreenShowsTheRenderedPixelsAlsoAfterAnotherWindowCoveredThem) {
  if (!haveTool("xwd") || !haveTool("xcalc")) GTEST_SKIP() << "xwd or xcalc is not installed";
  std::string main = startCalculator();
  ASSERT_FALSE(main.empty());
  EXPECT_EQ(differencesFromRendered(main), 0);
  std::string info = session.run({"xwininfo", "-id", main}).output;
  int x = 0, y = 0;
  ASSERT_EQ(std::sscanf(info.c_str() + info.find("Absolute upper-left X:"), "Absolute upper-left X: %d", &x), 1);
  ASSERT_EQ(std::sscanf(info.c_str() + info.find("Absolute upper-left Y:"), "Absolute upper-left Y: %d", &y), 1);
  Process& cover = session.startTool({"xcalc", "-geometry", "+" + std::to_string(x) + "+" + std::to_string(y)});
  ASSERT_FALSE(session.waitForWindow("Calculator").empty());
  session.end(cover);
  EXPECT_EQ(differencesFromRendered(main), 0);
}

TEST_F(X11CalculatorTest, AboutBoxFromTheMenuIsATransientDialog) {
  std::string main = startCalculator();
  ASSERT_FALSE(main.empty());
  // Alt+A opens the About menu; its first item is About.
  ASSERT_EQ(session.run({"xdotool", "key", "alt+a"}).status, 0);
  ASSERT_EQ(session.run({"xdotool", "key", "Return"}).status, 0);
  std::string about = session.waitForWindow("Tarvok2\\.1 by .*");
  ASSERT_FALSE(about.empty());
  EXPECT_NE(property(about, "WM_TRANSIENT_FOR").find(hexId(main)), std::string::npos);
  EXPECT_NE(property(about, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos);
}

// A menu is an override-redirect popup that holds the pointer, so a click
// outside every window of the program closes it.
TEST_F(X11CalculatorTest, MenuIsAPopupAndAClickOutsideClosesIt) {
  std::string main = startCalculator();
  ASSERT_FALSE(main.empty());
  ASSERT_EQ(session.run({"xdotool", "key", "alt+t"}).status, 0);
  std::string menu;
  for (int attempt = 0; attempt < kPixelAttempts && menu.empty(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPixelPauseMs));
    for (const std::string& window : visibleWindowsOf(kCalculator)) {
      if (window != main) menu = window;
    }
  }
  ASSERT_FALSE(menu.empty()) << "Alt+T opened no menu";
  EXPECT_NE(session.run({"xwininfo", "-id", menu}).output.find("Override Redirect State: yes"), std::string::npos);
  EXPECT_NE(property(menu, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"), std::string::npos);

  ASSERT_EQ(
      session.run({"xdotool", "mousemove", std::to_string(kOutsideX), std::to_string(kOutsideY), "click", "1"}).status,
      0);
  bool closed = false;
  for (int attempt = 0; attempt < kPixelAttempts && !closed; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPixelPauseMs));
    closed = visibleWindowsOf(kCalculator).size() == 1;
  }
  EXPECT_TRUE(closed);
}

TEST_F(X11CalculatorWindowManagerTest, WindowManagerCloseEndsTheCalculator) {
  if (!haveTool("wmctrl")) GTEST_SKIP() << "wmctrl is not installed";
  std::string main = startCalculator();
  ASSERT_FALSE(main.empty());
  ASSERT_EQ(session.run({"wmctrl", "-i", "-c", main}).status, 0);
  int status = -1;
  ASSERT_TRUE(calculator->waitForExit(kExitTimeoutMs, status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace x11test
