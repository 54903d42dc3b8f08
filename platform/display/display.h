// The seam between the layer and the screen. Two implementations: x11/ (a
// real X server, for people) and headless/ (pixels kept in memory, for
// tests). Both show exactly the pixels gdi rendered into each top-level
// window's surface, so any window can be saved as PNG from either.
//
// DLG_DISPLAY picks one: "x11" or "headless". Without it: x11 when DISPLAY is
// set, else headless, with a one-line notice on standard error.
#pragma once

#include <windows.h>

#include <string>

#include "gdi/geometry.h"

namespace layer {

struct Window;

enum class WindowRole { Normal, Dialog, ModalDialog, Menu, Tooltip };

class Display {
 public:
  virtual ~Display() = default;

  virtual const char* name() const = 0;
  virtual int dpi() const = 0;
  virtual Size screenSize() const = 0;

  // A top-level window comes and goes. `role` tells the window manager what
  // kind of window it is (transient dialogs, override-redirect popups).
  virtual void createWindow(Window& window, WindowRole role) = 0;
  virtual void destroyWindow(Window& window) = 0;
  virtual void showWindow(Window& window, bool visible) = 0;
  virtual void setTitle(Window& window) = 0;    // from window.text
  virtual void moveWindow(Window& window) = 0;  // from window.rect
  virtual void setIcon(Window& window, const uint32_t* argb, int width, int height) = 0;

  // Shows what changed in window.top->damage (then cleared by the caller).
  virtual void present(Window& window) = 0;

  // Gives the keyboard focus to the top-level window (the dialog's focus follows).
  virtual void activateWindow(Window& window) = 0;

  // The clipboard, as Windows-1252 text. Pasting may wait briefly for
  // another program to answer.
  virtual void setClipboardText(const std::string& text) = 0;
  virtual bool clipboardText(std::string& text) = 0;

  // Where the pointer is, in screen coordinates.
  virtual Point pointerPosition() const = 0;
};

// The display of this process, opened on first use.
Display& display();

}  // namespace layer
