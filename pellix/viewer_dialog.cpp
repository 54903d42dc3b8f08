#include "viewer_dialog.h"

#include "bit_grid.h"
#include "dialog_shell.h"
#include "hex_fields.h"
#include "link_codes.h"
#include "resource.h"
#include "viewer_link.h"

UINT requestMessageId = 0;
UINT operatorMessageId = 0;

namespace {

constexpr char kAboutCaption[] = "Pellix by Kestrum";
constexpr char kAboutText[] = "Mail me at pellix@example.org\nUn saluto alla Pomrel ;)";

INT_PTR onInitDialog(HWND dialog) {
  requestMessageId = RegisterWindowMessageA(kRequestMessageName);
  operatorMessageId = RegisterWindowMessageA(kOperatorMessageName);
  dialogHandle = dialog;
  SetMenu(dialog, LoadMenuA(instanceHandle, MAKEINTRESOURCEA(IDM_PELLIX)));
  showBinaryString(dialog);
  updateBitGrid(dialog, BitMode::setZero);
  // TRUE lets the dialog manager focus the first tab stop, the Arrived field.
  return TRUE;
}

INT_PTR onClose(HWND dialog) {
  sendExitNotice(dialog);
  return closeDialogProgram(dialog);
}

INT_PTR onExit(HWND dialog) {
  sendExitNotice(dialog);
  return quitDialogProgram(dialog);
}

INT_PTR onFill(HWND dialog, BitMode mode) {
  updateBitGrid(dialog, mode);
  showBinaryString(dialog);
  return TRUE;
}

INT_PTR onAbout(HWND dialog) {
  MessageBoxA(dialog, kAboutText, kAboutCaption, MB_OK);
  return TRUE;
}

// Commands are told apart by their id alone; the notification code is not
// looked at. Unknown ids, Escape's IDCANCEL among them, do nothing.
INT_PTR onCommand(HWND dialog, int commandId) {
  switch (commandId) {
    case IDC_BIN_CONVERT: return runBinConvert(dialog);
    case IDC_HEX_CONVERT: return runHexConvert(dialog);
    case IDC_SEND: return runSend(dialog);
    case IDM_RESETLOCK: return resetLock();
    case IDM_SETZERO: return onFill(dialog, BitMode::setZero);
    case IDM_SETONE: return onFill(dialog, BitMode::setOne);
    case IDM_ABOUT: return onAbout(dialog);
    case IDM_EXIT: return onExit(dialog);
  }
  const int bit = bitOfBox(commandId);
  if (bit >= 0) return toggleBit(dialog, bit);
  return FALSE;
}

// The link messages get ids only at start-up; before that no message is one.
bool isRegistered(UINT id, UINT message) { return id != 0 && message == id; }

}  // namespace

INT_PTR CALLBACK viewerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The link messages come first and are answered FALSE, like any message
  // that is not handled; no sender looks at the answer.
  if (isRegistered(requestMessageId, message)) {
    handleLinkControl(dialog, (HWND)wParam, lParam);
    return FALSE;
  }
  if (isRegistered(operatorMessageId, message)) {
    handleLinkValue(dialog, (HWND)wParam, (DWORD)lParam);
    return FALSE;
  }
  switch (message) {
    case WM_CLOSE: return onClose(dialog);
    case WM_INITDIALOG: return onInitDialog(dialog);
    case WM_COMMAND: return onCommand(dialog, LOWORD(wParam));
  }
  return FALSE;
}
