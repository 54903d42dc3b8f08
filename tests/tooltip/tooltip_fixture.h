// The tooltip on the headless display, each case in its own process with a
// private desktop. An owner window with two child tools answers
// TTN_NEEDTEXTA with whatever the case sets, and records every request.
// Mouse messages reach the tooltip as a program's hook would relay them.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "private_desktop.h"
#include "test_input.h"
#include "user/window.h"

namespace tooltip_test {

struct Request {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
  WPARAM wParam;
  bool pointedAtOwnBuffer;
  bool bufferEmpty;
  UINT flags;
};

struct Answer {
  std::string text;
  LPARAM maxWidth = 0;  // sent with TTM_SETMAXTIPWIDTH when not 0
};

inline std::vector<Request>& requests() {
  static std::vector<Request> all;
  return all;
}

inline Answer& answer() {
  static Answer current;
  return current;
}

inline LRESULT CALLBACK ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
    requests().push_back({info->hdr.hwndFrom, info->hdr.idFrom, info->hdr.code, wParam, info->lpszText == info->szText,
                          info->szText[0] == '\0', info->uFlags});
    // Module state, as a program keeps it: the tooltip reads it afterwards.
    static char text[256];
    lstrcpynA(text, answer().text.c_str(), sizeof text);
    if (answer().maxWidth != 0) SendMessageA(info->hdr.hwndFrom, TTM_SETMAXTIPWIDTH, 0, answer().maxWidth);
    info->lpszText = text;
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

constexpr const char* kOwnerClass = "TooltipTestOwner";
constexpr int kFastDelay = 40;  // initial; reshow 8, auto-pop 400
constexpr auto kLimit = std::chrono::milliseconds(2000);

class TooltipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makePrivateDesktop("tooltip-desktop", desktopDir_);
    requests().clear();
    answer() = Answer{"Tip A", 0};
    WNDCLASSA wc{};
    wc.lpfnWndProc = ownerProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kOwnerClass;
    RegisterClassA(&wc);
    owner_ = CreateWindowExA(0, kOwnerClass, "Owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
    toolA_ = makeChild(10, 10);
    toolB_ = makeChild(100, 10);
    initCommonControls();
  }

  void TearDown() override {
    if (IsWindow(owner_)) DestroyWindow(owner_);
    removePrivateDesktop(desktopDir_);
  }

  static void initCommonControls() {
    HMODULE module = LoadLibraryA("comctl32.dll");
    ASSERT_NE(module, nullptr);
    FARPROC entry = GetProcAddress(module, "InitCommonControls");
    ASSERT_NE(entry, nullptr);
    reinterpret_cast<void(WINAPI*)(void)>(reinterpret_cast<void (*)(void)>(entry))();
  }

  HWND makeChild(int x, int y) {
    return CreateWindowExA(0, kOwnerClass, "", WS_CHILD | WS_VISIBLE, x, y, 60, 30, owner_, nullptr, nullptr, nullptr);
  }

  HWND makeTooltip(DWORD style = TTS_ALWAYSTIP, int delay = kFastDelay) {
    HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, owner_, nullptr, nullptr, nullptr);
    EXPECT_NE(tip, nullptr);
    if (delay > 0) SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(delay, 0));
    return tip;
  }

  LRESULT addTool(HWND tip, HWND tool, UINT size = TTTOOLINFOA_V2_SIZE) {
    TOOLINFOA info{};
    info.cbSize = size;
    info.uFlags = TTF_IDISHWND;
    info.hwnd = owner_;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = LPSTR_TEXTCALLBACKA;
    return SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  }

  static void relay(HWND tip, HWND target, UINT message, int x = 5, int y = 5) {
    MSG msg{};
    msg.hwnd = target;
    msg.message = message;
    msg.lParam = MAKELPARAM(x, y);
    SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  }

  // Runs the queue (timers included) until `done` or the limit.
  static bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kLimit) {
    return test_input::pumpUntil(done, limit);
  }
  static void pumpFor(std::chrono::milliseconds span) { test_input::pumpFor(span); }

  static std::string textOf(HWND tip) {
    char text[256] = {};
    SendMessageA(tip, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
  }

  std::string desktopDir_;
  HWND owner_ = nullptr;
  HWND toolA_ = nullptr;
  HWND toolB_ = nullptr;
};

}  // namespace tooltip_test
