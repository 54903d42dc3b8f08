// The single-line edit's text model: caret, selection, limit and undo.

#include "user/edit_text.h"

#include <windows.h>

#include <algorithm>

namespace layer {

namespace {

// Word moves and double-clicks split the text at blanks only, as the default
// word-break rule of the classic edit does.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view firstLine(std::string_view text) {
  const size_t end = text.find_first_of("\r\n");
  return end == std::string_view::npos ? text : text.substr(0, end);
}

struct KeyBinding {
  unsigned virtualKey;
  bool shift;
  bool control;
  EditCommand command;
};

// Modifier combinations not listed here do nothing.
constexpr KeyBinding kKeyBindings[] = {
    {VK_LEFT, false, false, EditCommand::MoveLeft},
    {VK_RIGHT, false, false, EditCommand::MoveRight},
    {VK_LEFT, false, true, EditCommand::MoveWordLeft},
    {VK_RIGHT, false, true, EditCommand::MoveWordRight},
    {VK_HOME, false, false, EditCommand::MoveHome},
    {VK_END, false, false, EditCommand::MoveEnd},
    {VK_HOME, false, true, EditCommand::MoveHome},
    {VK_END, false, true, EditCommand::MoveEnd},
    {VK_LEFT, true, false, EditCommand::SelectLeft},
    {VK_RIGHT, true, false, EditCommand::SelectRight},
    {VK_LEFT, true, true, EditCommand::SelectWordLeft},
    {VK_RIGHT, true, true, EditCommand::SelectWordRight},
    {VK_HOME, true, false, EditCommand::SelectHome},
    {VK_END, true, false, EditCommand::SelectEnd},
    {VK_HOME, true, true, EditCommand::SelectHome},
    {VK_END, true, true, EditCommand::SelectEnd},
    {VK_BACK, false, false, EditCommand::DeleteBack},
    {VK_BACK, true, false, EditCommand::DeleteBack},
    {VK_DELETE, false, false, EditCommand::DeleteForward},
    {VK_DELETE, true, false, EditCommand::Cut},
    {VK_INSERT, false, true, EditCommand::Copy},
    {VK_INSERT, true, false, EditCommand::Paste},
    {'A', false, true, EditCommand::SelectAll},
    {'C', false, true, EditCommand::Copy},
    {'X', false, true, EditCommand::Cut},
    {'V', false, true, EditCommand::Paste},
    {'Z', false, true, EditCommand::Undo},
};

}  // namespace

EditCommand editCommandForKey(unsigned virtualKey, KeyModifiers modifiers) {
  for (const KeyBinding& binding : kKeyBindings) {
    if (binding.virtualKey == virtualKey && binding.shift == modifiers.shift && binding.control == modifiers.control)
      return binding.command;
  }
  return EditCommand::None;
}

std::string_view EditText::selectedText() const {
  return std::string_view(text_).substr(selectionStart(), selectionEnd() - selectionStart());
}

void EditText::setLimit(size_t limit) { limit_ = limit == 0 ? kMaximumLimit : std::min(limit, kMaximumLimit); }

void EditText::setText(std::string_view text) {
  text_.assign(text);
  caret_ = anchor_ = 0;
  undoValid_ = false;
  typingRun_ = false;
}

size_t EditText::clampPosition(long position) const {
  if (position < 0) return text_.size();
  return std::min(static_cast<size_t>(position), text_.size());
}

void EditText::setSelection(long anchor, long caret) {
  typingRun_ = false;
  if (anchor == -1) {
    // Deselects: the caret stays where it was, as documented for EM_SETSEL.
    anchor_ = caret_;
    return;
  }
  // Any other negative value counts like -1 at the other end: the text's end.
  anchor_ = clampPosition(anchor);
  caret_ = clampPosition(caret);
}

void EditText::selectAll() {
  typingRun_ = false;
  anchor_ = 0;
  caret_ = text_.size();
}

void EditText::selectWordAt(size_t position) {
  typingRun_ = false;
  position = std::min(position, text_.size());
  if (text_.empty()) {
    anchor_ = caret_ = 0;
    return;
  }
  // A position at the very end belongs to the last character.
  const size_t probe = position == text_.size() ? position - 1 : position;
  const bool blank = isBlank(text_[probe]);
  size_t start = probe, end = probe + 1;
  while (start > 0 && isBlank(text_[start - 1]) == blank) --start;
  while (end < text_.size() && isBlank(text_[end]) == blank) ++end;
  anchor_ = start;
  caret_ = end;
}

void EditText::placeCaret(size_t position, Selecting selecting) {
  typingRun_ = false;
  caret_ = std::min(position, text_.size());
  if (selecting == Selecting::No) anchor_ = caret_;
}

size_t EditText::wordLeftOf(size_t position) const {
  while (position > 0 && isBlank(text_[position - 1])) --position;
  while (position > 0 && !isBlank(text_[position - 1])) --position;
  return position;
}

size_t EditText::wordRightOf(size_t position) const {
  while (position < text_.size() && !isBlank(text_[position])) ++position;
  while (position < text_.size() && isBlank(text_[position])) ++position;
  return position;
}

void EditText::moveCaret(CaretMove move, Selecting selecting) {
  // A plain Left or Right on a selection collapses it to that side.
  if (selecting == Selecting::No && hasSelection()) {
    if (move == CaretMove::Left) return placeCaret(selectionStart(), Selecting::No);
    if (move == CaretMove::Right) return placeCaret(selectionEnd(), Selecting::No);
  }
  size_t target = caret_;
  switch (move) {
    case CaretMove::Left: target = caret_ > 0 ? caret_ - 1 : 0; break;
    case CaretMove::Right: target = std::min(caret_ + 1, text_.size()); break;
    case CaretMove::WordLeft: target = wordLeftOf(caret_); break;
    case CaretMove::WordRight: target = wordRightOf(caret_); break;
    case CaretMove::Home: target = 0; break;
    case CaretMove::End: target = text_.size(); break;
  }
  placeCaret(target, selecting);
}

void EditText::rememberForUndo(bool typing) {
  if (typing && typingRun_ && undoValid_ && caret_ == typingEnd_ && !hasSelection()) return;
  undo_ = Snapshot{text_, anchor_, caret_};
  undoValid_ = true;
}

bool EditText::replaceRange(size_t start, size_t end, std::string_view text, Undoable undoable, bool typing) {
  const size_t kept = text_.size() - (end - start);
  const size_t room = limit_ > kept ? limit_ - kept : 0;
  text = firstLine(text).substr(0, room);
  if (text.empty() && start == end) return false;
  if (undoable == Undoable::Yes) {
    rememberForUndo(typing);
  } else {
    undoValid_ = false;
  }
  text_.replace(start, end - start, text);
  caret_ = anchor_ = start + text.size();
  typingRun_ = typing;
  typingEnd_ = caret_;
  return true;
}

bool EditText::replaceSelection(std::string_view text, Undoable undoable) {
  return replaceRange(selectionStart(), selectionEnd(), text, undoable, false);
}

bool EditText::typeCharacter(char c) {
  return replaceRange(selectionStart(), selectionEnd(), std::string_view(&c, 1), Undoable::Yes, true);
}

bool EditText::deleteSelection() {
  if (!hasSelection()) return false;
  return replaceRange(selectionStart(), selectionEnd(), {}, Undoable::Yes, false);
}

bool EditText::deleteBack() {
  if (hasSelection()) return deleteSelection();
  if (caret_ == 0) return false;
  return replaceRange(caret_ - 1, caret_, {}, Undoable::Yes, false);
}

bool EditText::deleteForward() {
  if (hasSelection()) return deleteSelection();
  if (caret_ == text_.size()) return false;
  return replaceRange(caret_, caret_ + 1, {}, Undoable::Yes, false);
}

bool EditText::undo() {
  if (!undoValid_) return false;
  Snapshot current{text_, anchor_, caret_};
  text_ = std::move(undo_.text);
  anchor_ = undo_.anchor;
  caret_ = undo_.caret;
  undo_ = std::move(current);
  typingRun_ = false;
  return true;
}

bool EditText::apply(EditCommand command) {
  switch (command) {
    case EditCommand::MoveLeft: moveCaret(CaretMove::Left, Selecting::No); return false;
    case EditCommand::MoveRight: moveCaret(CaretMove::Right, Selecting::No); return false;
    case EditCommand::MoveWordLeft: moveCaret(CaretMove::WordLeft, Selecting::No); return false;
    case EditCommand::MoveWordRight: moveCaret(CaretMove::WordRight, Selecting::No); return false;
    case EditCommand::MoveHome: moveCaret(CaretMove::Home, Selecting::No); return false;
    case EditCommand::MoveEnd: moveCaret(CaretMove::End, Selecting::No); return false;
    case EditCommand::SelectLeft: moveCaret(CaretMove::Left, Selecting::Yes); return false;
    case EditCommand::SelectRight: moveCaret(CaretMove::Right, Selecting::Yes); return false;
    case EditCommand::SelectWordLeft: moveCaret(CaretMove::WordLeft, Selecting::Yes); return false;
    case EditCommand::SelectWordRight: moveCaret(CaretMove::WordRight, Selecting::Yes); return false;
    case EditCommand::SelectHome: moveCaret(CaretMove::Home, Selecting::Yes); return false;
    case EditCommand::SelectEnd: moveCaret(CaretMove::End, Selecting::Yes); return false;
    case EditCommand::DeleteBack: return deleteBack();
    case EditCommand::DeleteForward: return deleteForward();
    case EditCommand::SelectAll: selectAll(); return false;
    case EditCommand::Undo: return undo();
    case EditCommand::None:
    case EditCommand::Copy:
    case EditCommand::Cut:
    case EditCommand::Paste: return false;
  }
  return false;
}

}  // namespace layer
