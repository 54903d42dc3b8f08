// What the desktop asks of this process's own windows when a peer calls on
// them. The desktop sits below the window manager and knows nothing of its
// windows: the window manager installs these answers (user/desktop_link.cpp).
// A process without a window manager, such as the automation client, installs
// none, and every peer that asks about a window of it hears that nobody is
// there.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "desktop/desktop.h"

namespace layer::desktop {

// What became of a message another process posted.
enum class PostResult { Queued, NoWindow, QueueFull };

class LocalWindows {
 public:
  virtual ~LocalWindows() = default;

  // True for a live window of this process.
  virtual bool exists(HWND hwnd) = 0;
  // The name of the window's class when the layer itself provides that class
  // ("Button", "tooltips_class32", ...); empty for a class the program
  // registered. What a message from WM_USER up means depends on it.
  virtual std::string builtInClassOf(HWND hwnd) = 0;
  // A message another process sent: the window procedure's result, with
  // InSendMessage answering TRUE while it runs.
  virtual LRESULT send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  // A message another process posted, into this process's queue (null
  // `hwnd`: a message of the thread).
  virtual PostResult post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  // A message another process posted on credit: its place in the queue was
  // set aside when the credit was granted, so no limit is checked again.
  virtual void postInRoomSetAside(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  // How many more posted messages the queue takes (credit not counted).
  virtual size_t postRoom() = 0;
  // The live child of `parent` with the control id `id`, or null.
  virtual HWND findChild(HWND parent, UINT_PTR id) = 0;
  // The live descendants of `parent` in the order EnumChildWindows walks
  // them, with what GetDlgCtrlID, GetWindowLongA(GWL_STYLE) and
  // GetClassNameA say of each.
  virtual std::vector<ChildEntry> listChildren(HWND parent) = 0;
  // Moves the pointer onto the centre of `control`, as real pointer motion
  // through the queue. False when the control shows nowhere.
  virtual bool movePointerOnto(HWND control) = 0;
  // Saves a window's pixels as PNG at `path`.
  virtual bool savePng(HWND hwnd, const std::string& path) = 0;
};

// Installs the answers (null: this process has no windows to answer for).
void setLocalWindows(LocalWindows* windows);

}  // namespace layer::desktop
