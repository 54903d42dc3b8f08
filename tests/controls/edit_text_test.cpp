// The single-line edit's text model, driven by key sequences.
//
// A sequence is typed text with keys in braces: {Left}, {S-Left} (Shift),
// {C-Left} (Ctrl), {CS-Left} (both), {Home}, {End}, {BS}, {Del}, {C-A},
// {C-Z}. The expected state marks the caret with '|' and, when there is a
// selection, its anchor with '['.

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "user/edit_text.h"

namespace layer {
namespace {

unsigned virtualKeyNamed(const std::string& name) {
  static const std::map<std::string, unsigned> keys = {
      {"Left", VK_LEFT},  {"Right", VK_RIGHT}, {"Home", VK_HOME}, {"End", VK_END}, {"BS", VK_BACK}, {"Del", VK_DELETE},
      {"Ins", VK_INSERT}, {"A", 'A'},          {"C", 'C'},        {"V", 'V'},      {"X", 'X'},      {"Z", 'Z'},
  };
  auto found = keys.find(name);
  if (found == keys.end()) ADD_FAILURE() << "unknown key " << name;
  return found == keys.end() ? 0 : found->second;
}

// Runs one {key}: returns the command so clipboard commands can be checked.
EditCommand pressKey(EditText& edit, const std::string& token) {
  KeyModifiers modifiers;
  std::string name = token;
  const size_t dash = token.find('-');
  if (dash != std::string::npos && dash > 0) {
    const std::string prefix = token.substr(0, dash);
    modifiers.shift = prefix.find('S') != std::string::npos;
    modifiers.control = prefix.find('C') != std::string::npos;
    name = token.substr(dash + 1);
  }
  const EditCommand command = editCommandForKey(virtualKeyNamed(name), modifiers);
  edit.apply(command);
  return command;
}

void play(EditText& edit, const std::string& sequence) {
  for (size_t i = 0; i < sequence.size(); ++i) {
    if (sequence[i] != '{') {
      edit.typeCharacter(sequence[i]);
      continue;
    }
    const size_t close = sequence.find('}', i);
    ASSERT_NE(close, std::string::npos) << sequence;
    pressKey(edit, sequence.substr(i + 1, close - i - 1));
    i = close;
  }
}

std::string describe(const EditText& edit) {
  std::string out;
  for (size_t pos = 0; pos <= edit.length(); ++pos) {
    if (edit.hasSelection() && pos == edit.anchor()) out += '[';
    if (pos == edit.caret()) out += '|';
    if (pos < edit.length()) out += edit.text()[pos];
  }
  return out;
}

struct KeyCase {
  const char* start;  // set with setText, caret at 0
  const char* keys;
  const char* expected;
};

// Failures and test listings show the case, not its bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << '"' << c.start << "\" + " << c.keys; }

class EditKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EditKeys, SequenceGivesTextAndSelection) {
  const KeyCase& c = GetParam();
  EditText edit;
  edit.setText(c.start);
  play(edit, c.keys);
  EXPECT_EQ(describe(edit), c.expected) << "keys: " << c.keys;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditKeys,
    ::testing::Values(
        KeyCase{"", "abc", "abc|"}, KeyCase{"abc", "x", "x|abc"},  // WM_SETTEXT leaves the caret at the start
        KeyCase{"", "abc{Left}{Left}X", "aX|bc"}, KeyCase{"", "abc{Home}{Right}{BS}", "|bc"},
        KeyCase{"", "abc{Home}{Del}{Del}", "|c"}, KeyCase{"", "abc{BS}{BS}{BS}{BS}", "|"},
        KeyCase{"abc", "{End}{Del}", "abc|"}, KeyCase{"abc", "{Right}{S-Right}", "a[b|c"},
        KeyCase{"abc", "{End}{S-Left}{S-Left}", "a|bc["}, KeyCase{"abc", "{End}{S-Home}", "|abc["},
        KeyCase{"abc", "{S-End}{S-Left}", "[ab|c"},
        KeyCase{"abcd", "{Right}{S-End}{Left}", "a|bcd"},  // Left collapses to the start
        KeyCase{"abcd", "{Right}{S-Right}{S-Right}{Right}", "abc|d"},
        KeyCase{"abcd", "{Right}{S-Right}{S-Right}Z", "aZ|d"},  // typing replaces it
        KeyCase{"abcd", "{Right}{S-Right}{S-Right}{BS}", "a|d"}, KeyCase{"abcd", "{Right}{S-Right}{Del}", "a|cd"},
        KeyCase{"one two  three", "{C-Right}", "one |two  three"},
        KeyCase{"one two  three", "{C-Right}{C-Right}", "one two  |three"},
        KeyCase{"one two  three", "{End}{C-Left}", "one two  |three"},
        KeyCase{"one two  three", "{End}{C-Left}{C-Left}{C-Left}{C-Left}", "|one two  three"},
        KeyCase{"one two", "{CS-Right}", "[one |two"}, KeyCase{"one two", "{End}{CS-Left}", "one |two["},
        KeyCase{"abc", "{C-A}", "[abc|"}, KeyCase{"abc", "{C-A}x", "x|"},
        KeyCase{"abc", "{End}de{C-Z}", "abc|"},         // a run of typing is one undo step
        KeyCase{"abc", "{End}de{C-Z}{C-Z}", "abcde|"},  // a second undo redoes
        KeyCase{"abc", "{End}{BS}{C-Z}", "abc|"}, KeyCase{"abc", "{End}d{Left}e{C-Z}", "abc|d"},  // moving ends the run
        KeyCase{"abc", "{C-Z}", "|abc"},           // nothing to undo after WM_SETTEXT
        KeyCase{"", "\xE8t\xE9", "\xE8t\xE9|"}));  // Windows-1252 bytes are plain characters

TEST(EditKeyMap, ClipboardKeysAreLeftToTheControl) {
  EXPECT_EQ(editCommandForKey('C', {.shift = false, .control = true}), EditCommand::Copy);
  EXPECT_EQ(editCommandForKey(VK_INSERT, {.shift = false, .control = true}), EditCommand::Copy);
  EXPECT_EQ(editCommandForKey('X', {.shift = false, .control = true}), EditCommand::Cut);
  EXPECT_EQ(editCommandForKey(VK_DELETE, {.shift = true, .control = false}), EditCommand::Cut);
  EXPECT_EQ(editCommandForKey('V', {.shift = false, .control = true}), EditCommand::Paste);
  EXPECT_EQ(editCommandForKey(VK_INSERT, {.shift = true, .control = false}), EditCommand::Paste);
  EXPECT_EQ(editCommandForKey('A', {.shift = false, .control = false}), EditCommand::None);
  EXPECT_EQ(editCommandForKey(VK_TAB, {.shift = false, .control = false}), EditCommand::None);
  EditText edit;
  edit.setText("abc");
  edit.selectAll();
  EXPECT_FALSE(edit.apply(EditCommand::Cut));
  EXPECT_EQ(edit.text(), "abc");
}

TEST(EditSelection, SetSelectionFollowsTheDocumentedSpecialValues) {
  EditText edit;
  edit.setText("hello");
  edit.setSelection(0, -1);
  EXPECT_EQ(describe(edit), "[hello|");
  edit.setSelection(4, 1);
  EXPECT_EQ(describe(edit), "h|ell[o");
  EXPECT_EQ(edit.selectionStart(), 1u);
  EXPECT_EQ(edit.selectionEnd(), 4u);
  edit.setSelection(-1, 0);
  EXPECT_EQ(describe(edit), "h|ello");
  edit.setSelection(2, 99);
  EXPECT_EQ(describe(edit), "he[llo|");
}

TEST(EditSelection, WordAtAPositionIsTheRunOfWordOrBlankCharacters) {
  EditText edit;
  edit.setText("ab  cd");
  edit.selectWordAt(1);
  EXPECT_EQ(describe(edit), "[ab|  cd");
  edit.selectWordAt(3);
  EXPECT_EQ(describe(edit), "ab[  |cd");
  edit.selectWordAt(6);
  EXPECT_EQ(describe(edit), "ab  [cd|");
}

TEST(EditLimit, InsertionsAreShortenedToTheRoomLeft) {
  EditText edit;
  edit.setLimit(5);
  edit.setText("abc");
  edit.placeCaret(3, Selecting::No);
  EXPECT_TRUE(edit.replaceSelection("defgh"));
  EXPECT_EQ(edit.text(), "abcde");
  EXPECT_FALSE(edit.typeCharacter('x'));
  EXPECT_EQ(edit.text(), "abcde");
  // Replacing a selection frees its room first.
  edit.setSelection(0, 2);
  EXPECT_TRUE(edit.replaceSelection("XYZ"));
  EXPECT_EQ(edit.text(), "XYcde");
}

TEST(EditLimit, SetTextIsNotLimitedAndZeroMeansTheMaximum) {
  EditText edit;
  edit.setLimit(2);
  edit.setText("abcdef");
  EXPECT_EQ(edit.text(), "abcdef");
  edit.setLimit(0);
  EXPECT_EQ(edit.limit(), EditText::kMaximumLimit);
  EXPECT_EQ(EditText().limit(), 30000u);
}

TEST(EditPaste, OnlyTheFirstLineIsInserted) {
  EditText edit;
  EXPECT_TRUE(edit.replaceSelection("12\r\n34"));
  EXPECT_EQ(edit.text(), "12");
  EXPECT_FALSE(edit.replaceSelection("\n34"));
}

TEST(EditUndo, NonUndoableReplacementForgetsTheUndoStep) {
  EditText edit;
  edit.typeCharacter('a');
  EXPECT_TRUE(edit.canUndo());
  edit.replaceSelection("b", Undoable::No);
  EXPECT_FALSE(edit.canUndo());
  EXPECT_FALSE(edit.undo());
  EXPECT_EQ(edit.text(), "ab");
}

}  // namespace
}  // namespace layer
