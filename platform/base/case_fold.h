// Letter case in Windows-1252, the one way the layer ignores it: class
// names, captions, atom names, module and file names, mnemonics and
// lstrcmpiA all compare through these.
#pragma once

#include <string>
#include <string_view>

namespace layer {

// The small letter of a Windows-1252 capital (ASCII, the Latin-1 capitals
// but the multiplication sign, and the four capitals of the 0x80 block:
// 0x8A, 0x8C, 0x8E, 0x9F); any other byte as it is.
unsigned char lowerCaseCp1252(unsigned char c);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Orders two texts as lstrcmpiA does: -1, 0 or 1.
int compareIgnoringCase(std::string_view a, std::string_view b);

// The text with every capital made small: texts that are equal ignoring
// case fold to the same, for a key that ignores case (the atom table).
std::string foldCase(std::string_view text);

// A text that is compared with many others, folded once: a lookup by
// caption holds one against every window of the desktop, and folds only
// the other side of each comparison.
class FoldedText {
 public:
  explicit FoldedText(std::string_view text);
  // equalsIgnoringCase(text, other).
  bool equals(std::string_view other) const;

 private:
  std::string folded_;
};

}  // namespace layer
