// Tarvok, the register calculator: one modal dialog with nine hexadecimal
// registers, fourteen x86 operations, four memory slots and a link with the
// bit viewer. The dialog procedure in calculator_dialog.cpp is where
// everything happens.
#include <windows.h>

#include "calculator_dialog.h"
#include "dialog_shell.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  return (int)runDialogProgram(hInstance, "tarvok", calculatorDialogProc);
}
