// Tarvok's dialog procedure: the switchboard that runs the start-up and
// routes every message and command of the main dialog to the part that does
// the work.
//
// Where to start reading: main.cpp runs the dialog with calculatorDialogProc.
// register_file.h holds the registers and the operand selection,
// dispatcher.h the fourteen operations, flags_panel.h the flag indicators,
// memory_slots.h and slot_tooltips.h the slots and their tips,
// calculator_link.h the link with the viewer, about_box.h and launcher.h the
// menu's services.
#pragma once

#include <windows.h>

#include "dispatcher.h"

// Module state written once at start-up and kept until the process ends.
extern HWND tooltipOwnerHandle;  // the same window as the main dialog handle
extern HMODULE operationsLibrary;
extern FARPROC procedureTable[kOperationCount];  // NULL where a procedure is missing
extern UINT operatorMessageId;                   // "wm_operator", the value message
extern UINT requestMessageId;                    // "wm_request", the control message
extern HBITMAP aboutBitmap;                      // NULL when the picture could not be loaded

INT_PTR CALLBACK calculatorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
