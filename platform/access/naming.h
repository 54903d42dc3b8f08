// What a listener hears a control called, for any dialog. A control's own
// text names it (with the '&' of its mnemonic removed) when the control shows
// that text; otherwise the nearest label beside it does: in the same parent,
// directly above it or directly to its left, the nearer first (resource
// scripts often put an edit before its label, so the order of the template
// cannot be trusted for this); where no label stands there, the label before
// it in tab order. Plain data in, so the rule is tested without a display.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace layer::access {

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// One child of a dialog as the rule sees it, in tab (creation) order.
struct Sibling {
  Box box;                    // in any coordinates shared by all siblings
  bool label = false;         // a static showing text that names others
  std::string text;           // its text (Windows-1252, '&' not yet removed)
  bool ownTextShown = false;  // the control's own text names it
};

// The text without mnemonic markers ("&&" stands for one '&') and without
// surrounding spaces.
std::string withoutMnemonic(std::string_view text);

// The sibling whose text names sibling `self`: itself, a label, or npos.
size_t nameSourceOf(const std::vector<Sibling>& siblings, size_t self);

// The name itself ("" when nothing names it).
std::string nameOf(const std::vector<Sibling>& siblings, size_t self);

}  // namespace layer::access
