// Pointer input from a display, turned into mouse messages in the queue.
// The target is the capture window if there is one, else the deepest
// visible, enabled child under the point; a child answering WM_NCHITTEST
// with HTTRANSPARENT (a static without SS_NOTIFY) lets the click through to
// what lies beneath it. A disabled top-level window (the owner of a modal
// box) gets nothing at all.
#include <cstdlib>

#include "display/display.h"
#include "user/window_manager.h"

namespace layer {
namespace {

constexpr int kDoubleClickDistance = 4;  // SM_CXDOUBLECLK / SM_CYDOUBLECLK

Point lastPointer{0, 0};

struct LastPress {
  HWND hwnd = nullptr;
  PointerButton button = PointerButton::None;
  DWORD time = 0;
  Point position{0, 0};
  bool armed = false;
};
LastPress lastPress;

Point surfaceToScreen(const Window& top, Point p) { return Point{top.rect.left + p.x, top.rect.top + p.y}; }

bool answersTransparent(Window& window, Point screen) {
  LPARAM where = MAKELPARAM(static_cast<SHORT>(screen.x), static_cast<SHORT>(screen.y));
  return sendToWindow(window, WM_NCHITTEST, 0, where) == HTTRANSPARENT;
}

// The deepest window under `point` (in `window`'s client coordinates).
Window* hitTestChildren(Window& window, Point point, Point screen) {
  for (Window* child : window.children) {
    if (!(child->style & WS_VISIBLE) || (child->style & WS_DISABLED) || !child->rect.contains(point)) continue;
    Point inChild{point.x - child->rect.left, point.y - child->rect.top};
    Window* hit = hitTestChildren(*child, inChild, screen);
    if (hit == child && answersTransparent(*child, screen)) continue;
    return hit;
  }
  return &window;
}

UINT messageFor(PointerAction action, PointerButton button) {
  static constexpr UINT kDown[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static constexpr UINT kUp[] = {WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  int index = static_cast<int>(button);
  if (action == PointerAction::Press) return kDown[index];
  if (action == PointerAction::Release) return kUp[index];
  return WM_MOUSEMOVE;
}

// A press turns into a double-click when the class asks for them and it
// follows a press of the same button on the same window closely enough.
UINT applyDoubleClick(Window& target, const PointerEvent& event, UINT message) {
  if (event.action != PointerAction::Press) return message;
  bool wants = (target.windowClass->style & kClassStyleDoubleClicks) != 0;
  bool close = lastPress.armed && lastPress.hwnd == target.handle && lastPress.button == event.button &&
               event.time - lastPress.time <= GetDoubleClickTime() &&
               std::abs(event.position.x - lastPress.position.x) <= kDoubleClickDistance &&
               std::abs(event.position.y - lastPress.position.y) <= kDoubleClickDistance;
  if (wants && close) {
    lastPress.armed = false;
    return message + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
  }
  lastPress = LastPress{target.handle, event.button, event.time, event.position, true};
  return message;
}

// The MK_* flags: what the display reported, and what the layer saw itself
// (injected events may carry none).
WPARAM mouseKeyFlags(const PointerEvent& event) {
  static constexpr struct {
    int virtualKey;
    UINT flag;
  } kFlags[] = {{VK_LBUTTON, MK_LBUTTON},
                {VK_RBUTTON, MK_RBUTTON},
                {VK_MBUTTON, MK_MBUTTON},
                {VK_SHIFT, MK_SHIFT},
                {VK_CONTROL, MK_CONTROL}};
  UINT flags = event.keyState;
  for (const auto& f : kFlags) {
    if (GetKeyState(f.virtualKey) & 0x8000) flags |= f.flag;
  }
  return flags;
}

void noteButtonState(const PointerEvent& event) {
  static constexpr UINT kButtonKeys[] = {0, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  UINT key = kButtonKeys[static_cast<int>(event.button)];
  if (key == 0) return;
  if (event.action == PointerAction::Press) noteKeyState(key, true);
  if (event.action == PointerAction::Release) noteKeyState(key, false);
}

// A press on a window disabled by its modal box brings the box forward.
void activateModalPopupOf(Window& top) {
  for (Window* other : topLevelWindows()) {
    if (other->owner == &top && (other->style & WS_VISIBLE) && !(other->style & WS_DISABLED)) {
      WindowRole role = roleOf(*other);
      if (role != WindowRole::Menu && role != WindowRole::Tooltip) activateWindow(other);
      return;
    }
  }
}

Point screenToClient(Window& window, Point screen) {
  POINT p{screen.x, screen.y};
  ScreenToClient(window.handle, &p);
  return Point{p.x, p.y};
}

}  // namespace

Point lastPointerPosition() { return lastPointer; }

void deliverPointerEvent(HWND topLevel, const PointerEvent& event) {
  Window* top = findLocalWindow(topLevel);
  if (top == nullptr || top->parent != nullptr) return;
  Point screen = surfaceToScreen(*top, event.position);
  lastPointer = screen;
  if (event.action == PointerAction::Leave) return;
  noteButtonState(event);
  Window* target = findLocalWindow(GetCapture());
  if (target == nullptr) {
    if (top->style & WS_DISABLED) {
      if (event.action == PointerAction::Press) activateModalPopupOf(*top);
      return;
    }
    if (event.position.y < top->menuBarHeight && event.position.y >= 0) {
      if (handleMenuBarPointer(*top, event)) return;
    }
    Point client{event.position.x, event.position.y - top->menuBarHeight};
    target = hitTestChildren(*top, client, screen);
    if (!isEnabledChain(*target)) return;
  }
  if (event.action == PointerAction::Press && activeWindow() != topLevelOf(*target)) {
    WindowRole role = roleOf(*topLevelOf(*target));
    if (role != WindowRole::Menu && role != WindowRole::Tooltip) activateWindow(topLevelOf(*target));
  }
  UINT message = applyDoubleClick(*target, event, messageFor(event.action, event.button));
  Point client = screenToClient(*target, screen);
  MSG msg{target->handle,       message,
          mouseKeyFlags(event), MAKELPARAM(static_cast<SHORT>(client.x), static_cast<SHORT>(client.y)),
          event.time,           POINT{screen.x, screen.y}};
  if (message == WM_MOUSEMOVE) {
    postMouseMove(msg);
  } else {
    postToQueue(msg);
  }
}

void deliverCloseRequest(HWND topLevel) {
  Window* top = findLocalWindow(topLevel);
  if (top == nullptr || (top->style & WS_DISABLED)) return;
  PostMessageA(topLevel, WM_CLOSE, 0, 0);
}

void deliverMoved(HWND topLevel, Point screenPosition) {
  Window* top = findLocalWindow(topLevel);
  if (top == nullptr || top->rect.topLeft() == screenPosition) return;
  top->rect = Rect::fromPointSize(screenPosition, top->rect.size());
  sendToWindow(*top, WM_MOVE, 0, MAKELPARAM(screenPosition.x, screenPosition.y));
}

void deliverExposed(HWND topLevel, Rect surfaceArea) {
  Window* top = findLocalWindow(topLevel);
  if (top == nullptr || !top->top) return;
  // The pixels are all still in the surface: showing them again is enough.
  top->top->damage.add(surfaceArea.intersected(top->top->surface.bounds()));
}

}  // namespace layer

using namespace layer;

BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  Point p;
  if (!display().pointerPosition(p)) p = lastPointerPosition();
  *point = POINT{p.x, p.y};
  return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
  lastPointer = Point{x, y};
  return TRUE;
}
