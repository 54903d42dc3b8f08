// The layer's clipboard: Windows-1252 text only, which is all the edit
// controls exchange. It lives on the display (the X CLIPBOARD selection, or
// the headless display's own buffer), so text copied in one program can be
// pasted in another. Everything in the layer that copies or pastes goes
// through these two calls.
#pragma once

#include <string>

namespace layer {

// Puts `text` on the clipboard, replacing whatever was there.
void setClipboardText(const std::string& text);

// The clipboard's text; false (and `text` left empty) when it holds none.
bool clipboardText(std::string& text);

// The PRIMARY selection, where the display has one (X11): the text an edit
// has selected, and what a middle click pastes.
void setPrimaryText(const std::string& text);
bool primaryText(std::string& text);

}  // namespace layer
