// The size of the face that stands in for the dialog font: the largest size,
// in 1/8-pixel steps from the requested em size down to half of it, whose
// cell fits the original's cell height and whose hinted alphabet fits the
// width budget. The face is reached through SizeProbe so the search can be
// checked against any face, real or made up.
#pragma once

namespace layer {

// Sizes are 26.6 pixels (64 per pixel) throughout.
constexpr int kFitSizeStep = 8;
constexpr int kAlphabetLetters = 52;

class SizeProbe {
 public:
  virtual ~SizeProbe() = default;
  // Ascender plus descender at that size, in whole pixels.
  virtual int cellHeight(int size) = 0;
  // Whether the hinted advances of "A".."Z""a".."z" add up to at most
  // `budget` pixels at that size (free to stop counting once they exceed it).
  virtual bool alphabetFits(int size, int budget) = 0;
  // The unhinted alphabet width at that size, in 26.6 pixels, straight from
  // the font's advance table: no glyph is loaded to know it.
  virtual long linearAlphabetWidth(int size) = 0;
};

struct FitLimits {
  int cellHeight = 0;     // pixels
  int alphabetWidth = 0;  // pixels
};

// The chosen size; `smallest` when no larger size fits.
int fitDialogSize(SizeProbe& probe, FitLimits limits, int largest, int smallest);

}  // namespace layer
