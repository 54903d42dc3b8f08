// Pellix's end of the link with the calculator: the passive side. It accepts
// the first request that finds it free, locks itself to that calculator,
// takes in the values the calculator sends and sends field values back.
#pragma once

#include <windows.h>

#include "link_codes.h"

extern LinkState linkState;  // Unlinked until a request is accepted
extern HWND partnerWindow;   // the calculator's dialog, none at start

// "wm_request" from `sender` with a LinkCode.
void handleLinkControl(HWND dialog, HWND sender, LPARAM code);

// "wm_operator" from `sender` with a value: shown in Arrived and converted.
void handleLinkValue(HWND dialog, HWND sender, DWORD value);

// Send: the chosen field or fields to the partner.
INT_PTR runSend(HWND dialog);

// ResetLock: forget the partner without telling it.
INT_PTR resetLock();

// Tells a linked partner that the viewer is going away.
void sendExitNotice(HWND dialog);
