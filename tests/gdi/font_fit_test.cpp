// The dialog font's fit: on the face fontconfig gives, for the cells and
// width budgets of every common DPI, it finds the size that trying every
// size from the top finds, while hinting fewer sizes.
#include "gdi/font_fit.h"
#include "gdi/font_render.h"

#include <gtest/gtest.h>

#include <set>

using namespace layer;

namespace {

// Counts the sizes whose glyphs get hinted.
class CountingProbe : public SizeProbe {
 public:
  explicit CountingProbe(SizeProbe& face) : face_(face) {}
  int cellHeight(int size) override { return face_.cellHeight(size); }
  bool alphabetFits(int size, int budget) override {
    hinted.insert(size);
    return face_.alphabetFits(size, budget);
  }
  long linearAlphabetWidth(int size) override { return face_.linearAlphabetWidth(size); }
  std::set<int> hinted;

 private:
  SizeProbe& face_;
};

// What the fit must find: the first size from the top that fits.
int largestFittingByTrial(SizeProbe& probe, FitLimits limits, int largest, int smallest) {
  for (int size = largest; size > smallest; size -= kFitSizeStep) {
    if (probe.cellHeight(size) <= limits.cellHeight && probe.alphabetFits(size, limits.alphabetWidth)) return size;
  }
  return smallest;
}

int roundedDiv(long num, long den) { return static_cast<int>((num + den / 2) / den); }

TEST(FontFit, FindsWhatTryingEverySizeFinds) {
  constexpr int kPoints = 8;
  for (FontWeight weight : {FontWeight::Normal, FontWeight::Bold}) {
    size_t hintedByFit = 0, hintedByTrial = 0;
    const bool found = probeDialogFace(weight, [&](SizeProbe& face) {
      for (int dpi = 60; dpi <= 300; dpi += 4) {
        // The original font's cell and a budget a fourteenth under its
        // average width, as the dialog font asks for.
        const long scale = static_cast<long>(kPoints) * dpi;
        const int unitX = roundedDiv(6 * scale, 768), unitY = roundedDiv(13 * scale, 768);
        const FitLimits limits{unitY, kAlphabetLetters * unitX - kAlphabetLetters * unitX / 14};
        const int largest = roundedDiv(scale, 72) * 64, smallest = std::max(64, largest / 2);
        CountingProbe fit(face), trial(face);
        EXPECT_EQ(fitDialogSize(fit, limits, largest, smallest),
                  largestFittingByTrial(trial, limits, largest, smallest))
            << "dpi " << dpi << (weight == FontWeight::Bold ? " bold" : "");
        hintedByFit += fit.hinted.size();
        hintedByTrial += trial.hinted.size();
      }
    });
    if (!found) GTEST_SKIP() << "fontconfig finds no sans-serif here";
    EXPECT_LT(hintedByFit, hintedByTrial);
  }
}

// A made-up face: the cell is a pixel taller every pixel of size, and
// hinting widens the alphabet by half a pixel a letter.
class MadeUpFace : public SizeProbe {
 public:
  int cellHeight(int size) override { return size / 64 + 3; }
  bool alphabetFits(int size, int budget) override {
    return linearAlphabetWidth(size) + 32 * kAlphabetLetters <= budget * 64L;
  }
  long linearAlphabetWidth(int size) override { return size * 26L; }
};

TEST(FontFit, LimitedByTheCellOrTheWidthOrNothingFits) {
  struct Case {
    const char* what;
    FitLimits limits;
    int expected;
  };
  // Sizes 960 (15 pixels) down to 480 in steps of 8.
  const Case cases[] = {
      {"cell", {13, 1000}, 696},    // 703 / 64 + 3 = 13
      {"width", {13, 250}, 544},    // 544 * 26 + 1664 = 15808 <= 16000 < 552 * 26 + 1664
      {"nothing", {2, 1000}, 480},  // the smallest size
  };
  for (const Case& c : cases) {
    MadeUpFace face;
    EXPECT_EQ(fitDialogSize(face, c.limits, 960, 480), c.expected) << c.what;
  }
}

}  // namespace
