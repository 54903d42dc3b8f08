#include "access/naming.h"

#include <limits>

namespace layer::access {
namespace {

bool overlaps(int aFrom, int aTo, int bFrom, int bTo) { return aFrom < bTo && bFrom < aTo; }

// How far the label stands above or to the left of the control, or -1 when
// it is in neither place. A label may touch or slightly overlap the control's
// edge (templates place them edge to edge).
constexpr int kOverlapSlack = 2;

int distanceAbove(const Box& label, const Box& control) {
  if (!overlaps(label.left, label.right, control.left, control.right)) return -1;
  if (label.bottom > control.top + kOverlapSlack) return -1;
  return control.top > label.bottom ? control.top - label.bottom : 0;
}

int distanceLeft(const Box& label, const Box& control) {
  if (!overlaps(label.top, label.bottom, control.top, control.bottom)) return -1;
  if (label.right > control.left + kOverlapSlack) return -1;
  return control.left > label.right ? control.left - label.right : 0;
}

bool isNamingLabel(const Sibling& sibling) { return sibling.label && !withoutMnemonic(sibling.text).empty(); }

}  // namespace

std::string withoutMnemonic(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  size_t first = out.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  size_t last = out.find_last_not_of(" \t\r\n");
  return out.substr(first, last - first + 1);
}

size_t nameSourceOf(const std::vector<Sibling>& siblings, size_t self) {
  if (self >= siblings.size()) return std::string::npos;
  const Sibling& control = siblings[self];
  if (control.ownTextShown && !withoutMnemonic(control.text).empty()) return self;
  size_t best = std::string::npos;
  int bestDistance = std::numeric_limits<int>::max();
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (i == self || !isNamingLabel(siblings[i])) continue;
    const int above = distanceAbove(siblings[i].box, control.box);
    const int left = distanceLeft(siblings[i].box, control.box);
    // Above wins a tie: a field's caption usually sits over it.
    for (int distance : {above, left}) {
      if (distance >= 0 && distance < bestDistance) {
        best = i;
        bestDistance = distance;
      }
    }
  }
  if (best != std::string::npos) return best;
  for (size_t i = self; i-- > 0;) {
    if (isNamingLabel(siblings[i])) return i;
  }
  return std::string::npos;
}

std::string nameOf(const std::vector<Sibling>& siblings, size_t self) {
  size_t source = nameSourceOf(siblings, self);
  return source == std::string::npos ? std::string() : withoutMnemonic(siblings[source].text);
}

}  // namespace layer::access
