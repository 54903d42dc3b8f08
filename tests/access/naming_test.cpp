// The naming rule on small dialogs laid out as resource scripts lay them
// out: the label may come after its control in tab order, stand above it or
// to its left, and a control whose own text does not show takes the label's.
#include "access/naming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace layer::access {
namespace {

Sibling label(const char* text, Box box) { return Sibling{box, true, text, true}; }
Sibling control(const char* text, Box box, bool ownTextShown) { return Sibling{box, false, text, ownTextShown}; }
Box at(int x, int y, int w, int h) { return Box{x, y, x + w, y + h}; }

// A register row of the calculator: the field first, its label after it and
// above it, the tick box with the hidden text "Check1" beside the label.
std::vector<Sibling> registerRows() {
  return {
      control("", at(5, 15, 65, 12), false),         // 0 Eax field
      label("Eax", at(5, 5, 20, 10)),                // 1
      control("Check1", at(60, 5, 10, 10), false),   // 2 its box
      control("", at(5, 40, 65, 12), false),         // 3 Ebx field
      label("E&bx", at(5, 30, 20, 10)),              // 4
      control("Check1", at(60, 30, 10, 10), false),  // 5
      control("&Add", at(155, 180, 50, 14), true),   // 6
      label("C", at(35, 235, 10, 10)),               // 7 flag label
      label("Flag", at(10, 235, 20, 10)),            // 8
      control("X", at(35, 245, 10, 10), false),      // 9 the C indicator
  };
}

TEST(AccessNaming, NamesFromOwnTextOrTheNearestLabel) {
  const std::vector<Sibling> rows = registerRows();
  struct Case {
    size_t control;
    const char* name;
  } cases[] = {
      {0, "Eax"},  // label above, though it follows in tab order
      {2, "Eax"},  // the box's own text does not fit: the label to its left
      {3, "Ebx"},  // the mnemonic marker is not read
      {5, "Ebx"},  // not the Eax label above it, which is not over the box
      {6, "Add"},  // own text shown
      {9, "C"},    // the label directly above, not "Flag" off to the side
      {1, "Eax"},  // a label is named by itself
  };
  for (const Case& c : cases) EXPECT_EQ(nameOf(rows, c.control), c.name) << "control " << c.control;
}

TEST(AccessNaming, RadioButtonsAndBitBoxesOfTheViewer) {
  const std::vector<Sibling> viewer = {
      label("0", at(305, 65, 10, 10)),           // 0
      label("1", at(285, 65, 10, 10)),           // 1
      label("Arrived", at(5, 10, 40, 10)),       // 2
      label("Auxiliary", at(80, 10, 40, 10)),    // 3
      control("", at(305, 75, 10, 10), false),   // 4 bit 0
      control("", at(285, 75, 10, 10), false),   // 5 bit 1
      control("", at(51, 10, 10, 10), false),    // 6 Arrived radio
      control("", at(125, 10, 10, 10), false),   // 7 Auxiliary radio
      control("", at(5, 21, 55, 12), false),     // 8 Arrived field
      control("", at(80, 21, 55, 12), false),    // 9 Auxiliary field
      label("Hex String", at(145, 20, 40, 15)),  // 10
      control("", at(191, 20, 124, 15), false),  // 11 hex string display
  };
  const char* expected[] = {"0",       "1",         "Arrived", "Auxiliary", "0",          "1",
                            "Arrived", "Auxiliary", "Arrived", "Auxiliary", "Hex String", "Hex String"};
  for (size_t i = 0; i < viewer.size(); ++i) EXPECT_EQ(nameOf(viewer, i), expected[i]) << "control " << i;
}

TEST(AccessNaming, FallsBackToThePreviousLabelInTabOrder) {
  // Nothing stands above or to the left of the field (the label is below
  // it), so the label before it in tab order names it.
  const std::vector<Sibling> dialog = {
      label("Name:", at(5, 50, 30, 10)),
      control("", at(5, 20, 60, 12), false),
  };
  EXPECT_EQ(nameOf(dialog, 1), "Name:");
  // With no label at all, nothing does.
  const std::vector<Sibling> bare = {control("", at(5, 20, 60, 12), false)};
  EXPECT_EQ(nameOf(bare, 0), "");
  EXPECT_EQ(nameSourceOf(bare, 0), std::string::npos);
}

TEST(AccessNaming, EmptyOrHiddenLabelsNameNothing) {
  const std::vector<Sibling> dialog = {
      label("", at(5, 5, 20, 10)),  // an empty label is no label
      label("Left", at(0, 20, 4, 10)),
      control("", at(5, 20, 60, 12), false),
  };
  EXPECT_EQ(nameOf(dialog, 2), "Left");
}

TEST(AccessNaming, MnemonicMarkersAndSpaces) {
  struct Case {
    const char* text;
    const char* read;
  } cases[] = {
      {"&Add", "Add"}, {"Save && Quit", "Save & Quit"}, {"Hex Convert ", "Hex Convert"}, {"&", ""}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(withoutMnemonic(c.text), c.read) << c.text;
}

}  // namespace
}  // namespace layer::access
