// The edit's shortcut menu, as Windows' edit shows it: Undo, Cut, Copy,
// Paste, Delete and Select All, each enabled when it would do something.
#pragma once

#include <windows.h>

#include "user/edit_view.h"

namespace layer {

// What the menu offers for the edit's state: each item's command (the
// message the edit is sent when it is chosen; 0 for a separator), text and
// whether it is enabled.
struct EditMenuItem {
  UINT command;
  const char* text;
  bool enabled;
};
std::vector<EditMenuItem> editMenuItems(HWND hwnd, const EditState& state);

// WM_CONTEXTMENU: shows the menu at `where` (a screen point, or -1 from the
// keyboard, for which it stands under the caret) and carries out the choice.
void showEditMenu(HWND hwnd, const EditState& state, LPARAM where);

}  // namespace layer
