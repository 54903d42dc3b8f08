// The dialog font's fit. Hinting a glyph is the costly part, so the font's
// advance table rules out, without loading a glyph, every size whose
// unhinted alphabet is plainly too wide; only the sizes near the answer are
// hinted, and each of those only until its letters overflow the budget.

#include "gdi/font_fit.h"

namespace layer {

namespace {

// Hinting rounds every advance to whole pixels (half a pixel either way) and
// snaps stems, which can take a little more off a letter. Three quarters of
// a pixel per letter (26.6) is more than any face at any size has been seen
// to lose, so a size whose unhinted alphabet is wider than the budget by
// more than that cannot fit once hinted.
constexpr long kHintingSlackPerLetter = 48;

}  // namespace

int fitDialogSize(SizeProbe& probe, FitLimits limits, int largest, int smallest) {
  const long widthLimit = static_cast<long>(limits.alphabetWidth) * 64 + kHintingSlackPerLetter * kAlphabetLetters;
  for (int size = largest; size > smallest; size -= kFitSizeStep) {
    if (probe.linearAlphabetWidth(size) > widthLimit) continue;
    if (probe.cellHeight(size) > limits.cellHeight) continue;
    if (probe.alphabetFits(size, limits.alphabetWidth)) return size;
  }
  return smallest;
}

}  // namespace layer
