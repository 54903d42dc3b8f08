// The press, capture and Space logic shared by push buttons, check boxes and
// radio buttons.

#include "user/button_base.h"

#include "user/control_base.h"
#include "user/access_hub.h"

namespace layer {

namespace {

// Bit 30 of a WM_KEYDOWN's lParam: the key was already down (auto-repeat).
constexpr LPARAM kKeyWasDown = 1 << 30;

bool isInsideClient(HWND hwnd, LPARAM lParam) {
  RECT client;
  if (!GetClientRect(hwnd, &client)) return false;
  const Point p = pointOf(lParam);
  return p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
}

}  // namespace

void ButtonBase::setPushed(HWND hwnd, PushState pushed) {
  if (pushed_ == pushed) return;
  pushed_ = pushed;
  repaint(hwnd);
  reportAccess(access::Change::PressedChanged, hwnd, pushed == PushState::Down ? 1 : 0);
}

void ButtonBase::beginMousePress(HWND hwnd) {
  // A button takes the focus when it is pressed, as the classic one does.
  if (!hasFocus(hwnd)) SetFocus(hwnd);
  mouseHeld_ = true;
  spaceHeld_ = false;
  SetCapture(hwnd);
  setPushed(hwnd, PushState::Down);
}

void ButtonBase::endMousePress(HWND hwnd, LPARAM lParam) {
  const bool inside = isInsideClient(hwnd, lParam);
  mouseHeld_ = false;
  if (GetCapture() == hwnd) ReleaseCapture();
  setPushed(hwnd, PushState::Up);
  if (inside) click(hwnd);
}

void ButtonBase::cancelPress(HWND hwnd) {
  const bool hadMouse = mouseHeld_;
  mouseHeld_ = false;
  spaceHeld_ = false;
  if (hadMouse && GetCapture() == hwnd) ReleaseCapture();
  setPushed(hwnd, PushState::Up);
}

void ButtonBase::click(HWND hwnd) {
  if (!IsWindowEnabled(hwnd)) return;
  onClick(hwnd);
}

std::optional<LRESULT> ButtonBase::handlePressMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: beginMousePress(hwnd); return 0;
    case WM_MOUSEMOVE:
      if (mouseHeld_) setPushed(hwnd, isInsideClient(hwnd, lParam) ? PushState::Down : PushState::Up);
      return 0;
    case WM_LBUTTONUP:
      if (mouseHeld_) endMousePress(hwnd, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      // Someone else took the mouse: the press ends without a click.
      if (mouseHeld_ && reinterpret_cast<HWND>(lParam) != hwnd) cancelPress(hwnd);
      return 0;
    case WM_KEYDOWN:
      if (wParam != VK_SPACE) return std::nullopt;
      if (!mouseHeld_ && !(lParam & kKeyWasDown)) {
        spaceHeld_ = true;
        setPushed(hwnd, PushState::Down);
      }
      return 0;
    case WM_KEYUP:
      if (wParam != VK_SPACE) return std::nullopt;
      if (spaceHeld_) {
        spaceHeld_ = false;
        setPushed(hwnd, PushState::Up);
        click(hwnd);
      }
      return 0;
    case WM_KILLFOCUS:
      if (mouseHeld_ || spaceHeld_) cancelPress(hwnd);
      repaint(hwnd);
      return 0;
    case WM_SETFOCUS: repaint(hwnd); return 0;
    case WM_ENABLE:
      if (!wParam) cancelPress(hwnd);
      repaint(hwnd);
      return 0;
    case BM_CLICK:
      // Carries no pointer, so it works the same from another process.
      click(hwnd);
      return 0;
    case BM_SETSTATE: setPushed(hwnd, wParam ? PushState::Down : PushState::Up); return 0;
    default: return std::nullopt;
  }
}

}  // namespace layer
