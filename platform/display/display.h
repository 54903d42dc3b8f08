// The seam between the window manager and the screen. It runs one way: the
// window manager tells the display in plain terms what to show (a surface of
// this size and role, these pixels with this damage, a title, an icon, a
// position, visible or not), and the display reports what happens to its
// surfaces (input, exposure, a close request, a move, the keyboard coming
// and going, a raise by the window manager) through one sink. The display decides nothing about windows:
// activation, disabled owners, focus and the program's resources are the
// window manager's (user/display_link.cpp is its side of the seam).
//
// Two implementations: x11/ (a real X server, for people) and headless/
// (nothing on any screen, for tests). Both show exactly the pixels gdi
// rendered into each top-level window's surface.
//
// DLG_DISPLAY picks one: "x11" or "headless". Without it: x11 when DISPLAY is
// set. With no display that opens, the program says so and ends, status 1.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gdi/geometry.h"
#include "gdi/surface.h"

namespace layer {

// The display's own name for one surface; 0 is none.
using SurfaceId = uintptr_t;

// What kind of window a surface is, for the desktop's window manager: a
// normal window, a dialog that belongs to another window (a modal one keeps
// it from being used), or a popup the window manager leaves alone.
enum class WindowRole { Normal, Dialog, ModalDialog, Menu, Tooltip };

// Who chose where a top-level window stands, which the desktop's window
// manager must know to place it: nobody (a window made with CW_USEDEFAULT, a
// main dialog whose template gives no place, which the window manager puts
// where it sees fit), or the program (a place it asked for, a box centred
// on its owner), which the window manager keeps.
enum class Placement { ByWindowManager, ByProgram };

// What the frame the desktop's window manager draws lets a person do, as the
// window's styles allow it.
struct FrameControls {
  bool minimize = false;
  bool maximize = false;
  bool resize = false;
};

// Everything a surface is made with, so it may be made at any time (when
// its window is created, or only when it is first shown) and still start
// out right.
struct SurfaceSpec {
  WindowRole role = WindowRole::Normal;
  Rect rect;                // on the screen; its size is the surface's
  std::string title;        // Windows-1252
  SurfaceId belongsTo = 0;  // the surface a dialog stays with, or 0
  FrameControls frame;
  Placement placement = Placement::ByProgram;
};

// One picture of an icon, top-down rows of 0xAARRGGBB.
struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};

// Pointer input. Positions are in the surface's coordinates.
enum class PointerAction { Move, Press, Release, Leave };
enum class PointerButton { None, Left, Right, Middle };
struct PointerEvent {
  PointerAction action = PointerAction::Move;
  PointerButton button = PointerButton::None;
  Point position{0, 0};
  UINT keyState = 0;  // MK_* flags held at the time of the event
  DWORD time = 0;     // milliseconds, same clock as GetTickCount
};

struct KeyEvent {
  UINT virtualKey = 0;  // VK_* or 'A'..'Z', '0'..'9'
  bool down = true;
  bool alt = false;
  std::string text;  // the Windows-1252 characters the key produced, if any
  DWORD time = 0;
  // The display's own names for the key, for a screen reader's key
  // listeners, which bind keys by them: the X keycode and keysym (0: none).
  unsigned hardwareCode = 0;
  unsigned symbol = 0;
};

// Where a display reports what happens to its surfaces.
class DisplaySink {
 public:
  virtual ~DisplaySink() = default;
  virtual void pointer(SurfaceId surface, const PointerEvent& event) = 0;
  virtual void key(SurfaceId surface, const KeyEvent& event) = 0;
  // The close box of the frame.
  virtual void closeRequested(SurfaceId surface) = 0;
  // The surface's top-left corner is now here on the screen.
  virtual void moved(SurfaceId surface, Point screenPosition) = 0;
  // Part of the surface must be shown again (surface coordinates).
  virtual void exposed(SurfaceId surface, Rect area) = 0;
  // The surface got the keyboard (a click on its frame, the window manager).
  virtual void focusGained(SurfaceId surface) = 0;
  // The keyboard went to another program's window.
  virtual void focusLeftProgram(SurfaceId surface) = 0;
  // The desktop's window manager raised the surface above other windows (a
  // click on its frame, one of its keys, another program asking it), whether
  // or not the surface got the keyboard too. The window manager of the layer
  // then puts the window on top of the desktop's stacking order, which
  // FindWindowA and EnumWindows follow. A surface's own show needs no report.
  //
  // x11/ reports it when the window manager's stacking list on the root
  // window shows the surface gone up (x11/stacking.cpp). For wayland/: the
  // core protocols and xdg-shell tell a client nothing about stacking, so
  // report raised() where the compositor offers a way to learn of a raise,
  // and otherwise leave it: activation (focusGained) puts the window on top
  // of the desktop's order anyway, which covers the usual raise by a click.
  virtual void raised(SurfaceId surface) { (void)surface; }
};

class Display {
 public:
  virtual ~Display() = default;

  virtual const char* name() const = 0;
  virtual int dpi() const = 0;
  virtual Size screenSize() const = 0;

  // Where reports go; null drops them.
  void setSink(DisplaySink* sink) { sink_ = sink; }
  DisplaySink* sink() const { return sink_; }

  // A surface comes and goes, hidden until shown.
  virtual SurfaceId createSurface(const SurfaceSpec& spec) = 0;
  virtual void destroySurface(SurfaceId surface) = 0;
  virtual void showSurface(SurfaceId surface, bool visible) = 0;
  virtual void setTitle(SurfaceId surface, const std::string& title) = 0;
  virtual void placeSurface(SurfaceId surface, Rect rect) = 0;
  virtual void setIcon(SurfaceId surface, const std::vector<IconImage>& images) = 0;
  // Who chooses the place from now on; told before the first show, or when
  // the program moves a window the window manager had placed. A display
  // without a window manager has nothing to tell.
  virtual void setPlacement(SurfaceId, Placement) {}

  // Memory for the pixels of a surface of this size that the display can
  // show without copying them first (a segment it shares with its server),
  // or null when it has none: the pixels then stay on the heap. A display
  // hands out such memory only for its own surface, and present() is given
  // the surface that holds it.
  virtual std::unique_ptr<PixelMemory> pixelMemoryFor(SurfaceId, Size) { return nullptr; }

  // Shows the `damage` parts of `pixels`: rectangles in surface coordinates
  // that do not overlap, each inside the surface. Only they changed since
  // the last present, so only they need to travel to the screen.
  virtual void present(SurfaceId surface, const Surface& pixels, std::span<const Rect> damage) = 0;

  // Gives the surface the keyboard, now if it shows, else as soon as it does.
  virtual void focus(SurfaceId surface) = 0;

  // The clipboard, as Windows-1252 text. Pasting may wait briefly for
  // another program to answer.
  virtual void setClipboardText(const std::string& text) = 0;
  virtual bool clipboardText(std::string& text) = 0;

  // The X habit beside the clipboard: the selected text is offered as the
  // PRIMARY selection, which a middle click pastes. A display without such a
  // selection keeps nothing and gives nothing.
  virtual void setPrimaryText(const std::string&) {}
  virtual bool primaryText(std::string&) { return false; }

  // Where the pointer is on the screen; false, leaving `position` alone,
  // when the display cannot tell.
  virtual bool pointerPosition(Point& position) const = 0;

 private:
  DisplaySink* sink_ = nullptr;
};

// The display of this process, opened on first use; a display that cannot
// be opened ends the process with a message and status 1.
Display& display();

// Makes `replacement` the display of this process, in place of the one it
// would open, and keeps it to the end; false, changing nothing, once a
// display is in use. Tests that watch what the window manager tells a
// display use it.
bool installDisplay(Display* replacement);

}  // namespace layer
