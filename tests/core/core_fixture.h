// Each case runs in a process of its own (ctest starts one per case), on the
// headless display and a private desktop directory, so cases never see
// each other's windows. A small recording window procedure is shared.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "private_desktop.h"
#include "test_input.h"

namespace core_test {

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Seen>& seen() {
  static std::vector<Seen> all;
  return all;
}

inline std::vector<UINT> messagesOf(HWND hwnd) {
  std::vector<UINT> out;
  for (const Seen& s : seen()) {
    if (s.hwnd == hwnd) out.push_back(s.message);
  }
  return out;
}

// Records what interests the tests and leaves the rest to DefWindowProcA.
inline LRESULT CALLBACK recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: break;
    default: seen().push_back({hwnd, message, wParam, lParam});
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

constexpr const char* kTestClass = "CoreTestWindow";

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makePrivateDesktop("core-desktop", desktopDir_);
    seen().clear();
    WNDCLASSA wc{};
    wc.style = 0x0008;  // CS_DBLCLKS
    wc.lpfnWndProc = recordingProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kTestClass;
    RegisterClassA(&wc);
  }

  void TearDown() override {
    destroyWindowsLeftBehind();
    removePrivateDesktop(desktopDir_);
  }

  // ctest runs every case in a process of its own, but a person may run the
  // binary whole: then a window one case leaves would be found by the next.
  // DestroyWindow refuses another process's windows, so only ours go.
  static void destroyWindowsLeftBehind() {
    std::vector<HWND> left;
    EnumWindows(
        [](HWND hwnd, LPARAM list) {
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&left));
    for (HWND hwnd : left) DestroyWindow(hwnd);
  }

  HWND makeTopLevel(int width = 200, int height = 150, bool visible = true) {
    return CreateWindowExA(0, kTestClass, "Top", WS_POPUP | (visible ? WS_VISIBLE : 0), 100, 100, width, height,
                           nullptr, nullptr, nullptr, nullptr);
  }

  HWND makeChild(HWND parent, int id, int x, int y, int width, int height, DWORD style = WS_VISIBLE) {
    return CreateWindowExA(0, kTestClass, "", WS_CHILD | style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
  }

  // Dispatches everything that is waiting, without blocking.
  static void drain() { test_input::pump(); }

  std::string desktopDir_;
};

}  // namespace core_test
