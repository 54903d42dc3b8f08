// A top-level window on the headless display to put controls in, a record
// of what the controls tell their parent, and input delivered the way a
// display delivers it (so hit testing, capture and focus take part).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "private_desktop.h"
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
    removePrivateDesktop(desktopDir_);
  }

  HWND add(const char* className, const char* text, DWORD style, int id, Rect r) {
    HWND hwnd = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.width(), r.height(),
                                parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr) << className << " " << text;
    return hwnd;
  }

  // Runs every queued message, timers included, as a message loop would.
  static void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  // A point in a control's client area, on its top-level window's surface.
  static Point onSurface(HWND control, Point p) {
    const Point origin = clientOriginOnSurface(*findLocalWindow(control));
    return {origin.x + p.x, origin.y + p.y};
  }

  void pointer(PointerAction action, HWND control, Point p, UINT keys = 0) {
    static DWORD clock = 1000;
    // Far enough apart that two presses never make a double-click by accident.
    clock += action == PointerAction::Press ? 1000 : 10;
    PointerEvent event;
    event.action = action;
    event.button = action == PointerAction::Move ? PointerButton::None : PointerButton::Left;
    event.position = onSurface(control, p);
    event.keyState = keys;
    event.time = clock;
    deliverPointerEvent(parent_, event);
    pump();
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
    PointerEvent event;
    event.button = PointerButton::Left;
    event.position = onSurface(control, p);
    const DWORD start = 900000;
    const PointerAction actions[] = {PointerAction::Press, PointerAction::Release, PointerAction::Press,
                                     PointerAction::Release};
    for (int i = 0; i < 4; ++i) {
      event.action = actions[i];
      event.time = start + 20 * i;
      deliverPointerEvent(parent_, event);
      pump();
    }
  }

  void key(UINT virtualKey, bool down, std::string text = {}) {
    KeyEvent event;
    event.virtualKey = virtualKey;
    event.down = down;
    event.text = std::move(text);
    deliverKeyEvent(parent_, event);
    pump();
  }
  void tap(UINT virtualKey, std::string text = {}) {
    key(virtualKey, true, text);
    key(virtualKey, false);
  }
  // A key pressed while a modifier (VK_CONTROL, VK_SHIFT) is held.
  void chord(UINT modifier, UINT virtualKey) {
    key(modifier, true);
    tap(virtualKey);
    key(modifier, false);
  }
  void type(const std::string& text) {
    for (char c : text) {
      const unsigned char byte = static_cast<unsigned char>(c);
      const UINT vk = (byte >= 'a' && byte <= 'z') ? byte - 'a' + 'A' : byte;
      tap(vk, std::string(1, c));
    }
  }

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
