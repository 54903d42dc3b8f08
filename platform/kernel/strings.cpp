// The lstr string helpers on Windows-1252 text. As in the original, a null
// pointer is tolerated instead of crashing: the copying helpers then return
// null, the comparisons sort null before any text, lstrlenA answers 0.
#include <cstring>

#include <windows.h>

#include "base/case_fold.h"

namespace {

template <typename Fold>
int compareWith(LPCSTR a, LPCSTR b, Fold fold) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x && fold(*x) == fold(*y)) {
    ++x;
    ++y;
  }
  int difference = static_cast<int>(fold(*x)) - static_cast<int>(fold(*y));
  return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

}  // namespace

LPSTR WINAPI lstrcpyA(LPSTR to, LPCSTR from) {
  if (to == nullptr || from == nullptr) return nullptr;
  std::memmove(to, from, std::strlen(from) + 1);
  return to;
}

LPSTR WINAPI lstrcpynA(LPSTR to, LPCSTR from, int maxLength) {
  if (to == nullptr || from == nullptr) return nullptr;
  if (maxLength <= 0) return to;
  // At most maxLength - 1 characters, always terminated.
  size_t count = strnlen(from, static_cast<size_t>(maxLength - 1));
  std::memmove(to, from, count);
  to[count] = '\0';
  return to;
}

LPSTR WINAPI lstrcatA(LPSTR to, LPCSTR from) {
  if (to == nullptr || from == nullptr) return nullptr;
  std::memmove(to + std::strlen(to), from, std::strlen(from) + 1);
  return to;
}

int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) {
  return compareWith(a, b, [](unsigned char c) { return c; });
}

int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) { return compareWith(a, b, layer::lowerCaseCp1252); }

int WINAPI lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }
