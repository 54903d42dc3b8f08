// The Wayland display's choice of DPI and its buffer sizes, without a
// compositor: which of the compositor's hints wins, and that every buffer
// is whole logical pixels, so that a compositor at that scale shows it one
// to one.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "display/wayland/scale.h"

namespace layer::wayland {
namespace {

struct DpiCase {
  std::string what;
  ScaleHints hints;
  int dpi;
};

ScaleHints hints(std::optional<int> setting, uint32_t preferred120, double ratio, int integerScale, bool viewporter) {
  return ScaleHints{setting, preferred120, ratio, integerScale, viewporter};
}

TEST(WaylandScaleTest, TheDpiComesFromTheBestHintTheCompositorGave) {
  const DpiCase cases[] = {
      {"nothing said", hints(std::nullopt, 0, 0, 1, true), 96},
      {"DLG_DPI wins over every hint", hints(120, 180, 1.5, 2, true), 120},
      {"DLG_DPI holds without the viewporter", hints(144, 0, 0, 1, false), 144},
      {"preferred 1.5", hints(std::nullopt, 180, 0, 2, true), 144},
      {"preferred 1.25 over the outputs' 1.5", hints(std::nullopt, 150, 1.5, 2, true), 120},
      {"preferred 1.75", hints(std::nullopt, 210, 0, 2, true), 168},
      {"preferred 2 is a buffer scale", hints(std::nullopt, 240, 0, 2, true), 192},
      {"outputs at 1.5", hints(std::nullopt, 0, 1.5, 2, true), 144},
      {"outputs at 4/3", hints(std::nullopt, 0, 2560.0 / 1920.0, 2, true), 128},
      {"integer scale 2", hints(std::nullopt, 0, 0, 2, true), 192},
      {"no viewporter: the fractional hints cannot be shown", hints(std::nullopt, 180, 1.5, 2, false), 192},
      {"below scale 1 the layer still draws at 96", hints(std::nullopt, 60, 0.5, 1, true), 96},
      {"an absurd scale stops at the layer's largest DPI", hints(std::nullopt, 0, 0, 9, true), 480},
  };
  for (const DpiCase& c : cases) EXPECT_EQ(chooseDpi(c.hints), c.dpi) << c.what;
}

TEST(WaylandScaleTest, TheOutputsRatioHoldsWhateverTheirRotation) {
  EXPECT_DOUBLE_EQ(outputRatio(1536, 1152, 1024, 768), 1.5);
  EXPECT_DOUBLE_EQ(outputRatio(1536, 1152, 768, 1024), 1.5);  // turned by 90 degrees
  EXPECT_DOUBLE_EQ(outputRatio(1024, 768, 1024, 768), 1.0);
  EXPECT_EQ(outputRatio(1536, 1152, 0, 0), 0) << "no xdg-output";
  EXPECT_EQ(outputRatio(0, 0, 1024, 768), 0) << "no current mode";
}

struct SizeCase {
  int dpi;
  bool viewporter;
  int bufferScale;
  bool viewport;
  int step;
  int layer;    // a window's width in layer pixels
  int buffer;   // its buffer's
  int logical;  // and the buffer's logical size
};

TEST(WaylandScaleTest, BuffersAreWholeLogicalPixels) {
  const SizeCase cases[] = {
      {96, true, 1, false, 1, 433, 433, 433},
      {192, true, 2, false, 2, 651, 652, 326},
      {192, true, 2, false, 2, 650, 650, 325},
      {144, true, 1, true, 3, 650, 651, 434},
      {144, true, 1, true, 3, 651, 651, 434},
      {120, true, 1, true, 5, 541, 545, 436},
      {168, true, 1, true, 7, 760, 763, 436},
      {288, true, 3, false, 3, 1300, 1302, 434},
      // 100 DPI would pad to 25 pixels: rounded instead, stretched by a hair.
      {100, true, 1, true, 1, 333, 333, 320},
      // Without a viewporter a DPI of 144 shows one buffer pixel per logical one.
      {144, false, 1, false, 1, 650, 650, 650},
  };
  for (const SizeCase& c : cases) {
    const Scaling s = scalingFor(c.dpi, c.viewporter);
    SCOPED_TRACE("DPI " + std::to_string(c.dpi) + (c.viewporter ? "" : " without viewporter"));
    EXPECT_EQ(s.bufferScale, c.bufferScale);
    EXPECT_EQ(s.viewport, c.viewport);
    EXPECT_EQ(s.step, c.step);
    EXPECT_EQ(s.bufferPixels(c.layer), c.buffer);
    EXPECT_EQ(s.logicalPixels(c.buffer), c.logical);
  }
}

TEST(WaylandScaleTest, EveryPaddedBufferMapsOneToOneOnItsScale) {
  for (int dpi : {96, 120, 128, 144, 168, 192, 240, 288}) {
    const Scaling s = scalingFor(dpi, true);
    for (int layer = 1; layer <= 1000; ++layer) {
      const int buffer = s.bufferPixels(layer);
      ASSERT_GE(buffer, layer) << dpi;
      ASSERT_LT(buffer, layer + s.step) << dpi << " pads more than it must";
      // The logical size times the scale is the buffer, exactly.
      ASSERT_EQ(s.logicalPixels(buffer) * dpi, buffer * 96) << "DPI " << dpi << ", " << layer << " pixels";
    }
  }
}

TEST(WaylandScaleTest, PositionsGoBetweenLogicalAndLayerPixels) {
  const Scaling fractional = scalingFor(144, true);
  EXPECT_EQ(fractional.toLayer(10.0), 15);
  EXPECT_EQ(fractional.toLayer(10.5), 15);  // a pointer between layer pixels falls on the one it is in
  EXPECT_EQ(fractional.toLogical(15), 10);
  const Scaling unscaled = scalingFor(144, false);
  EXPECT_EQ(unscaled.toLayer(10.0), 10);
  EXPECT_EQ(unscaled.toLogical(15), 15);
  const Scaling doubled = scalingFor(192, true);
  EXPECT_EQ(doubled.toLayer(10.5), 21);
  EXPECT_EQ(doubled.toLogical(21), 10);
}

}  // namespace
}  // namespace layer::wayland
