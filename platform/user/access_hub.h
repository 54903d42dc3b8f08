// The window manager's side of accessibility: one small hub that the rest of
// user/ reports to (focus, state, text, windows) and that does nothing until
// the accessibility module is loaded. Whether to load it is decided once the
// first window is on the screen (access_detect.cpp), and again later when an
// assistive technology starts after the program did.
#pragma once

#include <windows.h>

#include "access/access_api.h"
#include "display/display.h"

namespace layer {

// Tells the module what happened; does nothing while it is not loaded.
void reportAccess(access::Change change, HWND window, LPARAM detail = 0);

// Offers a key to the assistive technology's key listeners before the
// window manager acts on it; true when one of them took it.
bool offerKeyToAccess(const KeyEvent& key);

// A top-level window was shown: the first time, the decision to load is
// made as soon as the loop is next idle (after the window was presented).
void noteWindowShownForAccess();
// Called by the message loop before it sleeps: makes the decision when it
// is due and runs the work the module's actions asked for. True when work
// ran (it may have posted messages, so the loop must not sleep yet).
bool runAccessWhenIdle();

// Whether the module is loaded (for the tests of the layer).
bool accessModuleLoaded();

// Opens the module and starts it; false (and nothing changed) when it is
// absent or cannot reach an accessibility bus.
bool loadAccessModule();

// What the detection decides (access_detect.cpp), from the environment and,
// with a session bus, from the accessibility bus's status. Watching goes on
// when the answer is "not now", and loadAccessModule is called when it turns.
enum class AccessDecision { Load, Never, NotNow };
AccessDecision decideAccess();
// Keeps listening to the status of the accessibility bus, and loads the
// module when a screen reader or another client turns it on.
void watchForAccessLater();

// A check box's or radio button's text fits beside its box (button.cpp).
bool buttonCaptionFits(HWND button);
// A dialog made by MessageBoxA (messagebox.cpp).
bool isMessageBoxWindow(HWND window);
// A tooltip's text for a tool, for the tool's description (registered by
// the tooltip's layer, which sits above this one).
using TooltipTextSource = int (*)(HWND tool, char* out, int capacity);
void setTooltipTextSource(TooltipTextSource source);

}  // namespace layer
