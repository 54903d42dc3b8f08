// Our own frame under sway, which has a seat: with DLG_WAYLAND_FRAME=own the
// program draws its classic frame although sway offers to draw one, so the
// close box, the drag on the caption and the right click can be tried with
// the test pointer.
#include <sys/wait.h>

#include "gdi/png.h"
#include "wayland_fixture.h"

namespace wltest {
namespace {

constexpr uint32_t kButtonFace = 0xD4D0C8;
// What sway calls a window that asked to draw its own frame.
constexpr const char* kOwnBorder = "csd";
constexpr int kDragX = 140, kDragY = 90;
constexpr int kMaxCreep = 40;  // pixels the pointer may creep before the move begins

class OwnFrameTest : public WaylandTest {
 protected:
  // Starts the calculator with our frame; finds where sway put it and how
  // the frame lies around the window's own pixels.
  void SetUp() override {
    WaylandTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    calculator = &session.startProgram("tarvok", {}, {{"DLG_WAYLAND_FRAME", "own"}});
    ASSERT_TRUE(session.waitForWindow(kCalculatorCaption, window, 10000, kOwnBorder)) << calculator->errors();
    ASSERT_EQ(session.dlgctl({"wait", kCalculatorCaption}).status, 0) << calculator->errors();
    const std::string renderedPath = session.desktopPath() + "/rendered.png";
    ASSERT_EQ(session.dlgctl({"shot", kCalculatorCaption, renderedPath}).status, 0);
    layer::Surface rendered;
    ASSERT_TRUE(layer::readPng(renderedPath, rendered));
    // sway's rectangle is the frame's: the border on each side, the caption
    // above the window's own pixels.
    border = (window.width - rendered.width()) / 2;
    caption = window.height - rendered.height() - 2 * border;
    ASSERT_GT(border, 0);
    ASSERT_GT(caption, 10);
    // sway lists the window before it first shows it; the pointer is used
    // once the caption is on the screen.
    const std::string shotPath = session.desktopPath() + "/own-frame.png";
    EXPECT_TRUE(eventually([&] {
      layer::Surface shot;
      if (!session.screenshot(shotPath) || !layer::readPng(shotPath, shot)) return false;
      measureCaption(shot);
      return titlePixels > 20 && closeBoxPixels > 4;
    })) << "our frame never showed on sway's screen";
    startInput();
  }

  // The title's light text on the left third of the caption, and the close
  // box's face at its right end.
  void measureCaption(const layer::Surface& shot) {
    const int captionTop = window.y + border;
    titlePixels = 0;
    for (int x = window.x + border; x < window.x + window.width / 3; ++x) {
      for (int y = captionTop; y < captionTop + caption; ++y) titlePixels += (shot.pixel(x, y) & 0xFF) > 0xC0 ? 1 : 0;
    }
    closeBoxPixels = 0;
    for (int x = window.x + window.width - border - 16; x < window.x + window.width - border - 2; ++x) {
      closeBoxPixels += (shot.pixel(x, captionTop + caption / 2 - 4) & 0xFFFFFF) == kButtonFace ? 1 : 0;
    }
  }

  std::string captionPoint(int fromLeft) const {
    return std::to_string(window.x + fromLeft) + " " + std::to_string(window.y + border + caption / 2);
  }
  // The close box ends the caption on the right, a couple of pixels in.
  std::string closeBoxPoint() const { return captionPoint(window.width - border - 10); }

  TreeWindow now() {
    TreeWindow found;
    EXPECT_TRUE(session.waitForWindow(kCalculatorCaption, found, 10000, kOwnBorder));
    return found;
  }

  TreeWindow window;
  int border = 0;
  int caption = 0;
  int titlePixels = 0;
  int closeBoxPixels = 0;
};

TEST_F(OwnFrameTest, TheCaptionShowsTheTitleAndTheCloseBox) {
  // SetUp waited for this picture; here it is the test.
  EXPECT_GT(titlePixels, 20) << "no title text on the caption";
  EXPECT_GT(closeBoxPixels, 4) << "no close box at the caption's right end";
}

TEST_F(OwnFrameTest, AClickOnTheCloseBoxEndsTheProgram) {
  ASSERT_TRUE(session.input("click " + closeBoxPoint()));
  int status = 0;
  ASSERT_TRUE(calculator->waitForExit(kExitTimeoutMs, status)) << "the close box did not end the calculator";
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << calculator->errors();
}

TEST_F(OwnFrameTest, APressLeftOutsideTheCloseBoxClosesNothing) {
  // Pressed on the close box and released on the caption: as on Win32, no close.
  ASSERT_TRUE(session.input("move " + closeBoxPoint()));
  ASSERT_TRUE(session.input("press left"));
  ASSERT_TRUE(session.input("move " + captionPoint(window.width / 2)));
  ASSERT_TRUE(session.input("release left"));
  settle();
  EXPECT_EQ(session.dlgctl({"-t", "2", "get", kCalculatorCaption, std::to_string(kEaxField)}).status, 0)
      << calculator->errors();
}

TEST_F(OwnFrameTest, ADragOnTheCaptionMovesTheWindow) {
  window = now();  // where sway has settled it
  const int fromX = window.x + window.width / 3;
  const int fromY = window.y + border + caption / 2;
  auto pointerAt = [&](int dx, int dy) {
    return session.input("move " + std::to_string(fromX + dx) + " " + std::to_string(fromY + dy));
  };
  ASSERT_TRUE(pointerAt(0, 0));
  ASSERT_TRUE(session.input("press left"));
  settle();
  // The move starts when sway has the program's request, at wherever the
  // pointer then is; until then motion moves nothing. So the pointer creeps
  // along the diagonal until the window follows, and then goes the rest.
  TreeWindow moved = window;
  for (int step = 1; step < kMaxCreep && moved.x == window.x && moved.y == window.y; ++step) {
    ASSERT_TRUE(pointerAt(step, step));
    moved = now();
  }
  ASSERT_TRUE(pointerAt(kDragX, kDragY));
  ASSERT_TRUE(session.input("release left"));
  moved = now();
  // The window went with the pointer from where the move began, a point of
  // the diagonal: the same distance short of the drag on both axes.
  const int dx = moved.x - window.x, dy = moved.y - window.y;
  EXPECT_GT(dx, kDragX - kMaxCreep) << dx << "," << dy;
  EXPECT_LE(dx, kDragX) << dx << "," << dy;
  EXPECT_EQ(dx - dy, kDragX - kDragY) << dx << "," << dy;
  // And the program goes on answering where it now is.
  EXPECT_EQ(session.dlgctl({"-t", "2", "get", kCalculatorCaption, std::to_string(kEaxField)}).status, 0);
}

TEST_F(OwnFrameTest, ARightClickOnTheCaptionLeavesTheProgramAnswering) {
  // The window menu is the compositor's to show (sway 1.7 shows none); the
  // program asks for it and must go on running.
  ASSERT_TRUE(session.input("click " + captionPoint(window.width / 3) + " right"));
  settle();
  EXPECT_EQ(session.dlgctl({"-t", "2", "get", kCalculatorCaption, std::to_string(kEaxField)}).status, 0)
      << calculator->errors();
}

}  // namespace
}  // namespace wltest
