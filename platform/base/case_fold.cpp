#include "base/case_fold.h"

#include <array>

namespace layer {
namespace {

constexpr unsigned char lowerOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + ('a' - 'A'));
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 0x10);
  if (c == 0x9F) return 0xFF;
  return c;
}

// The rule above for every byte, looked up rather than worked out: the
// comparisons run once per window and letter in every lookup by caption.
constexpr std::array<unsigned char, 256> kLower = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = lowerOf(static_cast<unsigned char>(c));
  return table;
}();

unsigned char lower(char c) { return kLower[static_cast<unsigned char>(c)]; }

}  // namespace

unsigned char lowerCaseCp1252(unsigned char c) { return kLower[c]; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && compareIgnoringCase(a, b) == 0;
}

int compareIgnoringCase(std::string_view a, std::string_view b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    const int x = lower(a[i]);
    const int y = lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string foldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(lower(c));
  return folded;
}

FoldedText::FoldedText(std::string_view text) : folded_(foldCase(text)) {}

bool FoldedText::equals(std::string_view other) const {
  if (other.size() != folded_.size()) return false;
  for (size_t i = 0; i < other.size(); ++i) {
    if (lower(other[i]) != static_cast<unsigned char>(folded_[i])) return false;
  }
  return true;
}

}  // namespace layer
