// The About box: dialog 106, showing the About picture under its OK button.
#pragma once

#include <windows.h>

// Paints the picture while one is held; any command or the close box ends
// the box. Everything else is left to the default dialog handling.
INT_PTR CALLBACK aboutDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
