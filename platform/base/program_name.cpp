#include "base/program_name.h"

#include <errno.h>

#include <cstdio>
#include <string>

namespace layer {
namespace {

// The longest name kept; longer ones are cut, which only shortens messages.
constexpr size_t kMostNameBytes = 64;

std::string& storedName() {
  static std::string name;
  return name;
}

}  // namespace

void setProgramName(const char* name) {
  if (name == nullptr || *name == '\0') return;
  storedName() = std::string(name).substr(0, kMostNameBytes);
}

const char* programName() {
  if (!storedName().empty()) return storedName().c_str();
  // Test peers and other undescribed programs: the C library knows argv[0].
  const char* fromFile = program_invocation_short_name;
  return fromFile && *fromFile ? fromFile : "program";
}

void printNotice(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // One fprintf, so lines of two processes sharing a terminal never interleave.
  std::fprintf(stderr, "%s: %s\n", programName(), text);
}

}  // namespace layer
