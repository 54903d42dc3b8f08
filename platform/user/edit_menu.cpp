#include "user/edit_menu.h"

#include <windowsx.h>

#include <string>

#include "user/clipboard.h"
#include "user/control_base.h"

namespace layer {
namespace {

// The item that selects everything is EM_SETSEL, as in Windows' own menu.
constexpr UINT kSelectAllCommand = EM_SETSEL;
constexpr LPARAM kFromKeyboard = -1;

bool clipboardHasText() {
  std::string text;
  return clipboardText(text) && !text.empty();
}

// Where a menu asked for from the keyboard stands: under the caret.
POINT keyboardMenuPoint(HWND hwnd, const EditState& state) {
  const Rect area = editTextArea(hwnd);
  POINT p{editPositionX(hwnd, state, state.model.caret()), area.bottom};
  ClientToScreen(hwnd, &p);
  return p;
}

}  // namespace

std::vector<EditMenuItem> editMenuItems(HWND hwnd, const EditState& state) {
  const DWORD style = styleOf(hwnd);
  const bool writable = !(style & ES_READONLY);
  const bool hidden = (style & ES_PASSWORD) != 0;
  const bool selection = state.model.hasSelection();
  const size_t length = state.model.length();
  const bool allSelected = state.model.selectionStart() == 0 && state.model.selectionEnd() == length;
  return {
      {WM_UNDO, "&Undo", writable && state.model.canUndo()},
      {0, nullptr, false},
      {WM_CUT, "Cu&t", writable && selection && !hidden},
      {WM_COPY, "&Copy", selection && !hidden},
      {WM_PASTE, "&Paste", writable && clipboardHasText()},
      {WM_CLEAR, "&Delete", writable && selection},
      {0, nullptr, false},
      {kSelectAllCommand, "Select &All", length > 0 && !allSelected},
  };
}

void showEditMenu(HWND hwnd, const EditState& state, LPARAM where) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  if (!IsWindow(hwnd)) return;
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  for (const EditMenuItem& item : editMenuItems(hwnd, state)) {
    if (item.command == 0) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(menu, MF_STRING | (item.enabled ? 0 : MF_GRAYED), item.command, item.text);
    }
  }
  POINT at{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
  if (where == kFromKeyboard) at = keyboardMenuPoint(hwnd, state);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, hwnd, nullptr));
  DestroyMenu(menu);
  if (chosen == 0 || !IsWindow(hwnd)) return;
  if (chosen == kSelectAllCommand) {
    SendMessageA(hwnd, EM_SETSEL, 0, -1);
  } else {
    SendMessageA(hwnd, chosen, 0, 0);
  }
}

}  // namespace layer
