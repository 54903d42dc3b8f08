// The window manager's side of the desktop: it publishes this process's
// top-level windows in the desktop's window directory, and answers what
// other processes ask of its windows (desktop/local_windows.h) the ordinary
// way, through the window procedures, the queue and the pointer input a
// display delivers.
#include <unistd.h>

#include <vector>

#include "desktop/desktop.h"
#include "desktop/local_windows.h"
#include "user/window_manager.h"

namespace layer {
namespace {

class WindowManagerAnswers final : public desktop::LocalWindows {
 public:
  bool exists(HWND hwnd) override { return findLocalWindow(hwnd) != nullptr; }

  std::string builtInClassOf(HWND hwnd) override {
    const Window* window = findLocalWindow(hwnd);
    if (window == nullptr || window->windowClass == nullptr || !window->windowClass->systemClass) return {};
    return window->windowClass->name;
  }

  LRESULT send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    beginIncomingSend();
    const LRESULT result = SendMessageA(hwnd, msg, wParam, lParam);
    endIncomingSend();
    return result;
  }

  desktop::PostResult post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (PostMessageA(hwnd, msg, wParam, lParam)) return desktop::PostResult::Queued;
    return GetLastError() == ERROR_NOT_ENOUGH_QUOTA ? desktop::PostResult::QueueFull : desktop::PostResult::NoWindow;
  }

  void postInRoomSetAside(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    postIntoRoomSetAside(hwnd, msg, wParam, lParam);
  }

  size_t postRoom() override { return postedRoomLeft(); }

  HWND findChild(HWND parent, UINT_PTR id) override {
    const Window* window = findLocalWindow(parent);
    if (window == nullptr) return nullptr;
    for (const Window* child : window->children) {
      if (child->id == id && !child->destroying) return child->handle;
    }
    return nullptr;
  }

  std::vector<desktop::ChildEntry> listChildren(HWND parent) override {
    std::vector<desktop::ChildEntry> children;
    EnumChildWindows(parent, collectChild, reinterpret_cast<LPARAM>(&children));
    return children;
  }

  bool movePointerOnto(HWND control) override {
    Window* window = findLocalWindow(control);
    Window* top = window ? topLevelOf(*window) : nullptr;
    if (top == nullptr) return false;
    const Point origin = clientOriginOnSurface(*window);
    const Rect client = clientRectOf(*window);
    PointerEvent event;
    event.action = PointerAction::Move;
    event.position = Point{origin.x + client.width() / 2, origin.y + client.height() / 2};
    event.time = GetTickCount();
    deliverPointerEvent(top->handle, event);
    return true;
  }

  bool savePng(HWND hwnd, const std::string& path) override { return saveWindowPng(hwnd, path); }

 private:
  static BOOL CALLBACK collectChild(HWND child, LPARAM list) {
    char className[kMaxClassName + 1] = {};
    GetClassNameA(child, className, sizeof className);
    reinterpret_cast<std::vector<desktop::ChildEntry>*>(list)->push_back(desktop::ChildEntry{
        child, GetDlgCtrlID(child), static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)), className});
    return TRUE;
  }

  // The longest class name RegisterClassA takes.
  static constexpr int kMaxClassName = 256;
};

WindowManagerAnswers answers;
// In place before main, so the desktop can answer from the moment this
// process joins it.
[[maybe_unused]] const bool answersInstalled = (desktop::setLocalWindows(&answers), true);

}  // namespace

void publishWindow(Window& window) {
  if (!window.top) return;
  desktop::TopLevelEntry entry;
  entry.handle = window.handle;
  entry.pid = getpid();
  entry.className = window.windowClass->name;
  entry.caption = window.text;
  entry.visible = (window.style & WS_VISIBLE) != 0;
  entry.topmost = (window.exStyle & WS_EX_TOPMOST) != 0;
  entry.owner = window.owner ? window.owner->handle : nullptr;
  desktop::publishTopLevel(entry);
}

void raiseOnDesktop(Window& window) {
  if (!window.top || window.destroying) return;
  desktop::raiseTopLevel(window.handle);
  // Handles first: raising touches no window, but the list is walked again
  // for every owned window's own windows.
  std::vector<Window*> owned;
  for (Window* other : topLevelWindows()) {
    if (other->owner == &window && other != &window) owned.push_back(other);
  }
  for (Window* other : owned) raiseOnDesktop(*other);
}

}  // namespace layer
