// What every suite that drives windows inside its own process does with
// them: input delivered the way a display delivers it, so hit testing,
// capture, focus and the queue all take part, and the queue run the way a
// message loop runs it. One argument order throughout: the top-level window
// the input goes to, then what happens. Fixtures bind their own window and
// keep their own clocks; the work is done here.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

#include "user/window.h"

namespace test_input {

// When the input is handled. AsItComes (the default) only queues it: the
// loop that runs (a modal loop, a menu's loop, a later pump) takes it as a
// program's would. OneByOne handles each event before the next one comes,
// as for a person who types slowly; the suite that sets it keeps it.
enum class Pacing { AsItComes, OneByOne };
void setPacing(Pacing pacing);

// ---- Keys, to the focus of a top-level window, stamped with the clock.

// `text` is what the key types (Windows-1252), `alt` whether Alt is held.
void key(HWND topLevel, UINT virtualKey, bool down, const std::string& text = {}, bool alt = false);
// Down and up.
void tap(HWND topLevel, UINT virtualKey, const std::string& text = {});
// A key pressed while `modifier` (VK_CONTROL, VK_SHIFT) is held.
void chord(HWND topLevel, UINT modifier, UINT virtualKey);
// A letter typed while Alt is held, as a display reports it: the events
// after Alt's press carry the Alt flag, up to its release, and the letter's
// press the character it types.
void altTap(HWND topLevel, UINT virtualKey, const std::string& text);
// Each character as the key that types it: a letter as its capital's key,
// anything else as its own code.
void type(HWND topLevel, const std::string& text);

// ---- The pointer, at a point of the top-level window's surface.

// `keys` are the MK_ flags held; a move carries no button.
void pointer(HWND topLevel, layer::PointerAction action, layer::Point onSurface, UINT keys = 0,
             DWORD time = GetTickCount(), layer::PointerButton button = layer::PointerButton::Left);
// Press and release at one place, both at `time`.
void click(HWND topLevel, layer::Point onSurface, UINT keys = 0, DWORD time = GetTickCount());
// Where a point of a window's client area lies on its top-level window's surface.
layer::Point onSurface(HWND window, layer::Point client);

// ---- The queue.

// Takes every message waiting, timers that are due included, without
// waiting for more; the dialog keyboard sees them first when `dialog` is given.
void pump(HWND dialog = nullptr);
// Runs the queue, waiting for what comes, until `done` answers true or
// `limit` has passed; whether `done` was reached.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
// Runs the queue, waiting for what comes, for `span`.
void pumpFor(std::chrono::milliseconds span);

}  // namespace test_input
