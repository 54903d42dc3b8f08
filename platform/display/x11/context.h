// What every part of the X11 display shares: the connection, the atoms, the
// helper window that owns the clipboard, the input method, and one entry per
// surface, found by its X id (which is the surface's id on the seam). The
// parts are small: windows.cpp makes and configures the X windows, image.cpp
// puts pixels on them, events.cpp turns X events into reports to the sink,
// keys.cpp and clipboard.cpp do one job each.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "display/display.h"
#include "gdi/geometry.h"
#include "gdi/surface.h"
#include "display/x11/atoms.h"
#include "display/x11/clipboard.h"
#include "display/x11/xlib.h"

namespace layer::x11 {

struct TopWindow {
  ::Window xid = kNone;
  WindowRole role = WindowRole::Normal;
  XIC inputContext = nullptr;
  bool viewable = false;                       // mapped on the screen, so it may take the focus
  bool focusWanted = false;                    // activated before it was viewable
  uint64_t mapOrder = 0;                       // when it last became viewable, to find the newest menu
  Placement placement = Placement::ByProgram;  // whether the window manager may place it
  Rect placed;                                 // the place and size the layer last gave
  // The window's background, holding its last pixels, from which the server
  // repaints what gets uncovered (image.cpp).
  Pixmap backing = kNone;
  Size backingSize;
};

struct Context {
  ::Display* connection = nullptr;
  int screen = 0;
  ::Window root = kNone;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  ::Window helper = kNone;  // never mapped: owns the clipboard, receives its answers
  Atoms atoms;
  XIM inputMethod = nullptr;  // opened at the first key press
  bool inputMethodTried = false;
  std::unique_ptr<Clipboard> clipboard;
  std::unique_ptr<Clipboard> primary;  // PRIMARY: the selected text, for a middle click
  std::unordered_map<::Window, TopWindow> windows;
  Time lastInputTime = CurrentTime;  // for selection ownership and focus requests
  int dpi = 0;
  ::Window pointerGrab = kNone;  // the open menu that holds the pointer
  uint64_t nextMapOrder = 1;
  std::vector<::Window> stacking;  // the window manager's stacking list, as last read
  bool stackingKnown = false;
  const layer::Display* display = nullptr;  // whose sink hears what happens
  bool sharingChecked = false;              // MIT-SHM asked about (at the first surface that may use it)
  bool sharesMemory = false;                // the server attaches our segments

  TopWindow* find(::Window xid);
  // Where the events go: the display's sink, or null before it has one.
  DisplaySink* sink() const { return display ? display->sink() : nullptr; }
};

// windows.cpp
::Window createTopWindow(Context& context, const SurfaceSpec& spec);
void destroyTopWindow(Context& context, ::Window xid);
void mapTopWindow(Context& context, ::Window xid, bool visible);
void placeTopWindow(Context& context, ::Window xid, Rect rect);
void setTopWindowIcon(Context& context, ::Window xid, const std::vector<IconImage>& images);
void setTopWindowPlacement(Context& context, ::Window xid, Placement placement);
// Gives every window that takes keys its input context, once the input
// method is open; `focused` also gets the context's focus.
void giveInputContexts(Context& context, ::Window focused);
// Asks for the keyboard focus, now if the window is on screen, else once it is.
void focusTopWindow(Context& context, TopWindow& top);
// While a menu is open it holds the pointer, so that a click anywhere, also
// outside the program's windows, reaches the menu loop (which closes the
// menu); called whenever a window is mapped, unmapped or destroyed.
void updateMenuGrab(Context& context);

// image.cpp: memory for a surface's pixels that the server shares, or null
// when it offers none (or the surface is too small to be worth it).
std::unique_ptr<PixelMemory> sharedPixelsFor(Context& context, Size size);
// Shows the damaged rectangles of the surface in the window (through its
// background pixmap, made or resized here).
void presentSurface(Context& context, TopWindow& top, const Surface& surface, std::span<const Rect> damage);
// Frees the window's background pixmap.
void releaseBacking(Context& context, TopWindow& top);

// stacking.cpp: the window manager's stacking list changed; reports the
// windows of ours that it raised.
void noteStackingChange(Context& context);

// events.cpp: one event, through the dispatch table.
void dispatchEvent(Context& context, XEvent& event);

}  // namespace layer::x11
