#include "gdi/scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace layer {
namespace {

using Channels = std::array<float, 3>;

Channels channelsOf(Color pixel) {
  return {static_cast<float>((pixel >> 16) & 0xFF), static_cast<float>((pixel >> 8) & 0xFF),
          static_cast<float>(pixel & 0xFF)};
}

Color colorOf(const Channels& c) {
  auto byte = [](float v) { return static_cast<Color>(std::clamp(std::lround(v), 0L, 255L)); };
  return (byte(c[0]) << 16) | (byte(c[1]) << 8) | byte(c[2]);
}

// The weights one output sample takes from the source samples along one
// axis: a tent around the sample's centre, as wide as one output pixel
// covers (at least one source pixel), cut at the edges and normalised.
struct Tap {
  int first = 0;
  std::vector<float> weights;
};

std::vector<Tap> tapsFor(int sourceLength, int length) {
  std::vector<Tap> taps(static_cast<size_t>(length));
  const double step = static_cast<double>(sourceLength) / length;
  const double radius = std::max(1.0, step);
  for (int i = 0; i < length; ++i) {
    const double centre = (i + 0.5) * step - 0.5;
    const int first = std::max(0, static_cast<int>(std::ceil(centre - radius)));
    const int last = std::min(sourceLength - 1, static_cast<int>(std::floor(centre + radius)));
    Tap& tap = taps[static_cast<size_t>(i)];
    tap.first = first;
    double total = 0;
    for (int j = first; j <= last; ++j) {
      const double weight = std::max(0.0, 1.0 - std::abs(j - centre) / radius);
      tap.weights.push_back(static_cast<float>(weight));
      total += weight;
    }
    if (total <= 0) {  // a sample beyond both edges: take the nearest pixel
      tap.first = std::clamp(static_cast<int>(std::lround(centre)), 0, sourceLength - 1);
      tap.weights.assign(1, 1.0f);
      continue;
    }
    for (float& weight : tap.weights) weight = static_cast<float>(weight / total);
  }
  return taps;
}

}  // namespace

Size scaledSize(Size size, Size from, Size to) {
  auto scale = [](int length, int divisor, int factor) {
    if (divisor <= 0) return length;
    return static_cast<int>((static_cast<long long>(length) * factor + divisor / 2) / divisor);
  };
  return Size{scale(size.cx, from.cx, to.cx), scale(size.cy, from.cy, to.cy)};
}

Surface scaledSmoothly(const Surface& source, Size size) {
  Surface out(std::max(size.cx, 0), std::max(size.cy, 0));
  if (out.isEmpty() || source.isEmpty()) return out;
  if (source.width() == out.width() && source.height() == out.height()) {
    out.copyFrom(source, source.bounds(), {0, 0});
    return out;
  }
  const std::vector<Tap> across = tapsFor(source.width(), out.width());
  const std::vector<Tap> down = tapsFor(source.height(), out.height());
  // Rows first, into floats, then columns, so each pixel is read once per pass.
  std::vector<Channels> wide(static_cast<size_t>(out.width()) * source.height());
  for (int y = 0; y < source.height(); ++y) {
    const uint32_t* row = source.row(y);
    for (int x = 0; x < out.width(); ++x) {
      const Tap& tap = across[static_cast<size_t>(x)];
      Channels sum{};
      for (size_t k = 0; k < tap.weights.size(); ++k) {
        const Channels c = channelsOf(row[tap.first + static_cast<int>(k)]);
        for (int i = 0; i < 3; ++i) sum[i] += c[i] * tap.weights[k];
      }
      wide[static_cast<size_t>(y) * out.width() + x] = sum;
    }
  }
  for (int y = 0; y < out.height(); ++y) {
    const Tap& tap = down[static_cast<size_t>(y)];
    uint32_t* row = out.row(y);
    for (int x = 0; x < out.width(); ++x) {
      Channels sum{};
      for (size_t k = 0; k < tap.weights.size(); ++k) {
        const Channels& c = wide[static_cast<size_t>(tap.first + static_cast<int>(k)) * out.width() + x];
        for (int i = 0; i < 3; ++i) sum[i] += c[i] * tap.weights[k];
      }
      row[x] = colorOf(sum);
    }
  }
  return out;
}

}  // namespace layer
