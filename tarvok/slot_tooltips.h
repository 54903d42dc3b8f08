// The tips of the four R buttons: resting the mouse on one lists the nine
// texts of its memory slot. Every control but the static texts is a tool of
// one tooltip window; a message hook on the calculator's thread passes the
// controls' mouse messages to the tooltip, which asks for the text each time.
#pragma once

#include <windows.h>

// The longest tip: six lines of 4 + 8 + 2 characters, two of 5 + 8 + 2 and
// "Recived=" with eight digits, and the terminator.
constexpr int kTipTextSize = 131;

extern HMODULE commonControlsModule;
extern HWND tooltipWindow;  // NULL when the tooltip could not be created
extern HHOOK relayHook;
extern char tipText[kTipTextSize];

// The set-up, once at start-up. Returns TRUE when the tooltip, every tool
// and the hook are in place, FALSE at the first failed step.
BOOL initSlotTooltips();

// The enumeration's callback for each control; always TRUE.
BOOL CALLBACK addToolForControl(HWND control, LPARAM unused);

// The WH_GETMESSAGE hook: relays the mouse messages of the dialog's
// controls to the tooltip and never changes a message.
LRESULT CALLBACK tooltipRelayHook(int code, WPARAM wParam, LPARAM lParam);

// Every WM_NOTIFY of the dialog comes here; only the tooltip's text request
// is answered.
void onTooltipNeedText(LPARAM notification);

// Appends the nine lines of slot 1 to 4 to `buffer`, which holds the empty
// text.
void buildSlotTip(LPSTR buffer, int slot);
