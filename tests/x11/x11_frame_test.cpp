// What the window manager's frame makes of the layer's windows, under
// openbox: the frame is told which functions and decorations the window's
// styles allow (_MOTIF_WM_HINTS), openbox offers no maximize or resize for
// a fixed dialog, and a message box is wide enough that the frame still
// shows its caption beside the frame's buttons ("Pellix caricato" with the
// caption "Ok" was once too narrow, and openbox dropped the caption).
//
// The caption test runs openbox with the Debian default theme (Clearlooks)
// in a colour no program draws, so the caption's pixels can be counted on
// the screen.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "x11_fixture.h"
#include "gdi/color.h"
#include "x11_pixels.h"

namespace x11test {
namespace {

constexpr const char* kCalculatorCaption = "Tarvok 2.1";
constexpr const char* kViewerCaption = "Pellix by Kestrum";
constexpr int kSendRequest = 1086;
constexpr const char* kDefaultTheme = "/usr/share/themes/Clearlooks/openbox-3/themerc";
// "Ok" in the frame's bold font is some seventy pixels of the caption's
// magenta, edges blended with the title bar included; the ellipsis a frame
// shows in place of a caption it cannot fit is a dozen.
constexpr int kCaptionInkPixels = 40;
constexpr int kInkMargin = 80;  // how far red and blue stand above green
constexpr int kWindowManagerStartMs = 5000;
constexpr auto kPollStep = std::chrono::milliseconds(20);
constexpr int kFramePolls = 50;

// _MOTIF_WM_HINTS as the frame reads them.
constexpr unsigned long kFunctionMove = 1UL << 2, kFunctionMinimize = 1UL << 3, kFunctionMaximize = 1UL << 4,
                        kFunctionClose = 1UL << 5;
constexpr unsigned long kDecorBorder = 1UL << 1, kDecorTitle = 1UL << 3, kDecorMenu = 1UL << 4,
                        kDecorMinimize = 1UL << 5, kDecorMaximize = 1UL << 6;

struct MotifHints {
  unsigned long flags = 0, functions = 0, decorations = 0;
};

bool readMotifHints(const std::string& xprop, MotifHints& hints) {
  size_t equals = xprop.find(" = ");
  return equals != std::string::npos && std::sscanf(xprop.c_str() + equals + 3, "%lx, %lx, %lx", &hints.flags,
                                                    &hints.functions, &hints.decorations) == 3;
}

bool isCaptionInk(layer::Color pixel) {
  const int red = static_cast<int>(layer::redOf(pixel)), green = static_cast<int>(layer::greenOf(pixel)),
            blue = static_cast<int>(layer::blueOf(pixel));
  return red - green >= kInkMargin && blue - green >= kInkMargin;
}

int numberAfter(const std::string& text, const std::string& label) {
  size_t at = text.find(label);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

class X11FrameTest : public X11WindowManagerTest {};

// One kind of window and what its frame may offer.
struct FrameCase {
  const char* name;
  bool calculator;  // the calculator's dialog, else the probe
  const char* probeOption;
  unsigned long functions;
  unsigned long decorations;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class X11FrameHintsTest : public X11FrameTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(X11FrameHintsTest, FrameIsToldWhatTheStylesAllow) {
  const FrameCase& c = GetParam();
  std::string window;
  if (c.calculator) {
    if (access((binDirectory() + "/tarvok").c_str(), X_OK) != 0) GTEST_SKIP() << "the calculator is not built";
    session.startProgram("tarvok");
    window = session.waitForWindow(kCalculatorCaption);
  } else {
    window = startProbe(*c.probeOption ? std::vector<std::string>{c.probeOption} : std::vector<std::string>{});
  }
  ASSERT_FALSE(window.empty());
  MotifHints hints;
  ASSERT_TRUE(readMotifHints(property(window, "_MOTIF_WM_HINTS"), hints)) << property(window, "_MOTIF_WM_HINTS");
  EXPECT_EQ(hints.flags & 3UL, 3UL) << "functions and decorations both count";
  EXPECT_EQ(hints.functions, c.functions);
  EXPECT_EQ(hints.decorations, c.decorations);

  // What openbox offers: it keeps its own minimize, but a window of a fixed
  // size can be neither maximized nor resized, and closing and moving stay.
  const std::string actions = property(window, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << actions;
  EXPECT_NE(actions.find("_NET_WM_ACTION_MOVE"), std::string::npos) << actions;
  EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << actions;
  EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE_HORZ"), std::string::npos) << actions;
}

constexpr unsigned long kFixedFunctions = kFunctionMove | kFunctionClose;
constexpr unsigned long kFixedDecorations = kDecorBorder | kDecorTitle | kDecorMenu;

INSTANTIATE_TEST_SUITE_P(Windows, X11FrameHintsTest,
                         ::testing::Values(FrameCase{"CalculatorDialog", true, "", kFixedFunctions, kFixedDecorations},
                                           FrameCase{"PlainWindow", false, "", kFixedFunctions, kFixedDecorations},
                                           FrameCase{"WindowWithMinimizeAndMaximizeBoxes", false, "--frame-boxes",
                                                     kFixedFunctions | kFunctionMinimize | kFunctionMaximize,
                                                     kFixedDecorations | kDecorMinimize | kDecorMaximize}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// Openbox with the default theme, its captions drawn in magenta, in a
// configuration of its own under the session's directory.
class X11FrameCaptionTest : public X11Test {
 protected:
  void SetUp() override {
    if (!haveTool("openbox") || !haveTool("xwd")) GTEST_SKIP() << "openbox or xwd is not installed";
    if (access(kDefaultTheme, R_OK) != 0) GTEST_SKIP() << "the Clearlooks theme is not installed";
    X11Test::SetUp();
    if (HasFatalFailure()) return;
    const std::filesystem::path home = session.desktopPath() + "/openbox-home";
    const std::filesystem::path theme = home / "data/themes/DlgCaptionInk/openbox-3";
    std::filesystem::create_directories(theme);
    std::filesystem::create_directories(home / "config/openbox");
    std::filesystem::copy_file(kDefaultTheme, theme / "themerc");
    std::ofstream(theme / "themerc", std::ios::app) << "window.active.label.text.color: #ff00ff\n"
                                                    << "window.inactive.label.text.color: #ff00ff\n";
    std::ofstream(home / "config/openbox/rc.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<openbox_config><theme><name>DlgCaptionInk</name>"
           "<titleLayout>NLIMC</titleLayout>"
           "<font place=\"ActiveWindow\"><name>sans</name><size>8</size><weight>bold</weight></font>"
           "<font place=\"InactiveWindow\"><name>sans</name><size>8</size><weight>bold</weight></font>"
           "</theme></openbox_config>\n";
    const std::string ready = (home / "ready").string();
    session.startTool({"env", "XDG_CONFIG_HOME=" + (home / "config").string(),
                       "XDG_DATA_HOME=" + (home / "data").string(), "openbox", "--sm-disable", "--startup",
                       "touch " + ready});
    for (int waited = 0; access(ready.c_str(), F_OK) != 0; waited += 20) {
      ASSERT_LT(waited, kWindowManagerStartMs) << "openbox did not start";
      std::this_thread::sleep_for(kPollStep);
    }
  }

  // Pixels of the caption's colour in the frame's title bar above `window`.
  int captionInk(const std::string& window) {
    int ink = -1;
    // The frame may still be settling on the window when the box first shows.
    for (int poll = 0; poll < kFramePolls && ink < kCaptionInkPixels; ++poll) {
      std::this_thread::sleep_for(kPollStep);
      const std::string info = session.run({"xwininfo", "-id", window}).output;
      const int x = numberAfter(info, "Absolute upper-left X:"), y = numberAfter(info, "Absolute upper-left Y:");
      const int width = numberAfter(info, "Width:");
      unsigned long left = 0, right = 0, top = 0, bottom = 0;
      const std::string extents = property(window, "_NET_FRAME_EXTENTS");
      size_t equals = extents.find(" = ");
      if (equals == std::string::npos ||
          std::sscanf(extents.c_str() + equals + 3, "%lu, %lu, %lu, %lu", &left, &right, &top, &bottom) != 4)
        continue;
      layer::Surface screen;
      if (!decodeXwd(session.run({"xwd", "-silent", "-root"}).output, screen)) continue;
      ink = 0;
      for (int row = y - static_cast<int>(top); row < y; ++row) {
        for (int column = x - static_cast<int>(left); column < x + width + static_cast<int>(right); ++column) {
          if (row >= 0 && column >= 0 && row < screen.height() && column < screen.width() &&
              isCaptionInk(screen.pixel(column, row)))
            ++ink;
        }
      }
    }
    return ink;
  }
};

TEST_F(X11FrameCaptionTest, MessageBoxShowsItsShortCaptionBesideTheFrameButtons) {
  for (const char* program : {"tarvok", "pellix", "dlgctl"}) {
    if (access((binDirectory() + "/" + program).c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not built";
  }
  session.startProgram("pellix");
  ASSERT_FALSE(session.waitForWindow(kViewerCaption).empty());
  session.startProgram("tarvok");
  ASSERT_FALSE(session.waitForWindow(kCalculatorCaption).empty());
  // Send Request to Pellix answers "Pellix caricato" in a box captioned "Ok".
  ASSERT_EQ(session
                .run({"env", "DLG_DESKTOP=" + session.desktopPath(), binDirectory() + "/dlgctl", "click",
                      kCalculatorCaption, std::to_string(kSendRequest)})
                .status,
            0);
  const std::string box = session.waitForWindow("Ok");
  ASSERT_FALSE(box.empty()) << "no box captioned Ok";
  EXPECT_GE(captionInk(box), kCaptionInkPixels) << "the frame dropped the box's caption";
  // The calculator's own caption shows too, as a check on the counting.
  EXPECT_GE(captionInk(session.waitForWindow(kCalculatorCaption)), kCaptionInkPixels);
}

}  // namespace
}  // namespace x11test
