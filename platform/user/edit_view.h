// How a single-line edit lies in its window: the text area inside the
// sunken edge, the horizontal scroll that keeps the caret in view, the
// mapping between pixels and text positions, and the painting. edit.cpp
// owns the messages; this file owns the pixels.
#pragma once

#include <windows.h>

#include <string_view>

#include "gdi/canvas.h"
#include "gdi/geometry.h"
#include "user/edit_text.h"

namespace layer {

class Font;

// Everything an edit window remembers, hung on the window at WM_NCCREATE.
struct EditState {
  EditText model;
  int scroll = 0;               // pixels of text hidden left of the text area
  bool caretShown = true;       // the blink phase while focused
  bool mouseSelecting = false;  // the left button went down inside and is held
  std::string offeredPrimary;   // the selected text last offered as PRIMARY
};

// Whether a pixel maps to the nearest gap between characters (caret
// placement) or to the character under it (double-click).
enum class HitMode { NearestGap, CharacterUnder };

// The rectangle the text is laid out and clipped in, client coordinates.
Rect editTextArea(HWND hwnd);

// Client x of text position `position` under the current scroll.
int editPositionX(HWND hwnd, const EditState& state, size_t position);

// The text position at client x.
size_t editPositionAt(HWND hwnd, const EditState& state, int x, HitMode mode);

// Whether `text` fits the text area without scrolling (ES_AUTOHSCROLL
// unset refuses whatever does not).
bool editTextFits(HWND hwnd, std::string_view text);

// Scrolls so the caret is inside the text area and no blank space is left
// at the right while text is hidden at the left.
void scrollEditToCaret(HWND hwnd, EditState& state);

// WM_PAINT: edge, background, text, selection (while focused), caret.
void paintEdit(HWND hwnd, const EditState& state);

}  // namespace layer
