// The calculator as a person sees it at 96, 144 and 192 DPI: the About
// picture fills its box (the picture is shown at the display's scale), the
// operand boxes' glyphs grow with the DPI, and the bordered register fields
// wear the two-tone sunken edge of the classic 3-D look.
#include <set>
#include <string>

#include "gdi/color.h"
#include "gdi/png.h"
#include "harness.h"
#include "program_ids.h"

namespace {

constexpr const char* kCalculator = "Tarvok 2.1";
constexpr const char* kAboutCaption = "Tarvok2.1 by Kestrum: tarvok@example.org";
// The About template's size and a register field's place, in dialog units.
constexpr int kAboutWidthUnits = 202, kAboutHeightUnits = 126;
constexpr int kFieldWidthUnits = 65, kFieldHeightUnits = 12;
constexpr int kRegisterFields = 9;
constexpr int kOperandBoxes = 8;

using layer::Color;
using layer::Surface;

int muldiv(int value, int factor, int divisor) { return (value * factor + divisor / 2) / divisor; }

// How many places of `shot` match `matches` at their top-left corner.
template <class Match>
int countPlaces(const Surface& shot, Match matches) {
  int found = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) found += matches(x, y);
  return found;
}

class DpiLookTest : public harness::EndToEndTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    if (!harness::binaryExists("tarvok")) GTEST_SKIP() << "the calculator is not built";
    EndToEndTest::SetUp();
  }

  Surface shotOf(const std::string& caption, const std::string& name) {
    const std::string path = desktopPath() + "/" + name + ".png";
    Surface shot;
    EXPECT_TRUE(client.saveShot(caption, path)) << client.lastError();
    EXPECT_TRUE(layer::readPng(path, shot));
    return shot;
  }
};

TEST_P(DpiLookTest, AboutPictureFillsItsBoxGlyphsFollowTheDpiAndFieldsAreSunken) {
  const int dpi = GetParam();
  start("tarvok", {}, {"DLG_DPI=" + std::to_string(dpi)});
  ASSERT_TRUE(client.waitForWindow(kCalculator)) << client.lastError();
  ASSERT_TRUE(client.setCheck(kCalculator, IDC_EAX_BOX, 1)) << client.lastError();
  const Surface main = shotOf(kCalculator, "main");
  ASSERT_TRUE(client.command(kCalculator, program_ids::kCalculatorAbout)) << client.lastError();
  ASSERT_TRUE(client.waitForWindow(kAboutCaption)) << client.lastError();
  const Surface about = shotOf(kAboutCaption, "about");
  ASSERT_FALSE(main.isEmpty() || about.isEmpty());

  // The dialog's base units at this DPI, read back from the About box's size.
  const int baseX = muldiv(about.width(), 4, kAboutWidthUnits);
  const int baseY = muldiv(about.height(), 8, kAboutHeightUnits);
  EXPECT_EQ(baseX, muldiv(6, dpi, 96));

  // The picture reaches the box's last row and column: no face colour shows there.
  int bare = 0;
  for (int x = 0; x < about.width(); ++x) bare += about.pixel(x, about.height() - 1) == layer::colors::buttonFace;
  for (int y = 0; y < about.height(); ++y) bare += about.pixel(about.width() - 1, y) == layer::colors::buttonFace;
  EXPECT_EQ(bare, 0) << "the picture leaves part of its box bare at " << dpi << " DPI";

  // Each ticked or empty operand box: a square well whose sunken outer ring
  // (shadow above, highlight below) is as wide as the DPI asks for.
  const int glyph = muldiv(13, dpi, 96);
  auto wellOf = [&](int size) {
    return [&main, size](int x, int y) {
      const int last = size - 1;
      return main.pixel(x, y) == layer::colors::buttonShadow &&
             main.pixel(x + last - 1, y) == layer::colors::buttonShadow &&
             main.pixel(x + last, y) == layer::colors::buttonHighlight &&
             main.pixel(x, y + last) == layer::colors::buttonHighlight &&
             main.pixel(x + last, y + last) == layer::colors::buttonHighlight &&
             main.pixel(x - 1, y) != layer::colors::buttonShadow && main.pixel(x, y - 1) != layer::colors::buttonShadow;
    };
  };
  EXPECT_EQ(countPlaces(main, wellOf(glyph)), kOperandBoxes) << glyph << " pixel glyphs at " << dpi << " DPI";
  if (glyph != 13) {
    EXPECT_EQ(countPlaces(main, wellOf(13)), 0) << "glyphs left at their 96 DPI size";
  }

  // The register fields: shadow and black above and left, white and light
  // below and right, around the white inside. Dialog units become pixels
  // edge by edge, so a field may come out a pixel wider or taller than another.
  const int width = muldiv(kFieldWidthUnits, baseX, 4), height = muldiv(kFieldHeightUnits, baseY, 8);
  auto sunkenField = [&](int x, int y) {
    if (main.pixel(x, y) != layer::colors::buttonShadow ||
        main.pixel(x + 1, y + 1) != layer::colors::buttonDarkShadow) {
      return false;
    }
    for (int w = width - 1; w <= width + 1; ++w) {
      for (int h = height - 1; h <= height + 1; ++h) {
        const int right = x + w - 1, bottom = y + h - 1;
        if (main.pixel(right, bottom) == layer::colors::buttonHighlight &&
            main.pixel(right - 1, bottom - 1) == layer::colors::buttonLight &&
            main.pixel(right, y) == layer::colors::buttonHighlight &&
            main.pixel(right + 1, bottom) != layer::colors::buttonHighlight &&
            main.pixel(x + 2, bottom - 2) == layer::colors::window) {
          return true;
        }
      }
    }
    return false;
  };
  EXPECT_GE(countPlaces(main, sunkenField), kRegisterFields) << width << " x " << height << " fields";

  ASSERT_TRUE(client.close(kAboutCaption)) << client.lastError();
  ASSERT_TRUE(client.close(kCalculator)) << client.lastError();
}

INSTANTIATE_TEST_SUITE_P(Dpis, DpiLookTest, ::testing::Values(96, 144, 192),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Dpi"; });

}  // namespace
