// The text model of a single-line edit control: the Windows-1252 text, the
// caret and the selection, the length limit and the one-level undo. It knows
// nothing of windows, fonts or the clipboard, so every editing rule can be
// tested on its own; edit.cpp maps messages and keys onto it and paints it.
//
// Positions are byte offsets between characters, 0 .. length. The selection
// runs from the anchor to the caret (either may be the larger); an empty
// selection is just the caret.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace layer {

// Where a caret movement goes.
enum class CaretMove { Left, Right, WordLeft, WordRight, Home, End };
// Whether a caret movement drags the selection with it (Shift held).
enum class Selecting { No, Yes };
// Whether an edit can be taken back with undo (EM_REPLACESEL's wParam).
enum class Undoable { No, Yes };

// What a keystroke asks the edit to do (see editCommandForKey).
enum class EditCommand {
  None,
  MoveLeft,
  MoveRight,
  MoveWordLeft,
  MoveWordRight,
  MoveHome,
  MoveEnd,
  SelectLeft,
  SelectRight,
  SelectWordLeft,
  SelectWordRight,
  SelectHome,
  SelectEnd,
  DeleteBack,
  DeleteForward,
  SelectAll,
  Undo,
  Copy,
  Cut,
  Paste,
};

// Modifier keys held with a keystroke.
struct KeyModifiers {
  bool shift = false;
  bool control = false;
};

// The command of a WM_KEYDOWN virtual key under those modifiers, the way a
// single-line edit reads its keyboard (Ctrl+C / Ctrl+Insert copy, Ctrl+X /
// Shift+Delete cut, Ctrl+V / Shift+Insert paste, Ctrl+Z undo, Ctrl+A select all).
EditCommand editCommandForKey(unsigned virtualKey, KeyModifiers modifiers);

class EditText {
 public:
  // The documented default limit of a new edit control.
  static constexpr size_t kDefaultLimit = 30000;
  // What EM_LIMITTEXT 0 means for a single-line edit.
  static constexpr size_t kMaximumLimit = 0x7FFFFFFE;

  const std::string& text() const { return text_; }
  size_t length() const { return text_.size(); }
  size_t caret() const { return caret_; }
  size_t anchor() const { return anchor_; }
  size_t selectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  size_t selectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
  bool hasSelection() const { return anchor_ != caret_; }
  std::string_view selectedText() const;

  size_t limit() const { return limit_; }
  // 0 lifts the limit to the maximum. Text already there is kept.
  void setLimit(size_t limit);

  // WM_SETTEXT: the whole text, caret at the start, undo forgotten. The limit
  // does not apply (as documented for EM_LIMITTEXT).
  void setText(std::string_view text);

  // EM_SETSEL: anchor and caret, clamped to the text; an anchor of -1 drops
  // the selection where the caret is, a caret of -1 means the end.
  void setSelection(long anchor, long caret);
  void selectAll();
  // Selects the word around `position`, or the run of blanks there.
  void selectWordAt(size_t position);
  // Puts the caret at `position`; with Selecting::Yes the anchor stays.
  void placeCaret(size_t position, Selecting selecting);
  void moveCaret(CaretMove move, Selecting selecting);

  // Typing, pasting, EM_REPLACESEL: replaces the selection with `text`, cut
  // at the first line break and shortened to what the limit leaves room for.
  // Returns false when nothing changed (and then no undo step is taken).
  bool replaceSelection(std::string_view text, Undoable undoable = Undoable::Yes);
  // One typed character: like replaceSelection, but a run of typing is taken
  // back by one undo.
  bool typeCharacter(char c);
  // Backspace and Delete: the selection, else one character.
  bool deleteBack();
  bool deleteForward();
  // WM_CLEAR and the second half of a cut: removes the selection.
  bool deleteSelection();

  // One level, as the classic edit has: undo swaps the text with what it was
  // before the last change, so a second undo redoes it.
  bool canUndo() const { return undoValid_; }
  bool undo();

  // Runs the commands that need nothing outside the model (moves, deletes,
  // select all, undo); returns true when the text changed. Copy, Cut and
  // Paste need the clipboard and are left to the caller.
  bool apply(EditCommand command);

  // Positions a word move would land on.
  size_t wordLeftOf(size_t position) const;
  size_t wordRightOf(size_t position) const;

 private:
  struct Snapshot {
    std::string text;
    size_t anchor = 0;
    size_t caret = 0;
  };
  // Remembers the state before a change; consecutive typing at the caret
  // extends the same undo step, as the classic edit does.
  void rememberForUndo(bool typing);
  bool replaceRange(size_t start, size_t end, std::string_view text, Undoable undoable, bool typing);
  size_t clampPosition(long position) const;

  std::string text_;
  size_t caret_ = 0;
  size_t anchor_ = 0;
  size_t limit_ = kDefaultLimit;
  Snapshot undo_;
  bool undoValid_ = false;
  // Where the last typed character ended, so the next one joins its undo step.
  size_t typingEnd_ = 0;
  bool typingRun_ = false;
};

}  // namespace layer
