// The preferred scale of wp_fractional_scale_v1, which no compositor
// installed here offers, under our own test compositor (test_compositor.cpp):
// it says a whole scale of 2 on wl_output, as a compositor at 1.5 does, and
// sends the preferred scale to the probe surface the display makes at start.
// What the calculator commits (its buffer's size, its buffer scale and its
// viewport's destination) shows which DPI it chose and that the buffer maps
// one to one at that scale.
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"
#include "wayland_fixture.h"

namespace wltest {
namespace {

constexpr int kReferenceDpi = 96;

struct PreferredCase {
  const char* name;
  std::vector<std::string> options;  // the compositor's
  const char* dpiSetting;            // DLG_DPI, or null
  int dpi;                           // what the display should choose
  int bufferScale;
  bool viewport;
  int step;  // the buffer is a multiple of this many pixels
};

void PrintTo(const PreferredCase& c, std::ostream* os) { *os << c.name; }

// One commit as the compositor tells it.
struct Commit {
  int width = 0, height = 0;
  int scale = 0;
  int viewportWidth = 0, viewportHeight = 0;
};

bool parseCommit(const std::string& line, Commit& commit) {
  std::istringstream words(line);
  std::string buffer, scale, viewport;
  return static_cast<bool>(words >> buffer >> commit.width >> commit.height >> scale >> commit.scale >> viewport >>
                           commit.viewportWidth >> commit.viewportHeight) &&
         buffer == "buffer" && scale == "scale" && viewport == "viewport";
}

int padded(int pixels, int step) { return (pixels + step - 1) / step * step; }

class PreferredScaleTest : public WaylandTest, public ::testing::WithParamInterface<PreferredCase> {
 protected:
  Compositor compositor() const override { return Compositor::OwnTest; }
  double scale() const override { return 2; }
  std::vector<std::string> compositorOptions() const override { return GetParam().options; }
};

TEST_P(PreferredScaleTest, TheBufferShowsTheChosenDpiOneToOne) {
  const PreferredCase& c = GetParam();
  std::map<std::string, std::string> environment;
  if (c.dpiSetting != nullptr) environment["DLG_DPI"] = c.dpiSetting;
  calculator = &session.startProgram("tarvok", {}, environment);
  Commit first;
  std::string line;
  bool committed = false;
  while (!committed && session.compositorProcess().readLine(line, 10000)) committed = parseCommit(line, first);
  ASSERT_TRUE(committed) << "the calculator committed no buffer: " << calculator->errors();
  ASSERT_EQ(session.dlgctl({"wait", kCalculatorCaption}).status, 0);

  // The layer drew at the DPI chosen: its picture is as large as a headless
  // run's at that DPI.
  const std::string renderedPath = session.desktopPath() + "/rendered.png";
  layer::Surface rendered, sharp;
  ASSERT_EQ(session.dlgctl({"shot", kCalculatorCaption, renderedPath}).status, 0);
  ASSERT_TRUE(layer::readPng(renderedPath, rendered));
  ASSERT_TRUE(HeadlessRun(session, c.dpi).picture(sharp));
  EXPECT_EQ(rendered.width(), sharp.width());
  EXPECT_EQ(rendered.height(), sharp.height());

  // The buffer holds those pixels, padded to whole logical ones, and the
  // buffer scale or the viewport maps it to exactly its logical size.
  EXPECT_EQ(first.width, padded(rendered.width(), c.step));
  EXPECT_EQ(first.height, padded(rendered.height(), c.step));
  EXPECT_EQ(first.scale, c.bufferScale);
  if (c.viewport) {
    EXPECT_EQ(first.viewportWidth * c.dpi, first.width * kReferenceDpi);
    EXPECT_EQ(first.viewportHeight * c.dpi, first.height * kReferenceDpi);
  } else {
    EXPECT_EQ(first.viewportWidth, -1) << "a viewport where the buffer scale is enough";
    EXPECT_EQ(first.width % c.bufferScale, 0);
  }
}

// The compositor's wl_output says scale 2 throughout.
INSTANTIATE_TEST_SUITE_P(
    OwnCompositor, PreferredScaleTest,
    ::testing::Values(PreferredCase{"PreferredOneAndAHalf", {"--preferred", "180"}, nullptr, 144, 1, true, 3},
                      PreferredCase{"PreferredOneAndAQuarter", {"--preferred", "150"}, nullptr, 120, 1, true, 5},
                      PreferredCase{"PreferredTwoIsABufferScale", {"--preferred", "240"}, nullptr, 192, 2, false, 2},
                      // A compositor that tells the preferred scale only once a surface is
                      // on an output: the probe hears nothing, the output's scale counts.
                      PreferredCase{"NoPreferredScaleInTime", {}, nullptr, 192, 2, false, 2},
                      // Without the viewporter a fractional buffer could not be shown at its size.
                      PreferredCase{
                          "NoViewporter", {"--preferred", "180", "--no-viewporter"}, nullptr, 192, 2, false, 2},
                      PreferredCase{"DlgDpiWins", {"--preferred", "180"}, "120", 120, 1, true, 5}),
    [](const ::testing::TestParamInfo<PreferredCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wltest
