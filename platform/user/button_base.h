// The press logic every kind of button shares: a press inside captures the
// mouse, the pressed look follows the pointer in and out, and a release
// inside clicks; Space down shows the button pressed and Space up clicks;
// BM_CLICK clicks at once. What a click does (toggle, check the radio,
// notify) is the derived button's.
#pragma once

#include <windows.h>

#include <optional>

namespace layer {

// Whether a button is drawn pushed in.
enum class PushState { Up, Down };

class ButtonBase {
 public:
  virtual ~ButtonBase() = default;

  // Runs the shared logic for `message`; returns the message's result when
  // it was one of the press messages, nothing otherwise.
  std::optional<LRESULT> handlePressMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Drawn pushed in (BST_PUSHED): held by the mouse or by Space, or set with
  // BM_SETSTATE.
  bool isPushed() const { return pushed_ == PushState::Down; }
  void setPushed(HWND hwnd, PushState pushed);

 protected:
  // The click: enabled buttons only. The parent may destroy the button while
  // the click notifies it, so this is the last thing a handler does.
  virtual void onClick(HWND hwnd) = 0;

 private:
  void beginMousePress(HWND hwnd);
  void endMousePress(HWND hwnd, LPARAM lParam);
  // Forgets a press without clicking (focus or capture lost, disabled).
  void cancelPress(HWND hwnd);
  void click(HWND hwnd);

  PushState pushed_ = PushState::Up;
  bool mouseHeld_ = false;
  bool spaceHeld_ = false;
};

}  // namespace layer
