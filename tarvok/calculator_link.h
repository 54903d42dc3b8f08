// The calculator's end of the link with the viewer: the active side. It
// finds a running viewer, asks it for a session, sends it one register's
// value, shows the values the viewer sends back in Recived, and closes the
// session.
#pragma once

#include <windows.h>

#include "link_codes.h"

extern LinkState linkState;  // Unlinked until a session is accepted
extern HWND partnerWindow;   // the viewer's dialog, none at start

// "wm_request" from `sender` with a LinkCode.
void handleLinkControl(HWND sender, LPARAM code);

// "wm_operator" from `sender` with a value, shown in Recived.
void handleLinkValue(HWND sender, DWORD value);

// The four link buttons; each answers TRUE.
INT_PTR runSendRequest();   // "Send Request to Pellix"
INT_PTR runSendToPellix();  // "Send to Pellix"
INT_PTR runCloseSession();  // "Close Session Pellix" and "Reset Comunication"

// Tells a linked partner that the calculator is going away.
void sendExitNotice();
