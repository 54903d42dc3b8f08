// The calculator as a person sees it at 96, 144 and 192 DPI: the About
// picture fills its box (the picture is shown at the display's scale), the
// operand boxes' glyphs grow with the DPI, and the bordered register fields
// wear the two-tone sunken edge of the classic 3-D look.
#include <chrono>
#include <string>
#include <thread>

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

  // A window just shown may not have painted all of itself yet when the
  // shot is taken (a busy machine): shots are taken again until `done`
  // holds for one, or the time is up (then the last one is returned).
  template <class Done>
  Surface paintedShotOf(const std::string& caption, const std::string& name, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPaintDeadlineMs);
    Surface shot = shotOf(caption, name);
    while (!done(shot) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kShotRetryMs));
      shot = shotOf(caption, name);
    }
    return shot;
  }

  static constexpr int kPaintDeadlineMs = 10000;
  static constexpr int kShotRetryMs = 50;
};

// The picture reaches the About box's last row and column: how many pixels
// of them show the face colour instead.
int bareEdgePixels(const Surface& about) {
  int bare = 0;
  for (int x = 0; x < about.width(); ++x) bare += about.pixel(x, about.height() - 1) == layer::colors::buttonFace;
  for (int y = 0; y < about.height(); ++y) bare += about.pixel(about.width() - 1, y) == layer::colors::buttonFace;
  return bare;
}

// Operand boxes: square wells of `size` pixels whose sunken outer ring
// (shadow above, highlight below) starts at their top-left corner.
int wellsOf(const Surface& main, int size) {
  const int last = size - 1;
  return countPlaces(main, [&](int x, int y) {
    return main.pixel(x, y) == layer::colors::buttonShadow &&
           main.pixel(x + last - 1, y) == layer::colors::buttonShadow &&
           main.pixel(x + last, y) == layer::colors::buttonHighlight &&
           main.pixel(x, y + last) == layer::colors::buttonHighlight &&
           main.pixel(x + last, y + last) == layer::colors::buttonHighlight &&
           main.pixel(x - 1, y) != layer::colors::buttonShadow && main.pixel(x, y - 1) != layer::colors::buttonShadow;
  });
}

// Register fields of about width x height: shadow and black above and left,
// white and light below and right, around the white inside. Dialog units
// become pixels edge by edge, so a field may come out a pixel wider or
// taller than another.
int sunkenFieldsOf(const Surface& main, int width, int height) {
  return countPlaces(main, [&](int x, int y) {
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
  });
}

TEST_P(DpiLookTest, AboutPictureFillsItsBoxGlyphsFollowTheDpiAndFieldsAreSunken) {
  const int dpi = GetParam();
  start("tarvok", {}, {"DLG_DPI=" + std::to_string(dpi)});
  ASSERT_TRUE(client.waitForWindow(kCalculator)) << client.lastError();
  ASSERT_TRUE(client.setCheck(kCalculator, IDC_EAX_BOX, 1)) << client.lastError();
  ASSERT_TRUE(client.command(kCalculator, program_ids::kCalculatorAbout)) << client.lastError();
  ASSERT_TRUE(client.waitForWindow(kAboutCaption)) << client.lastError();
  const Surface about = paintedShotOf(kAboutCaption, "about", [](const Surface& s) { return bareEdgePixels(s) == 0; });
  ASSERT_FALSE(about.isEmpty());
  EXPECT_EQ(bareEdgePixels(about), 0) << "the picture leaves part of its box bare at " << dpi << " DPI";

  // The dialog's base units at this DPI, read back from the About box's size.
  const int baseX = muldiv(about.width(), 4, kAboutWidthUnits);
  const int baseY = muldiv(about.height(), 8, kAboutHeightUnits);
  EXPECT_EQ(baseX, muldiv(6, dpi, 96));

  const int glyph = muldiv(13, dpi, 96);
  const int width = muldiv(kFieldWidthUnits, baseX, 4), height = muldiv(kFieldHeightUnits, baseY, 8);
  const Surface main = paintedShotOf(kCalculator, "main", [&](const Surface& s) {
    return wellsOf(s, glyph) == kOperandBoxes && sunkenFieldsOf(s, width, height) >= kRegisterFields;
  });
  ASSERT_FALSE(main.isEmpty());
  EXPECT_EQ(wellsOf(main, glyph), kOperandBoxes) << glyph << " pixel glyphs at " << dpi << " DPI";
  if (glyph != 13) {
    EXPECT_EQ(wellsOf(main, 13), 0) << "glyphs left at their 96 DPI size";
  }
  EXPECT_GE(sunkenFieldsOf(main, width, height), kRegisterFields) << width << " x " << height << " fields";

  ASSERT_TRUE(client.close(kAboutCaption)) << client.lastError();
  ASSERT_TRUE(client.close(kCalculator)) << client.lastError();
}

INSTANTIATE_TEST_SUITE_P(Dpis, DpiLookTest, ::testing::Values(96, 144, 192),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Dpi"; });

}  // namespace
