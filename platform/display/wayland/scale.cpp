#include "display/wayland/scale.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/settings.h"

namespace layer::wayland {
namespace {

// Beyond this the padding would show: a DPI of 100 would need buffers in
// steps of 25 pixels. Such a DPI gets its logical size rounded instead, and
// the compositor stretches the buffer by a hair.
constexpr int kLargestStep = 8;
constexpr int kFractionalDenominator = 120;  // wp_fractional_scale_v1 counts in 120ths

int clampedDpi(double dpi) { return std::clamp(static_cast<int>(std::lround(dpi)), kReferenceDpi, kMaximumDpi); }

}  // namespace

double outputRatio(int modeWidth, int modeHeight, int logicalWidth, int logicalHeight) {
  const int mode = std::max(modeWidth, modeHeight);
  const int logical = std::max(logicalWidth, logicalHeight);
  if (mode <= 0 || logical <= 0) return 0;
  return static_cast<double>(mode) / logical;
}

int chooseDpi(const ScaleHints& hints) {
  if (hints.setting) return *hints.setting;
  if (hints.viewporter && hints.preferred120 > 0) {
    return clampedDpi(static_cast<double>(kReferenceDpi) * hints.preferred120 / kFractionalDenominator);
  }
  if (hints.viewporter && hints.outputRatio > 0) return clampedDpi(kReferenceDpi * hints.outputRatio);
  return clampedDpi(kReferenceDpi * std::max(1, hints.integerScale));
}

Scaling scalingFor(int dpi, bool viewporter) {
  Scaling s;
  s.dpi = dpi;
  if (dpi % kReferenceDpi == 0) {
    s.bufferScale = dpi / kReferenceDpi;
    s.step = s.bufferScale;
    s.shownDpi = dpi;
  } else if (viewporter) {
    s.viewport = true;
    // Whole logical pixels need whole multiples of dpi / gcd(dpi, 96) pixels.
    const int step = dpi / std::gcd(dpi, kReferenceDpi);
    s.step = step <= kLargestStep ? step : 1;
    s.shownDpi = dpi;
  }
  return s;
}

int Scaling::bufferPixels(int layerPixels) const { return std::max(step, (layerPixels + step - 1) / step * step); }

int Scaling::logicalPixels(int bufferPixels) const {
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(bufferPixels) * kReferenceDpi / shownDpi)));
}

int Scaling::toLayer(double logical) const { return static_cast<int>(logical * shownDpi / kReferenceDpi); }
int Scaling::toLogical(int layerPixels) const { return layerPixels * kReferenceDpi / shownDpi; }

}  // namespace layer::wayland
