// Keyboard input: which virtual key an X key is, and the Windows-1252 text it
// types. The text comes from the input method (Xutf8LookupString on the
// window's input context), so the keysyms of a Latin-1 layout, and whatever
// an input method composes, reach the programs as the bytes of their code
// page: an e with a grave accent arrives as 0xE8.
#pragma once

#include <windows.h>

#include <string>

#include "display/keysyms.h"
#include "display/x11/xlib.h"

namespace layer::x11 {

struct TranslatedKey {
  UINT virtualKey = 0;  // VK_*, 'A'..'Z', '0'..'9', or 0 for a key Windows has no code for
  std::string text;     // Windows-1252, empty when the key types nothing
};

// The virtual key for a keysym comes from the table both real displays
// share (display/keysyms.h).
using layer::virtualKeyFor;

// A key press: its virtual key and its text, through `inputContext` when
// there is one, else through XLookupString.
TranslatedKey translateKeyPress(XKeyEvent& event, XIC inputContext);

// A key release: only the virtual key (a release types nothing).
UINT translateKeyRelease(XKeyEvent& event);

}  // namespace layer::x11
