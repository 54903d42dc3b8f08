#include "base/settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/program_name.h"

namespace layer {

std::optional<int> parseDpi(std::string_view text) {
  const std::string copy(text);
  if (copy.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  // Checked before rounding, so no value is too large to round.
  if (value < kMinimumDpi - 0.5 || value >= kMaximumDpi + 0.5) return std::nullopt;
  return static_cast<int>(std::lround(value));
}

std::optional<int> dpiSetting() {
  const char* text = std::getenv("DLG_DPI");
  if (text == nullptr || *text == '\0') return std::nullopt;
  const std::optional<int> dpi = parseDpi(text);
  if (!dpi) {
    printNotice("DLG_DPI \"%s\" is not a DPI from %d to %d; it is left out", text, kMinimumDpi, kMaximumDpi);
  }
  return dpi;
}

}  // namespace layer
