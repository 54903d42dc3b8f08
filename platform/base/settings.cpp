#include "base/settings.h"

#include <cerrno>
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

namespace layer {
namespace {

constexpr long kLongestSendTimeoutMs = 24L * 60 * 60 * 1000;

int readSendTimeout() {
  const char* text = std::getenv("DLG_SEND_TIMEOUT_MS");
  if (text == nullptr || *text == '\0') return kDefaultSendTimeoutMs;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno == 0 && *end == '\0' && text[0] >= '0' && text[0] <= '9' && value >= 1 && value <= kLongestSendTimeoutMs) {
    return static_cast<int>(value);
  }
  std::fprintf(stderr, "dlg: DLG_SEND_TIMEOUT_MS \"%s\" is not a number of milliseconds from 1 to %ld; %d is used\n",
               text, kLongestSendTimeoutMs, kDefaultSendTimeoutMs);
  return kDefaultSendTimeoutMs;
}

}  // namespace

int sendTimeoutSetting() {
  static const int timeoutMs = readSendTimeout();
  return timeoutMs;
}

}  // namespace layer
