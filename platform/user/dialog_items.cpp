// The controls of a dialog by id. Texts and checks travel as messages
// (WM_GETTEXT, WM_SETTEXT, BM_GETCHECK, BM_SETCHECK), so every one of these
// works on a dialog of another process just as on our own, which is how
// the automation client drives the programs.
#include "desktop/desktop.h"
#include "user/dialog.h"
#include "user/window.h"

namespace layer {
namespace {

// Control ids are 16 bits in a template: -1 there is 0xFFFF here.
bool hasControlId(const Window& control, int id) {
  return control.id == static_cast<UINT_PTR>(static_cast<WORD>(id)) || control.id == static_cast<UINT_PTR>(id);
}

}  // namespace
}  // namespace layer

using namespace layer;

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  const Window* window = findLocalWindow(dialog);
  if (window == nullptr) {
    if (dialog == nullptr || desktop::isLocalHandle(dialog)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // Ids travel as their 16 template bits, so -1 finds a foreign 0xFFFF too.
    return desktop::findRemoteChild(dialog, id < 0 ? static_cast<WORD>(id) : id);
  }
  for (const Window* child : window->children) {
    if (hasControlId(*child, id)) return child->handle;
  }
  return nullptr;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return 0;
  auto count =
      static_cast<int>(SendMessageA(control, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
  // However the control answered, the caller gets at most size - 1
  // characters and a terminator.
  count = std::max(0, std::min(count, size - 1));
  buffer[count] = '\0';
  return static_cast<UINT>(count);
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return FALSE;
  return SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND button = GetDlgItem(dialog, id);
  if (button == nullptr) return FALSE;
  SendMessageA(button, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  return button ? static_cast<UINT>(SendMessageA(button, BM_GETCHECK, 0, 0)) : 0;
}

// Checks one button of the id range and clears the others; like
// CheckDlgButton it sends no notification.
BOOL WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  if (findLocalWindow(dialog) == nullptr && GetDlgItem(dialog, checkId) == nullptr) return FALSE;
  for (int id = firstId; id <= lastId; ++id) {
    if (HWND button = GetDlgItem(dialog, id)) {
      SendMessageA(button, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
  return TRUE;
}
