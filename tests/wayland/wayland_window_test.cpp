// The windows of the calculator on the Wayland display as the compositor
// sees them: menus are popups with a grab (not top-level windows) whose
// items work, a box keeps the keyboard when its disabled owner is clicked,
// the About box names the calculator as its parent, the clipboard goes both
// ways, and a compositor that goes away ends the program with one line.
#include <sys/wait.h>

#include <sys/stat.h>

#include <fstream>

#include "gdi/png.h"
#include "wayland_fixture.h"

namespace wltest {
namespace {

constexpr int kEax = 1000, kEbx = 1002;
constexpr const char* kViewerAppId = "org.dlgtools.pellix";
constexpr const char* kCalculatorAppId = "org.dlgtools.tarvok";
// Places in the calculator's surface, logical pixels at 96 DPI.
constexpr int kToolsX = 18, kToolsY = 9;  // "Tools" on the menu bar
// Where the open Tools menu shows, below the bar, and how much of it must differ.
constexpr int kMenuTop = 19, kMenuRows = 40, kMenuColumns = 77, kMenuPixels = 200;
constexpr int kOrX = 270, kOrY = 102;       // the Or button
constexpr int kEaxX = 60, kEaxY = 55;       // the Eax field
constexpr int kEbxX = 60, kEbxY = 96;       // the Ebx field
constexpr int kSlotRX = 254, kSlotRY = 39;  // the first memory slot's R button
// Several repeat intervals (40 ms at sway's 25 a second), to see that nothing more comes.
constexpr auto kRepeatWatch = std::chrono::milliseconds(400);
constexpr int kOwnerX = 20, kOwnerY = 420;  // a bare spot of the main window, beside the flags

std::string at(const TreeWindow& window, int x, int y) {
  return std::to_string(window.x + x) + " " + std::to_string(window.y + y);
}

bool windowNamed(Session& session, const std::string& name, TreeWindow& found) {
  for (const TreeWindow& window : session.windows()) {
    if (window.name == name) {
      found = window;
      return true;
    }
  }
  return false;
}

TEST_F(WaylandTest, ToolsMenuIsAPopupWhoseItemStartsTheViewer) {
  TreeWindow main = startCalculator();
  startInput();
  const std::string before = session.desktopPath() + "/before.png";
  const std::string open = session.desktopPath() + "/open.png";
  ASSERT_TRUE(session.screenshot(before));
  ASSERT_TRUE(session.input("click " + at(main, kToolsX, kToolsY)));
  // The menu shows below the bar, as a popup: sway still lists one window.
  layer::Surface shotBefore, shotOpen;
  ASSERT_TRUE(layer::readPng(before, shotBefore));
  auto changedBelowTheBar = [&] {
    int changed = 0;
    for (int y = main.y + kMenuTop; y < main.y + kMenuTop + kMenuRows; ++y) {
      for (int x = main.x; x < main.x + kMenuColumns; ++x) changed += shotOpen.pixel(x, y) != shotBefore.pixel(x, y);
    }
    return changed;
  };
  ASSERT_TRUE(eventually([&] {
    return session.screenshot(open) && layer::readPng(open, shotOpen) && changedBelowTheBar() > kMenuPixels;
  })) << "the click on Tools opened no menu";
  EXPECT_EQ(windowsOf(kCalculatorAppId), 1);
  // Down twice reaches Pellix; the popup has the keyboard through its grab.
  ASSERT_TRUE(session.input("key Down Down Return"));
  EXPECT_TRUE(eventually([&] { return windowsOf(kViewerAppId) == 1; })) << "the menu's item started no viewer";
}

TEST_F(WaylandTest, ABoxTakesTheKeyboardWhenItsDisabledOwnerIsClicked) {
  TreeWindow main = startCalculator();
  startInput();
  // Or with nothing ticked answers with an error box.
  ASSERT_TRUE(session.input("click " + at(main, kOrX, kOrY)));
  TreeWindow box;
  ASSERT_TRUE(session.waitForWindow("Error 3", box));
  ASSERT_TRUE(session.input("click " + at(main, kOwnerX, kOwnerY)));
  EXPECT_TRUE(eventually([&] { return windowNamed(session, "Error 3", box) && box.focused; }))
      << "the box did not get the keyboard back";
  ASSERT_TRUE(session.input("key Return"));
  EXPECT_TRUE(eventually([&] { return !windowNamed(session, "Error 3", box); })) << "Return did not reach the box";
}

TEST_F(WaylandTest, AboutBoxIsParentedToTheCalculator) {
  calculator = &session.startProgram("tarvok", {}, {{"WAYLAND_DEBUG", "1"}});
  TreeWindow main;
  ASSERT_TRUE(session.waitForWindow(kCalculatorCaption, main));
  startInput();
  // Alt+A opens the About menu from the keyboard with its first item, About, highlighted.
  ASSERT_TRUE(session.input("key alt+a"));
  ASSERT_TRUE(session.input("key Return"));
  TreeWindow about;
  ASSERT_TRUE(eventually([&] {
    for (const TreeWindow& window : session.windows()) {
      if (window.name.rfind("Tarvok2.1 by ", 0) == 0) return true;
    }
    return false;
  })) << "no About box";
  // The protocol log of the program: the first toplevel is the main window,
  // and a later one names it as parent.
  const std::string log = calculator->errors();
  const std::string made = "get_toplevel(new id xdg_toplevel@";
  const size_t first = log.find(made);
  ASSERT_NE(first, std::string::npos) << "no toplevel in the protocol log";
  const size_t start = first + made.size();
  const std::string mainToplevel = log.substr(start, log.find(')', start) - start);
  EXPECT_NE(log.find("set_parent(xdg_toplevel@" + mainToplevel + ")"), std::string::npos);
}

TEST_F(WaylandTest, ClipboardGoesBothWays) {
  if (!haveTool("wl-copy") || !haveTool("wl-paste")) GTEST_SKIP() << "wl-clipboard is not installed";
  TreeWindow main = startCalculator();
  startInput();
  ASSERT_EQ(session.dlgctl({"set", kCalculatorCaption, std::to_string(kEax), "BEEF"}).status, 0);
  ASSERT_TRUE(session.input("click " + at(main, kEaxX, kEaxY)));
  settle();
  ASSERT_TRUE(session.input("key ctrl+a ctrl+c"));
  EXPECT_TRUE(eventually([&] {
    return session.run({"wl-paste", "-n"}).output == "BEEF";
  })) << "wl-paste read "
      << session.run({"wl-paste", "-n"}).output;

  Process& copier = session.startTool({"wl-copy", "--foreground", "C0DE"});
  ASSERT_TRUE(eventually([&] { return session.run({"wl-paste", "-n"}).output == "C0DE"; }));
  ASSERT_TRUE(session.input("click " + at(main, kEbxX, kEbxY)));
  settle();
  ASSERT_TRUE(session.input("key ctrl+v"));
  EXPECT_EQ(textWhen(kCalculatorCaption, kEbx, "C0DE"), "C0DE")
      << "Eax holds " << session.dlgctl({"get", kCalculatorCaption, std::to_string(kEax)}).output;
  session.end(copier);
}

TEST_F(WaylandTest, CompositorGoingAwayEndsTheProgramWithOneLine) {
  startCalculator();
  session.killCompositor();
  int status = 0;
  ASSERT_TRUE(calculator->waitForExit(kExitTimeoutMs, status)) << "the calculator hangs without its compositor";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
  EXPECT_EQ(calculator->errors(), "tarvok: lost the connection to the Wayland compositor\n");
}

// Both programs on Wayland find each other and send values both ways.
TEST_F(WaylandTest, LinkBetweenTwoProgramsOnWayland) {
  startCalculator();
  session.startProgram("pellix");
  TreeWindow viewer;
  ASSERT_TRUE(session.waitForWindow(kViewerCaption, viewer));
  linkAndSend();
}

// One on Wayland, one on X11, in one desktop: the link does not care.
TEST_F(WaylandTest, LinkBetweenAProgramOnWaylandAndOneOnX11) {
  std::string problem;
  if (!haveTool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(session.startXServer(problem)) << problem;
  startCalculator();
  Process& viewer = session.startProgram("pellix", {}, {{"DLG_DISPLAY", "x11"}});
  ASSERT_EQ(session.dlgctl({"wait", kViewerCaption}).status, 0) << viewer.errors();
  EXPECT_EQ(windowsOf(kViewerAppId), 0) << "the viewer should be on X11, not on the compositor";
  linkAndSend();
}

// Resting the pointer on a slot's R button shows its tooltip as a popup
// beside the window, not as a window of its own.
TEST_F(WaylandTest, TooltipShowsAsAPopupWhereThePointerRests) {
  TreeWindow main = startCalculator();
  startInput();
  ASSERT_TRUE(session.input("move " + at(main, kSlotRX, kSlotRY)));
  ToolResult tip = session.dlgctl({"tip"});
  EXPECT_EQ(tip.status, 0) << "no tooltip showed";
  EXPECT_NE(tip.output.find("Eax"), std::string::npos) << tip.output;
  EXPECT_EQ(windowsOf(kCalculatorAppId), 1);
}

// A held key repeats at the compositor's rate once its delay is over, and
// stops when it is let go, as a held key does on X11.
TEST_F(WaylandTest, AHeldKeyRepeatsUntilItIsLetGo) {
  TreeWindow main = startCalculator();
  startInput();
  ASSERT_TRUE(session.input("click " + at(main, kEaxX, kEaxY)));
  settle();
  ASSERT_TRUE(session.input("down 7"));
  std::string text;
  EXPECT_TRUE(eventually([&] {
    ToolResult got = session.dlgctl({"get", kCalculatorCaption, std::to_string(kEax)});
    text = got.output.substr(0, got.output.find('\n'));
    return text.size() >= 3;
  })) << "the held key typed only \""
      << text << "\"";
  ASSERT_TRUE(session.input("up 7"));
  settle();
  auto eax = [&] {
    ToolResult got = session.dlgctl({"get", kCalculatorCaption, std::to_string(kEax)});
    return got.output.substr(0, got.output.find('\n'));
  };
  const std::string after = eax();
  EXPECT_EQ(after.find_first_not_of('7'), std::string::npos) << after;
  // Watched for a while: nothing more comes.
  const auto until = std::chrono::steady_clock::now() + kRepeatWatch;
  while (std::chrono::steady_clock::now() < until) ASSERT_EQ(eax(), after) << "the key repeated after it was let go";
}

}  // namespace
}  // namespace wltest
