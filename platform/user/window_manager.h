// The window manager's own shared state and helpers, used across its files
// (window_*.cpp, message_*.cpp, painting.cpp, input*.cpp, focus.cpp,
// timers.cpp, hooks.cpp). Other parts of the layer use window.h.
//
// Where to start reading: window_registry.cpp holds every window of the
// process; window_create.cpp makes and destroys them; message_queue.cpp is
// the one queue that GetMessageA and PeekMessageA read; painting.cpp turns
// update regions into WM_PAINT and pixels into presented damage.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/case_fold.h"
#include "user/window.h"

namespace layer {

class Canvas;

// ---- Registry (window_registry.cpp)

// Takes ownership of a new window and makes its handle findable.
void adoptWindow(std::unique_ptr<Window> window);
// Makes the handle unknown; the object itself is freed later, when no
// window procedure can still be running for it (see collectDeadWindows).
void retireWindow(Window& window);
// Frees retired windows; called by the outermost message loop only.
void collectDeadWindows();
// Local top-level windows, oldest first.
const std::vector<Window*>& topLevelWindows();
void addTopLevel(Window& window);
void removeTopLevel(Window& window);

// ---- Classes (window_class.cpp)

const WindowClass* findWindowClass(const char* nameOrAtom);

// ---- Messages (message_send.cpp)

// Calls the window procedure of a local window (the same-thread send).
LRESULT sendToWindow(Window& window, UINT msg, WPARAM wParam, LPARAM lParam);
// The depth of window procedure calls in progress; 0 in the outermost loop.
int dispatchDepth();
// Around a message that another process sent to one of our windows, so
// InSendMessage answers TRUE inside it.
void beginIncomingSend();
void endIncomingSend();

// ---- Queue (message_queue.cpp)

// Adds an input or posted message at the end of the FIFO.
void postToQueue(const MSG& msg);
// Puts a message at the head of the FIFO (the characters TranslateMessage makes).
void postToQueueFront(const MSG& msg);
// Posts a WM_MOUSEMOVE, replacing a move to the same window still at the end.
void postMouseMove(const MSG& msg);
// A message another process posted on credit, into the room set aside for
// it: false only when its window is gone.
bool postIntoRoomSetAside(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// How many more messages PostMessageA would take now, before the room set
// aside for other processes' posts on credit is taken off.
size_t postedRoomLeft();

// ---- Painting (painting.cpp)

// The first window (pre-order, parents first) with a pending update region
// that the filter accepts, or null.
Window* findWindowToPaint(HWND filter);
// Shows every top-level window's damage on the display.
void presentAllDamage();
// Fills the window's background in the canvas's clip, except where a child
// is about to paint every pixel anyway (see painting.cpp).
void fillBackground(const Window& window, Canvas& canvas, Color color);
// Called when a window is shown or hidden, moved or resized: repaints what
// it uncovered or covers now.
void invalidateForVisibilityChange(Window& window, const Rect& oldRectInParent);
// Forgets a dying window's paint state.
void forgetPaintState(Window& window);

// ---- Timers (timers.cpp)

// The clock timers run on: monotonic milliseconds.
uint64_t nowMilliseconds();
// Moves that clock forward, so tests can make timers due without waiting.
void advanceTimerClockForTesting(uint64_t milliseconds);
// Milliseconds until the next timer is due (0 when one is due), -1 for none.
int millisecondsToNextTimer();
// Takes a due timer that the filter accepts and builds its WM_TIMER; with
// `remove` the timer is rescheduled.
bool takeDueTimer(HWND filter, bool remove, MSG& msg);
void killTimersOf(HWND hwnd);

// ---- Hooks (hooks.cpp)

// Runs the WH_GETMESSAGE chain over a message just taken off the queue.
void callGetMessageHooks(UINT removeFlag, MSG& msg);

// ---- Focus, capture, activation (focus.cpp)

void forgetFocusAndCapture(Window& dying);
void activateOwnerOf(Window& dying);
Window* focusWindow();
Window* activeWindow();
// Makes a top-level window active (WM_ACTIVATE to both sides).
void activateWindow(Window* window);

// ---- Input (input_keys.cpp)

// The characters a key produced, kept for TranslateMessage; the slot
// travels in the scan-code byte of lParam.
unsigned storeKeyText(std::string_view text);
std::string keyTextFor(const MSG& msg);
// Applies the key state change a display's key message carries, as the
// queue hands that message out.
void applyKeyStateOf(const MSG& msg);
// Gives a display's key message, still in the queue, to the window that
// has the keyboard now, as the queue looks at it.
void assignKeyInput(MSG& msg);
// Whether Alt went down and up with no other key in between.
bool altPressedAlone();
// Records a key or mouse button going down or up, for GetKeyState.
void noteKeyState(UINT virtualKey, bool down);

// ---- The display (display_link.cpp). Each does nothing for a window that
// has no surface yet; showing a window makes its surface when it has none.

void createSurfaceFor(Window& window);
void destroySurfaceOf(Window& window);
void showSurfaceOf(Window& window, bool visible);
void retitleSurfaceOf(const Window& window);  // from window.text
void placeSurfaceOf(const Window& window);    // from window.rect
// Who chooses where the window stands (see Placement); the display hears it.
void setPlacementOf(Window& window, Placement placement);
// Shows window.top->damage (the caller clears it).
void presentSurfaceOf(const Window& window);
// Gives the window the keyboard on the display.
void focusSurfaceOf(const Window& window);

// ---- The desktop (desktop_link.cpp)

// Publishes (or updates) a local top-level window in the desktop directory.
void publishWindow(Window& window);
// Puts a top-level window on top of the desktop's stacking order (it was
// activated, or the display says the window manager raised it), with the
// windows it owns above it, as Win32 keeps them.
void raiseOnDesktop(Window& window);

}  // namespace layer
