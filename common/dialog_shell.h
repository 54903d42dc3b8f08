// The shell both programs share: one process, one thread, one modal dialog.
//
// Where to start reading: a program's WinMain calls runDialogProgram with its
// class name and dialog procedure, and everything else happens inside that
// procedure while the modal loop runs. The two exit helpers below are the
// last steps of the two ways a program ends; the program sends its link exit
// notice before calling either of them.
#pragma once

#include <windows.h>

// Module state of the running program, alive until the process ends.
extern HINSTANCE instanceHandle;  // set by runDialogProgram before the dialog starts
extern HWND dialogHandle;         // set by the program's WM_INITDIALOG handling

// Both programs keep their main dialog under this template number.
constexpr int kMainDialogTemplate = 101;

// Registers the program's window class and runs the modal dialog from
// template 101. Returns what DialogBoxParamA returned; WinMain passes it on
// unchanged as the exit status.
INT_PTR runDialogProgram(HINSTANCE instance, LPCSTR className, DLGPROC dialogProc);

// Every message of either program is one modal box with an OK button,
// owned by the program's main dialog.
void showMessage(LPCSTR text, LPCSTR caption);

// Exit by the close box, Alt+F4 or the system menu: ends the dialog with 0.
// Returns TRUE, the dialog procedure's answer to WM_CLOSE.
INT_PTR closeDialogProgram(HWND dialog);

// Exit by the Exit menu item: posts WM_QUIT, which ends the modal loop
// without an EndDialog result. Returns TRUE for the menu command.
INT_PTR quitDialogProgram(HWND dialog);
