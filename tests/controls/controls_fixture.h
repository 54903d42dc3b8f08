// A top-level window on the headless display to put controls in, a record
// of what the controls tell their parent, and input delivered the way a
// display delivers it (so hit testing, capture and focus take part), each
// event handled before the next comes (test_input.h).
#pragma once

#include <windows.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "private_desktop.h"
#include "test_input.h"
#include "user/window.h"

namespace layer::testing {

struct Notification {
  WORD id;
  WORD code;
  HWND from;
  friend bool operator==(const Notification&, const Notification&) = default;
};

// Everything the parent window was told, in order.
struct ParentLog {
  std::vector<Notification> commands;
  std::vector<Point> buttonDowns;  // WM_LBUTTONDOWN that reached the parent itself
};

inline ParentLog& parentLog() {
  static ParentLog log;
  return log;
}

inline LRESULT CALLBACK parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      parentLog().commands.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
      return 0;
    case WM_LBUTTONDOWN: parentLog().buttonDowns.push_back({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

class ControlsTest : public ::testing::Test {
 protected:
  static constexpr int kParentWidth = 480;
  static constexpr int kParentHeight = 360;

  void SetUp() override {
    makePrivateDesktop("controls-desktop", desktopDir_);
    test_input::setPacing(test_input::Pacing::OneByOne);
    parentLog() = {};
    registerParentClass();
    parent_ = CreateWindowExA(0, "ControlsTestParent", "Controls", WS_POPUP | WS_VISIBLE, 10, 10, kParentWidth,
                              kParentHeight, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
    pump();
  }

  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
    pump();
    test_input::setPacing(test_input::Pacing::AsItComes);
    removePrivateDesktop(desktopDir_);
  }

  HWND add(const char* className, const char* text, DWORD style, int id, Rect r) {
    HWND hwnd = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.width(), r.height(),
                                parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr) << className << " " << text;
    return hwnd;
  }

  // Runs every queued message, timers included, as a message loop would.
  static void pump() { test_input::pump(); }

  // A point in a control's client area, on its top-level window's surface.
  static Point onSurface(HWND control, Point p) { return test_input::onSurface(control, p); }

  // Input at a point of a control's client area. The suite keeps its own
  // clock, so that two presses never make a double-click by accident.
  void pointer(PointerAction action, HWND control, Point p, UINT keys = 0) {
    static DWORD clock = 1000;
    clock += action == PointerAction::Press ? 1000 : 10;
    test_input::pointer(parent_, action, test_input::onSurface(control, p), keys, clock);
  }
  void press(HWND control, Point p, UINT keys = 0) { pointer(PointerAction::Press, control, p, keys); }
  void release(HWND control, Point p, UINT keys = 0) { pointer(PointerAction::Release, control, p, keys); }
  void move(HWND control, Point p) { pointer(PointerAction::Move, control, p, MK_LBUTTON); }
  void clickAt(HWND control, Point p, UINT keys = 0) {
    press(control, p, keys);
    release(control, p, keys);
  }
  // Two presses at one place within the double-click time.
  void doubleClickAt(HWND control, Point p) {
    const DWORD start = 900000;
    const PointerAction actions[] = {PointerAction::Press, PointerAction::Release, PointerAction::Press,
                                     PointerAction::Release};
    for (int i = 0; i < 4; ++i) {
      test_input::pointer(parent_, actions[i], test_input::onSurface(control, p), 0, start + 20 * i);
    }
  }

  // Keys to the parent's focus (test_input.h).
  void key(UINT virtualKey, bool down, const std::string& text = {}) {
    test_input::key(parent_, virtualKey, down, text);
  }
  void tap(UINT virtualKey, const std::string& text = {}) { test_input::tap(parent_, virtualKey, text); }
  void chord(UINT modifier, UINT virtualKey) { test_input::chord(parent_, modifier, virtualKey); }
  void type(const std::string& text) { test_input::type(parent_, text); }

  static std::vector<Notification> commandsFrom(HWND control) {
    std::vector<Notification> out;
    for (const Notification& n : parentLog().commands)
      if (n.from == control) out.push_back(n);
    return out;
  }
  static std::vector<WORD> codesFrom(HWND control) {
    std::vector<WORD> out;
    for (const Notification& n : commandsFrom(control)) out.push_back(n.code);
    return out;
  }

  HWND parent_ = nullptr;

 private:
  static void registerParentClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = parentProc;
    wc.lpszClassName = "ControlsTestParent";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    registered = RegisterClassA(&wc) != 0;
  }

  std::string desktopDir_;
};

}  // namespace layer::testing
