// The desktop's stacking order under a real window manager: of two viewers
// started one after the other, the calculator's link and the client find
// the top-most one; the window manager activating the other one (as a click
// on it would) changes the answer, and so does the window manager raising a
// window without giving it the keyboard.
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "x11_fixture.h"

namespace x11test {
namespace {

constexpr const char* kCalculatorCaption = "Tarvok 2.1";
constexpr const char* kViewerCaption = "Pellix by Kestrum";
// The calculator's and the viewer's controls (tarvok/resource.h, pellix/resource.h).
constexpr const char* kEaxField = "1000";
constexpr const char* kEaxBox = "1001";
constexpr const char* kSendToPellix = "1085";
constexpr const char* kSendRequest = "1086";
constexpr const char* kCloseSession = "1087";
constexpr const char* kArrivedField = "1032";
constexpr int kChangeWaitMs = 5000;
constexpr auto kPollStep = std::chrono::milliseconds(20);

class X11StackingTest : public X11WindowManagerTest {
 protected:
  void SetUp() override {
    for (const char* program : {"tarvok", "pellix", "dlgctl"}) {
      if (access((binDirectory() + "/" + program).c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not built";
    }
    if (!haveTool("wmctrl")) GTEST_SKIP() << "wmctrl is not installed";
    X11WindowManagerTest::SetUp();
  }

  ToolResult dlgctl(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> argv{"env", "DLG_DESKTOP=" + session.desktopPath(), binDirectory() + "/dlgctl"};
    argv.insert(argv.end(), args.begin(), args.end());
    return session.run(argv, kChangeWaitMs * 2, input);
  }

  // The process of the first viewer `dlgctl windows` lists, 0 when none.
  pid_t topMostViewer() {
    std::istringstream lines(dlgctl({"windows"}).output);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.find(std::string("\t#32770\t") + kViewerCaption) != std::string::npos) {
        return static_cast<pid_t>(std::stol(line.substr(line.find('\t') + 1)));
      }
    }
    return 0;
  }

  bool waitForTopMostViewer(pid_t wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kChangeWaitMs);
    while (topMostViewer() != wanted) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(kPollStep);
    }
    return true;
  }

  // The X window of a program's main window.
  std::string windowOf(const Process& program, const std::string& caption) {
    ToolResult found = session.run({"xdotool", "search", "--all", "--sync", "--onlyvisible", "--pid",
                                    std::to_string(program.pid()), "--name", "^" + caption + "$"});
    return found.output.substr(0, found.output.find('\n'));
  }

  Process& startViewer() {
    Process& viewer = session.startProgram("pellix");
    EXPECT_FALSE(windowOf(viewer, kViewerCaption).empty()) << "the viewer's window did not show";
    return viewer;
  }

  // The calculator asks for the viewer FindWindowA finds, and is accepted.
  void link() {
    ToolResult linked =
        dlgctl({"-"}, std::string("click '") + kCalculatorCaption + "' " + kSendRequest + "\n" + "ok --of '" +
                          kCalculatorCaption + "'\n" + "ok --of '" + kCalculatorCaption + "'\n");
    ASSERT_EQ(linked.status, 0) << linked.output;
  }

  // Sends `value` from the calculator's Eax to the linked viewer.
  void sendValue(const std::string& value) {
    const std::string calculator = std::string("'") + kCalculatorCaption + "' ";
    ToolResult sent = dlgctl({"-"}, "set " + calculator + kEaxField + " " + value + "\n" + "check " + calculator +
                                        kEaxBox + " 1\n" + "click " + calculator + kSendToPellix + "\n");
    ASSERT_EQ(sent.status, 0) << sent.output;
  }

  // What the top-most viewer shows in Arrived.
  std::string arrivedInTopMostViewer() {
    std::string text = dlgctl({"get", kViewerCaption, kArrivedField}).output;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
};

TEST_F(X11StackingTest, LinkAndClientFollowTheTopMostViewer) {
  Process& older = startViewer();
  Process& newer = startViewer();
  EXPECT_TRUE(waitForTopMostViewer(newer.pid())) << "the viewer started last is not on top";
  session.startProgram("tarvok");
  ASSERT_FALSE(session.waitForWindow(kCalculatorCaption).empty());

  ASSERT_NO_FATAL_FAILURE(link());
  ASSERT_NO_FATAL_FAILURE(sendValue("1F"));
  EXPECT_EQ(arrivedInTopMostViewer(), "1F") << "the link went to the viewer underneath";

  // The window manager activates the older viewer, as a click on it would.
  ASSERT_EQ(session.run({"wmctrl", "-i", "-a", windowOf(older, kViewerCaption)}).status, 0);
  ASSERT_TRUE(waitForTopMostViewer(older.pid())) << "activation did not bring the older viewer on top";
  EXPECT_EQ(arrivedInTopMostViewer(), "") << "the client reads another viewer than the top-most";
  ASSERT_EQ(dlgctl({"click", kCalculatorCaption, kCloseSession}).status, 0);
  ASSERT_NO_FATAL_FAILURE(link());
  ASSERT_NO_FATAL_FAILURE(sendValue("2A"));
  EXPECT_EQ(arrivedInTopMostViewer(), "2A") << "the new link did not go to the viewer now on top";

  // Raised by the window manager without the keyboard: on top all the same.
  ASSERT_EQ(session.run({"xdotool", "windowraise", windowOf(newer, kViewerCaption)}).status, 0);
  EXPECT_TRUE(waitForTopMostViewer(newer.pid())) << "a raise the window manager reported was not followed";
}

}  // namespace
}  // namespace x11test
