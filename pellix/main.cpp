// Pellix, the bit viewer: one modal dialog showing one 32-bit value as 32
// bit boxes, a binary string and a hexadecimal string. The dialog procedure
// in viewer_dialog.cpp is where everything happens.
#include <windows.h>

#include "dialog_shell.h"
#include "viewer_dialog.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  return (int)runDialogProgram(hInstance, "binary", viewerDialogProc);
}
