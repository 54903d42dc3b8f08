#include "dialog_shell.h"

HINSTANCE instanceHandle = NULL;
HWND dialogHandle = NULL;

namespace {

// The class is registered the way a dialog window class must be, although
// the template names no class and the dialog is created as "#32770".
constexpr int kBackgroundBrush = COLOR_WINDOW + 1;

}  // namespace

INT_PTR runDialogProgram(HINSTANCE instance, LPCSTR className, DLGPROC dialogProc) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefDlgProcA;
  windowClass.cbWndExtra = DLGWINDOWEXTRA;
  windowClass.hInstance = instance;

  instanceHandle = instance;

  windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
  windowClass.hbrBackground = (HBRUSH)(INT_PTR)kBackgroundBrush;
  windowClass.lpszClassName = className;

  // A failed registration changes nothing: the dialog does not use the class.
  RegisterClassA(&windowClass);

  return DialogBoxParamA(instance, MAKEINTRESOURCEA(kMainDialogTemplate), NULL, dialogProc, 0);
}

INT_PTR closeDialogProgram(HWND dialog) {
  EndDialog(dialog, 0);
  return TRUE;
}

void showMessage(LPCSTR text, LPCSTR caption) { MessageBoxA(dialogHandle, text, caption, MB_OK); }

INT_PTR quitDialogProgram(HWND dialog) {
  PostMessageA(dialog, WM_QUIT, 0, 0);
  return TRUE;
}
