// A selection: CLIPBOARD, for the edits' copy and paste, or PRIMARY, which
// follows the selected text and a middle click pastes. Copying makes the
// display's helper window the owner and keeps the text; other programs then
// ask for it as TARGETS, UTF8_STRING or STRING (Latin-1) and get an answer
// from the event handler. Pasting asks the owner for UTF8_STRING (then
// STRING) and waits for its answer on the connection for at most a second,
// leaving every other event in Xlib's queue in its order, to be dispatched
// after the wait. Text is Windows-1252 on our side; lines end in CR LF there
// and in LF on the X side.
#pragma once

#include <string>

#include "display/x11/atoms.h"

namespace layer::x11 {

class Clipboard {
 public:
  Clipboard(::Display* connection, const Atoms& atoms, ::Window helper, ::Atom selection);

  // Whether an event about `selection` is this one's.
  bool handles(::Atom selection) const { return selection == selection_; }

  // Takes the selection with `text`; `time` is the last input event's.
  void own(const std::string& text, Time time);
  // The text on the clipboard, from us or from whoever owns it.
  bool read(std::string& text, Time time);

  // Events of the helper window, from the display's event table.
  void answerRequest(const XSelectionRequestEvent& request);
  void loseOwnership(const XSelectionClearEvent& clear);

 private:
  bool ownsSelection() const;
  bool requestConversion(::Atom target, Time time, std::string& text);
  bool waitForNotify(XSelectionEvent& notify);
  bool storeReply(const XSelectionRequestEvent& request, ::Atom property);

  ::Display* connection_;
  const Atoms& atoms_;
  ::Window helper_;
  ::Atom selection_;
  bool owned_ = false;
  std::string text_;  // Windows-1252, as copied
};

// Line ends between the two sides.
std::string unixLinesFrom(std::string_view dosText);
std::string dosLinesFrom(std::string_view unixText);

}  // namespace layer::x11
