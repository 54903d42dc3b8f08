// What the calculator looks like on Wayland: under weston, which draws no
// frames for its clients, the program draws its own classic frame (caption
// with the title, close box); at an output scale of 2 it renders at 192 DPI
// into a buffer of scale 2, so its pixels are exactly those of a headless
// run at 192 DPI, shown one to one.
#include <sys/stat.h>

#include <map>
#include <optional>

#include "gdi/png.h"
#include "wayland_fixture.h"

namespace wltest {
namespace {

constexpr uint32_t kActiveCaption = 0x0A246A;  // the classic caption's left colour
constexpr uint32_t kInactiveCaption = 0x808080;
constexpr uint32_t kButtonFace = 0xD4D0C8;
constexpr int kCaptionRows = 18;  // at 96 DPI
// A caret at 192 DPI: two pixels wide and as high as a line, in one program and not the other.
constexpr long kCaretPixels = 2 * 2 * 40;

// A screenshot's pixel without the alpha byte some PNG writers keep.
uint32_t rgbAt(const layer::Surface& shot, int x, int y) { return shot.pixel(x, y) & 0xFFFFFF; }

// Where `part` lies inside `whole`, matched on every pixel of a sparse grid
// (a uniform row or column alone would match anywhere in a grey area); the
// caret may blink between the two pictures, so a few points may differ.
std::optional<layer::Point> find(const layer::Surface& whole, const layer::Surface& part) {
  constexpr int kStep = 5;
  constexpr int kAllowed = 4;
  for (int y = 0; y + part.height() <= whole.height(); ++y) {
    for (int x = 0; x + part.width() <= whole.width(); ++x) {
      int different = 0;
      for (int j = 0; different <= kAllowed && j < part.height(); j += kStep) {
        for (int i = 0; different <= kAllowed && i < part.width(); i += kStep) {
          different += rgbAt(whole, x + i, y + j) != part.pixel(i, j) ? 1 : 0;
        }
      }
      if (different <= kAllowed) return layer::Point{x, y};
    }
  }
  return std::nullopt;
}

class WestonTest : public WaylandTest {
 protected:
  Compositor compositor() const override { return Compositor::Weston; }
};

TEST_F(WestonTest, WithoutServerFramesTheProgramDrawsItsOwnCaptionAndCloseBox) {
  calculator = &session.startProgram("tarvok");
  ASSERT_EQ(session.dlgctl({"wait", kCalculatorCaption}).status, 0) << calculator->errors();
  const std::string shotPath = session.desktopPath() + "/weston.png";
  const std::string renderedPath = session.desktopPath() + "/rendered.png";
  layer::Surface shot, rendered;
  std::optional<layer::Point> place;
  ASSERT_TRUE(eventually([&] {
    // Both pictures afresh each time, so they show the same moment.
    if (session.dlgctl({"shot", kCalculatorCaption, renderedPath}).status != 0) return false;
    if (!layer::readPng(renderedPath, rendered)) return false;
    if (!session.screenshot(shotPath) || !layer::readPng(shotPath, shot)) return false;
    place = find(shot, rendered);
    return place.has_value();
  })) << "the calculator's pixels are not on weston's screen";
  // The caption bar sits right above the window: its colour at the left, the
  // title's light text on it, and the close box's face at its right end.
  const int captionY = place->y - kCaptionRows / 2;
  const uint32_t left = rgbAt(shot, place->x + 1, captionY);
  EXPECT_TRUE(left == kActiveCaption || left == kInactiveCaption) << std::hex << left;
  int lightPixels = 0;
  for (int x = place->x; x < place->x + rendered.width() / 3; ++x) {
    for (int y = place->y - kCaptionRows; y < place->y; ++y) lightPixels += (rgbAt(shot, x, y) & 0xFF) > 0xC0 ? 1 : 0;
  }
  EXPECT_GT(lightPixels, 20) << "no title text on the caption";
  int faceInCloseBox = 0;
  for (int x = place->x + rendered.width() - 16; x < place->x + rendered.width() - 2; ++x) {
    faceInCloseBox += rgbAt(shot, x, captionY - 4) == kButtonFace ? 1 : 0;
  }
  EXPECT_GT(faceInCloseBox, 4) << "no close box at the caption's right end";
}

class ScaledTest : public WaylandTest {
 protected:
  double scale() const override { return 2; }
};

TEST_F(ScaledTest, AtScaleTwoThePixelsAreThoseOf192DpiShownOneToOne) {
  TreeWindow window = startCalculator();
  const std::string renderedPath = session.desktopPath() + "/rendered.png";
  layer::Surface rendered;
  ASSERT_EQ(session.dlgctl({"shot", kCalculatorCaption, renderedPath}).status, 0);
  ASSERT_TRUE(layer::readPng(renderedPath, rendered));
  // Twice the size of the window sway lays out in logical pixels (an odd
  // size gets one more pixel, to be whole logical pixels).
  EXPECT_EQ((rendered.width() + 1) / 2, window.width);
  EXPECT_EQ((rendered.height() + 1) / 2, window.height);

  // As sharp as a headless run at 192 DPI: the very same pixels.
  const std::string other = session.desktopPath() + "/headless";
  ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
  const std::map<std::string, std::string> headless{
      {"DLG_DISPLAY", "headless"}, {"DLG_DPI", "192"}, {"DLG_DESKTOP", other}};
  session.startProgram("tarvok", {}, headless);
  const std::string headlessPath = session.desktopPath() + "/headless.png";
  ASSERT_EQ(session.dlgctl({"wait", kCalculatorCaption}, 10000, headless).status, 0);
  // Shown is not yet painted: under load the first picture may lack some
  // controls, so it is taken afresh with each screenshot below.
  auto shootHeadless = [&](layer::Surface& picture) {
    return session.dlgctl({"shot", kCalculatorCaption, headlessPath}, 10000, headless).status == 0 &&
           layer::readPng(headlessPath, picture);
  };
  layer::Surface sharp;
  ASSERT_TRUE(shootHeadless(sharp));
  ASSERT_EQ(sharp.width(), rendered.width());
  ASSERT_EQ(sharp.height(), rendered.height());

  // And the compositor shows them one to one on the scale-2 output. The two
  // programs' carets blink on their own, so the caret's pixels may differ.
  const std::string shotPath = session.desktopPath() + "/scaled.png";
  long different = -1;
  for (int attempt = 0; attempt < kAttempts && (different < 0 || different > kCaretPixels); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kPause);
    layer::Surface shot;
    if (!session.waitForWindow(kCalculatorCaption, window)) continue;
    if (!session.screenshot(shotPath) || !layer::readPng(shotPath, shot)) continue;
    if (!shootHeadless(sharp)) continue;
    different = 0;
    for (int y = 0; y < sharp.height(); ++y) {
      for (int x = 0; x < sharp.width(); ++x) {
        different += rgbAt(shot, 2 * window.x + x, 2 * window.y + y) != sharp.pixel(x, y) ? 1 : 0;
      }
    }
  }
  EXPECT_GE(different, 0);
  EXPECT_LE(different, kCaretPixels);
}

}  // namespace
}  // namespace wltest
