// Where windows stand under a real window manager (openbox). A main dialog
// whose template gives no place is the window manager's to place, so a
// second viewer does not land exactly on the first; no top-level window
// claims the user's own choice of place (USPosition); a box the program
// opens stays centred on its owner, as on Windows.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "x11_fixture.h"

namespace x11test {
namespace {

constexpr const char* kViewerCaption = "Pellix by Kestrum";
constexpr const char* kCalculatorCaption = "Tarvok 2.1";
constexpr int kWindowTimeoutMs = 10000;
// The box's frame is placed where its centre meets the owner's, and the
// window manager's title bar then shifts the box's own window down a little.
constexpr int kCentreToleranceX = 4;
constexpr int kCentreToleranceY = 40;

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

class X11PlacementTest : public X11WindowManagerTest {
 protected:
  void SetUp() override {
    for (const char* program : {"tarvok", "pellix", "dlgctl"}) {
      if (access((binDirectory() + "/" + program).c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not built";
    }
    X11WindowManagerTest::SetUp();
  }

  // The visible windows with this caption, once there are `count` of them.
  std::vector<std::string> waitForWindows(const std::string& caption, size_t count) {
    std::vector<std::string> windows;
    for (int waited = 0; waited < kWindowTimeoutMs && windows.size() < count; waited += kPollMs) {
      if (waited > 0) usleep(kPollMs * 1000);
      windows.clear();
      std::string out = session.run({"xdotool", "search", "--onlyvisible", "--name", "^" + caption + "$"}).output;
      for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        windows.push_back(out.substr(start, end - start));
      }
    }
    return windows;
  }

  Geometry geometryOf(const std::string& window) {
    std::string info = session.run({"xwininfo", "-id", window}).output;
    Geometry g;
    auto read = [&](const char* label, int& value) {
      size_t at = info.find(label);
      if (at != std::string::npos) value = std::atoi(info.c_str() + at + std::string(label).size());
    };
    read("Absolute upper-left X:", g.x);
    read("Absolute upper-left Y:", g.y);
    read("Width:", g.width);
    read("Height:", g.height);
    return g;
  }

  std::string dlgctl(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"env", "DLG_DESKTOP=" + session.desktopPath(), binDirectory() + "/dlgctl"};
    argv.insert(argv.end(), args.begin(), args.end());
    return session.run(argv, kWindowTimeoutMs).output;
  }

  static constexpr int kPollMs = 50;
};

TEST_F(X11PlacementTest, TwoViewersDoNotStandExactlyOnEachOtherAndNeitherClaimsTheUsersPlace) {
  session.startProgram("pellix");
  ASSERT_EQ(waitForWindows(kViewerCaption, 1).size(), 1u);
  session.startProgram("pellix");
  const std::vector<std::string> viewers = waitForWindows(kViewerCaption, 2);
  ASSERT_EQ(viewers.size(), 2u);
  const Geometry first = geometryOf(viewers[0]), second = geometryOf(viewers[1]);
  EXPECT_EQ(first.width, second.width);
  EXPECT_FALSE(first.x == second.x && first.y == second.y) << "both at " << first.x << ", " << first.y;
  for (const std::string& viewer : viewers) {
    const std::string hints = property(viewer, "WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("program specified size"), std::string::npos) << hints;
    EXPECT_EQ(hints.find("user specified location"), std::string::npos) << hints;
    EXPECT_EQ(hints.find("program specified location"), std::string::npos) << hints;
  }
}

TEST_F(X11PlacementTest, ABoxStaysCentredOnItsOwner) {
  session.startProgram("tarvok");
  const std::vector<std::string> calculators = waitForWindows(kCalculatorCaption, 1);
  ASSERT_EQ(calculators.size(), 1u);
  // Or with nothing ticked answers with an "Error 3" box owned by the calculator.
  dlgctl({"click", kCalculatorCaption, "1022"});
  const std::vector<std::string> boxes = waitForWindows("Error 3", 1);
  ASSERT_EQ(boxes.size(), 1u);
  const Geometry owner = geometryOf(calculators[0]), box = geometryOf(boxes[0]);
  EXPECT_NEAR(box.x + box.width / 2, owner.x + owner.width / 2, kCentreToleranceX);
  EXPECT_NEAR(box.y + box.height / 2, owner.y + owner.height / 2, kCentreToleranceY);
  const std::string hints = property(boxes[0], "WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("program specified location"), std::string::npos) << hints;
  EXPECT_EQ(hints.find("user specified location"), std::string::npos) << hints;
  EXPECT_EQ(property(calculators[0], "WM_NORMAL_HINTS").find("user specified location"), std::string::npos);
  dlgctl({"ok", "--of", kCalculatorCaption});
}

}  // namespace
}  // namespace x11test
