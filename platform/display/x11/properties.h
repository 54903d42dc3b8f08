// Small helpers that set the properties a window manager and the desktop's
// tools read from a top-level window: who it belongs to (WM_CLASS, the
// process id and host), what it is called, how big it may be, what kind of
// window it is and whom it belongs to (transient dialogs, popups), and its
// icon. Each helper sets one thing and makes no round trip.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/display.h"
#include "gdi/geometry.h"
#include "display/x11/atoms.h"

namespace layer::x11 {

// WM_CLASS: the program's file name as instance, capitalised as class.
void setClassHint(::Display* connection, ::Window window);
// _NET_WM_PID with WM_CLIENT_MACHINE, so the pid means something.
void setClientIdentity(::Display* connection, ::Window window, const Atoms& atoms);
// WM_PROTOCOLS: the close box arrives as a message, and pings are answered.
void setProtocols(::Display* connection, ::Window window, const Atoms& atoms);
// WM_NAME (Latin-1) and _NET_WM_NAME (UTF-8) from a Windows-1252 caption.
void setTitle(::Display* connection, ::Window window, const Atoms& atoms, std::string_view caption);
// WM_NORMAL_HINTS: a size that cannot change, and the place, marked as the
// program's choice unless the window manager is to place the window.
void setFixedGeometry(::Display* connection, ::Window window, const Rect& rect, Placement placement);
// WM_HINTS: whether the window manager should give the window the keyboard.
enum class FocusHint { TakesFocus, NeverFocused };
void setFocusHint(::Display* connection, ::Window window, FocusHint hint);
// _NET_WM_WINDOW_TYPE and, for modal boxes, _NET_WM_STATE_MODAL.
void setWindowKind(::Display* connection, ::Window window, const Atoms& atoms, WindowRole role);
// _MOTIF_WM_HINTS: which buttons the frame shows and what the window manager
// offers (minimize, maximize, resize), as the window's styles allow them.
void setFrameControls(::Display* connection, ::Window window, const Atoms& atoms, const FrameControls& frame);
// WM_TRANSIENT_FOR: the window belongs to `owner` (kept above it, no task entry).
void setTransientFor(::Display* connection, ::Window window, ::Window owner);

// _NET_WM_ICON holds any number of images, each as width, height and then
// the 0xAARRGGBB pixels, every value in a long. It goes to the server a
// piece at a time: the property of a 256-pixel icon is half a megabyte of
// longs, which the program need never hold at once.
void setIconProperty(::Display* connection, ::Window window, const Atoms& atoms, const std::vector<IconImage>& images);

// The caption as Latin-1, for the old WM_NAME: characters it lacks become '?'.
std::string latin1FromCp1252(std::string_view text);

}  // namespace layer::x11
