// The calculator on an output with a fractional scale under sway, which
// tells the scale through xdg-output (the mode's size against the logical
// size) while wl_output says only the next whole scale. At 1.5 the program
// renders at 144 DPI into a buffer of scale 1 shown through wp_viewport at
// its logical size, so sway puts its pixels on the screen one to one: the
// very pixels of a headless run at 144 DPI.
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <string>

#include "gdi/png.h"
#include "headless_run.h"
#include "wayland_fixture.h"

namespace wltest {
namespace {

struct FractionalCase {
  const char* name;
  double scale;
  int dpi;
  int step;  // the buffer is a multiple of this many pixels: whole logical pixels
};

constexpr int kEbxField = 1002, kEbxBox = 1003;
// The Add button's middle in the calculator's surface at 96 DPI, logical pixels.
constexpr int kAddX = 270, kAddY = 322;
void PrintTo(const FractionalCase& c, std::ostream* os) { *os << "scale " << c.scale << ", " << c.dpi << " DPI"; }

constexpr int kReferenceDpi = 96;
constexpr uint32_t kButtonFace = 0xD4D0C8;
// A caret, a line high and up to two pixels wide, blinks on its own in each program.
constexpr long kCaretPixels = 2 * 2 * 40;
// Where sway puts a window whose logical place times the scale is not whole.
constexpr int kPlaceSlack = 1;

uint32_t rgbAt(const layer::Surface& picture, int x, int y) { return picture.pixel(x, y) & 0xFFFFFF; }

int padded(int pixels, int step) { return (pixels + step - 1) / step * step; }

// How many of `part`'s pixels differ from `whole` at (left, top).
long differences(const layer::Surface& whole, const layer::Surface& part, int left, int top) {
  if (left < 0 || top < 0 || left + part.width() > whole.width() || top + part.height() > whole.height()) {
    return std::numeric_limits<long>::max();
  }
  long different = 0;
  for (int y = 0; y < part.height(); ++y) {
    for (int x = 0; x < part.width(); ++x) different += rgbAt(whole, left + x, top + y) != part.pixel(x, y) ? 1 : 0;
  }
  return different;
}

// The fewest differences of `part` in `whole` near (left, top), where sway
// puts a window whose logical place times the scale is not whole.
long fewestNear(const layer::Surface& whole, const layer::Surface& part, int left, int top, layer::Point& at) {
  long fewest = std::numeric_limits<long>::max();
  for (int dy = -kPlaceSlack; dy <= kPlaceSlack; ++dy) {
    for (int dx = -kPlaceSlack; dx <= kPlaceSlack; ++dx) {
      const long different = differences(whole, part, left + dx, top + dy);
      if (different < fewest) {
        fewest = different;
        at = layer::Point{left + dx, top + dy};
      }
    }
  }
  return fewest;
}

class FractionalScaleTest : public WaylandTest, public ::testing::WithParamInterface<FractionalCase> {
 protected:
  double scale() const override { return GetParam().scale; }
};

TEST_P(FractionalScaleTest, ThePixelsAreThoseOfTheScaledDpiShownOneToOne) {
  const FractionalCase& c = GetParam();
  TreeWindow window = startCalculator();
  const std::string renderedPath = session.desktopPath() + "/rendered.png";
  layer::Surface rendered;
  ASSERT_EQ(session.dlgctl({"shot", kCalculatorCaption, renderedPath}).status, 0);
  ASSERT_TRUE(layer::readPng(renderedPath, rendered));

  // The program drew at the scaled DPI, as a headless run at that DPI does.
  HeadlessRun headless(session, c.dpi);
  layer::Surface sharp;
  ASSERT_TRUE(headless.picture(sharp));
  ASSERT_EQ(sharp.width(), rendered.width());
  ASSERT_EQ(sharp.height(), rendered.height());

  // Its logical size is the buffer's, padded to whole logical pixels, over
  // the scale. That is about the window's size at 96 DPI: not exactly, as
  // dialog units follow the font's measures, which are not linear in the
  // DPI (at 120 DPI the dialog font is a little wider), as on X11. A buffer
  // shown at its own size would be off by the whole scale.
  const int bufferWidth = padded(rendered.width(), c.step);
  const int bufferHeight = padded(rendered.height(), c.step);
  EXPECT_EQ(window.width * c.dpi, bufferWidth * kReferenceDpi);
  EXPECT_EQ(window.height * c.dpi, bufferHeight * kReferenceDpi);
  layer::Surface plain;
  ASSERT_TRUE(HeadlessRun(session, kReferenceDpi).picture(plain));
  EXPECT_NEAR(window.width, plain.width(), plain.width() / 10);
  EXPECT_NEAR(window.height, plain.height(), plain.height() / 10);

  // On the screen, sway shows those pixels one to one where the window lies
  // (its logical place times the scale, rounded one way or the other); only
  // the carets, blinking on their own, may differ. The padding repeats the
  // window's edge.
  const std::string shotPath = session.desktopPath() + "/scaled.png";
  long fewest = -1;
  int atX = 0, atY = 0;
  layer::Surface shot;
  for (int attempt = 0; attempt < kAttempts && (fewest < 0 || fewest > kCaretPixels); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kPause);
    if (!session.waitForWindow(kCalculatorCaption, window)) continue;
    if (!session.screenshot(shotPath) || !layer::readPng(shotPath, shot)) continue;
    if (!headless.picture(sharp)) continue;
    layer::Point at;
    fewest = fewestNear(shot, sharp, static_cast<int>(std::lround(window.x * c.scale)),
                        static_cast<int>(std::lround(window.y * c.scale)), at);
    atX = at.x;
    atY = at.y;
  }
  ASSERT_GE(fewest, 0) << "no screenshot";
  EXPECT_LE(fewest, kCaretPixels) << "at " << atX << "," << atY << " of " << shot.width() << "x" << shot.height();
  long paddingWrong = 0;
  for (int y = 0; y < sharp.height(); ++y) {
    for (int x = sharp.width(); x < bufferWidth; ++x) {
      paddingWrong += rgbAt(shot, atX + x, atY + y) != sharp.pixel(sharp.width() - 1, y) ? 1 : 0;
    }
  }
  EXPECT_EQ(paddingWrong, 0) << "the padding does not repeat the window's right edge";
}

class OneAndAHalfTest : public WaylandTest {
 protected:
  double scale() const override { return 1.5; }
};

// Pointer positions come in logical pixels, between layer pixels at 1.5:
// a click lands on the button under it.
TEST_F(OneAndAHalfTest, ClickOnAddComputes) {
  TreeWindow window = startCalculator();
  startInput();
  ASSERT_EQ(session.dlgctl({"set", kCalculatorCaption, std::to_string(kEaxField), "FF"}).status, 0);
  ASSERT_EQ(session.dlgctl({"set", kCalculatorCaption, std::to_string(kEbxField), "1"}).status, 0);
  ASSERT_EQ(session.dlgctl({"check", kCalculatorCaption, std::to_string(kEaxBox), "1"}).status, 0);
  ASSERT_EQ(session.dlgctl({"check", kCalculatorCaption, std::to_string(kEbxBox), "1"}).status, 0);
  // Add's middle at 96 DPI, stretched as the window is: dialog units grow
  // with the font, a little unevenly across DPIs.
  layer::Surface plain;
  ASSERT_TRUE(HeadlessRun(session, kReferenceDpi).picture(plain));
  const double x = window.x + kAddX * window.width / plain.width();
  const double y = window.y + kAddY * window.height / plain.height();
  // The input client moves in the output mode's pixels, which are 1.5 times
  // as many as logical ones here.
  ASSERT_TRUE(session.input("click " + std::to_string(std::lround(x * scale())) + " " +
                            std::to_string(std::lround(y * scale()))));
  EXPECT_EQ(textWhen(kCalculatorCaption, kEaxField, "100"), "100");
}

// The DPI is chosen once: when the output's scale changes under a running
// program, its window keeps its logical size (the compositor scales the
// pixels it has) and the program goes on answering.
TEST_F(OneAndAHalfTest, ARescaledOutputKeepsTheWindowsLogicalSize) {
  const TreeWindow before = startCalculator();
  ASSERT_EQ(session.run({"swaymsg", "output", "HEADLESS-1", "scale", "2"}).status, 0);
  ASSERT_EQ(session.run({"swaymsg", "output", "HEADLESS-1", "scale", "1.25"}).status, 0);
  TreeWindow after;
  ASSERT_TRUE(session.waitForWindow(kCalculatorCaption, after));
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
  ASSERT_EQ(session.dlgctl({"set", kCalculatorCaption, std::to_string(kEaxField), "7"}).status, 0);
  EXPECT_EQ(textWhen(kCalculatorCaption, kEaxField, "7"), "7");
}

// Our own frame at 1.5: its border and caption are whole logical pixels
// and shown through a viewport as the window is, so the frame lines up
// around the window's pixels and its close box ends the caption.
TEST_F(OneAndAHalfTest, OurOwnFrameLinesUpAroundTheWindow) {
  calculator = &session.startProgram("tarvok", {}, {{"DLG_WAYLAND_FRAME", "own"}});
  TreeWindow window;
  ASSERT_TRUE(session.waitForWindow(kCalculatorCaption, window, 10000, "csd")) << calculator->errors();
  ASSERT_EQ(session.dlgctl({"wait", kCalculatorCaption}).status, 0);
  HeadlessRun headless(session, 144);
  layer::Surface sharp;
  ASSERT_TRUE(headless.picture(sharp));
  // sway's rectangle is the frame's, in logical pixels: the border on each
  // side and the caption above the window's padded pixels.
  constexpr int kStep = 3;
  const int frameWidth = static_cast<int>(std::lround(window.width * scale()));
  const int frameHeight = static_cast<int>(std::lround(window.height * scale()));
  const int border = (frameWidth - padded(sharp.width(), kStep)) / 2;
  const int caption = frameHeight - padded(sharp.height(), kStep) - 2 * border;
  EXPECT_EQ(border % kStep, 0);
  EXPECT_EQ(caption % kStep, 0);
  ASSERT_GT(border, 0);
  ASSERT_GT(caption, 20);

  const std::string shotPath = session.desktopPath() + "/own-frame.png";
  long fewest = -1;
  long closeBoxFace = 0;
  for (int attempt = 0; attempt < kAttempts && (fewest < 0 || fewest > kCaretPixels || closeBoxFace <= 4); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kPause);
    layer::Surface shot;
    if (!session.screenshot(shotPath) || !layer::readPng(shotPath, shot) || !headless.picture(sharp)) continue;
    const int left = static_cast<int>(std::lround(window.x * scale()));
    const int top = static_cast<int>(std::lround(window.y * scale()));
    // The window's pixels one to one inside the frame.
    layer::Point at;
    fewest = fewestNear(shot, sharp, left + border, top + border + caption, at);
    // The close box's face at the caption's right end, beside the window's right edge.
    closeBoxFace = 0;
    const int right = at.x + padded(sharp.width(), kStep);
    const int row = at.y - caption / 2 - 6;
    for (int x = right - 24; x < right - 3; ++x) closeBoxFace += rgbAt(shot, x, row) == kButtonFace ? 1 : 0;
  }
  EXPECT_GE(fewest, 0);
  EXPECT_LE(fewest, kCaretPixels) << "the window's pixels are not one to one inside our frame";
  EXPECT_GT(closeBoxFace, 4) << "no close box at the caption's right end";
}

INSTANTIATE_TEST_SUITE_P(Sway, FractionalScaleTest,
                         ::testing::Values(FractionalCase{"OneAndAHalf", 1.5, 144, 3},
                                           FractionalCase{"OneAndAQuarter", 1.25, 120, 5},
                                           FractionalCase{"OneAndThreeQuarters", 1.75, 168, 7}),
                         [](const ::testing::TestParamInfo<FractionalCase>& info) { return info.param.name; });

}  // namespace
}  // namespace wltest
