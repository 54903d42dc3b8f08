// wsprintfA: the documented subset of printf that the original offers.
// Types s c d i u x X p (and "%%"), the flags '-' (left align), '0' (pad
// with zeros), '#' (0x / 0X before hexadecimal), a width, a precision (the
// least number of digits, or the most characters of a string) and the size
// prefixes l and h, which change nothing for 32-bit values. No '*', no
// floating point. The output holds at most 1024 bytes with its terminator;
// the result is the count of characters written before the terminator.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include <windows.h>

namespace {

constexpr size_t kOutputLimit = 1024;  // bytes, terminator included
constexpr const char* kNullText = "(null)";

struct Conversion {
  bool left = false;
  bool zero = false;
  bool prefix = false;
  int width = 0;
  int precision = -1;
  char type = 0;
};

// Reads the flags, width, precision and size prefix after a '%'.
const char* parseConversion(const char* p, Conversion& spec) {
  for (;; ++p) {
    if (*p == '-')
      spec.left = true;
    else if (*p == '0')
      spec.zero = true;
    else if (*p == '#')
      spec.prefix = true;
    else
      break;
  }
  while (*p >= '0' && *p <= '9') spec.width = std::min(spec.width * 10 + (*p++ - '0'), static_cast<int>(kOutputLimit));
  if (*p == '.') {
    spec.precision = 0;
    ++p;
    while (*p >= '0' && *p <= '9') {
      spec.precision = std::min(spec.precision * 10 + (*p++ - '0'), static_cast<int>(kOutputLimit));
    }
  }
  while (*p == 'l' || *p == 'h') ++p;
  spec.type = *p;
  return *p ? p + 1 : p;
}

std::string digitsOf(uint64_t value, unsigned base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), digits[value % base]);
    value /= base;
  } while (value != 0);
  return out;
}

// Pads `body` (with `sign` or prefix in front) to the conversion's width.
std::string pad(const Conversion& spec, const std::string& lead, std::string body, bool numeric) {
  if (numeric && spec.precision >= 0 && static_cast<int>(body.size()) < spec.precision) {
    body.insert(0, spec.precision - body.size(), '0');
  }
  int length = static_cast<int>(lead.size() + body.size());
  int fill = std::max(spec.width - length, 0);
  if (spec.left) return lead + body + std::string(fill, ' ');
  if (spec.zero && numeric) return lead + std::string(fill, '0') + body;
  return std::string(fill, ' ') + lead + body;
}

std::string formatOne(const Conversion& spec, va_list& args) {
  switch (spec.type) {
    case 'd':
    case 'i': {
      int32_t value = va_arg(args, int32_t);
      uint64_t magnitude =
          value < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
      return pad(spec, value < 0 ? "-" : "", digitsOf(magnitude, 10, false), true);
    }
    case 'u': return pad(spec, "", digitsOf(va_arg(args, uint32_t), 10, false), true);
    case 'x':
    case 'X': {
      uint32_t value = va_arg(args, uint32_t);
      std::string lead = spec.prefix && value != 0 ? (spec.type == 'X' ? "0X" : "0x") : "";
      return pad(spec, lead, digitsOf(value, 16, spec.type == 'X'), true);
    }
    case 'p': {
      auto value = reinterpret_cast<uintptr_t>(va_arg(args, void*));
      std::string body = digitsOf(value, 16, true);
      body.insert(0, sizeof(void*) * 2 - body.size(), '0');
      return pad(spec, "", body, false);
    }
    case 'c': return pad(spec, "", std::string(1, static_cast<char>(va_arg(args, int))), false);
    case 's': {
      const char* text = va_arg(args, const char*);
      if (text == nullptr) text = kNullText;
      size_t length = spec.precision >= 0 ? strnlen(text, static_cast<size_t>(spec.precision)) : std::strlen(text);
      return pad(spec, "", std::string(text, length), false);
    }
    default: return std::string(1, spec.type);  // "%%" and unknown types print the character
  }
}

}  // namespace

int WINAPIV wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  if (buffer == nullptr || format == nullptr) return 0;
  std::string out;
  va_list args;
  va_start(args, format);
  for (const char* p = format; *p && out.size() < kOutputLimit - 1;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    Conversion spec;
    p = parseConversion(p + 1, spec);
    if (spec.type == 0) break;
    out += formatOne(spec, args);
  }
  va_end(args);
  size_t count = std::min(out.size(), kOutputLimit - 1);
  std::memcpy(buffer, out.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}
