// The light gamma text coverage is blended in. Full linear-light blending
// (2.2) thins dark text on the light classic greys at dialog sizes, plain
// sRGB blending (1.0) makes edges a little heavy; 5/4 keeps the stems firm.
//
// The tables are computed while compiling: a program that only shows its
// dialog never calls into the maths library for them (its pages stay out
// of memory) and spends nothing on them at start-up. Roots by Newton's
// method round to the same integers as std::pow would, which a test checks
// for every entry.
#pragma once

#include <array>
#include <cstdint>

namespace layer {

constexpr int kBlendGammaNumerator = 5;
constexpr int kBlendGammaDenominator = 4;
constexpr int kLinearLevels = 4096;

namespace gamma_detail {

// x^(1/n) for x in (0, 1], from a start at or above the root: Newton's
// method then falls monotonically, and stops once a step no longer lowers it.
constexpr double rootOf(double x, int n, double above) {
  double r = above;
  for (;;) {
    double power = 1;
    for (int k = 1; k < n; ++k) power *= r;
    const double next = r - (power * r - x) / (n * power);
    if (!(next < r)) return r;
    r = next;
  }
}

constexpr double powerOf(double x, int n) {
  double p = 1;
  for (int k = 0; k < n; ++k) p *= x;
  return p;
}

constexpr long rounded(double nonNegative) { return static_cast<long>(nonNegative + 0.5); }

}  // namespace gamma_detail

struct GammaTables {
  // Byte to linear level: (i / 255) ^ (5/4), of 4095.
  std::array<uint16_t, 256> toLinear{};
  // Linear level to byte: (i / 4095) ^ (4/5), of 255.
  std::array<uint8_t, kLinearLevels> fromLinear{};

  constexpr GammaTables() {
    using namespace gamma_detail;
    for (int i = 1; i < 256; ++i) {
      const double root = rootOf(i / 255.0, kBlendGammaDenominator, 1.0);
      toLinear[i] = static_cast<uint16_t>(rounded(powerOf(root, kBlendGammaNumerator) * (kLinearLevels - 1)));
    }
    // Downwards, so that each root starts from the one above it.
    double above = 1.0;
    for (int i = kLinearLevels - 1; i >= 1; --i) {
      above = rootOf(i / double(kLinearLevels - 1), kBlendGammaNumerator, above);
      fromLinear[i] = static_cast<uint8_t>(rounded(powerOf(above, kBlendGammaDenominator) * 255));
    }
  }
};

inline constexpr GammaTables kBlendGammaTables{};

}  // namespace layer
