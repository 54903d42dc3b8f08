// Pellix's dialog procedure: the switchboard that routes every message and
// command of the main dialog to the handler that does the work.
//
// Where to start reading: main.cpp runs the dialog with viewerDialogProc;
// bit_grid.h holds the value and its views, hex_fields.h the two fields and
// the conversions, viewer_link.h the link with the calculator.
#pragma once

#include <windows.h>

// The registered link messages, known from start-up on (0 before it).
extern UINT requestMessageId;   // "wm_request", the control message
extern UINT operatorMessageId;  // "wm_operator", the value message

INT_PTR CALLBACK viewerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
