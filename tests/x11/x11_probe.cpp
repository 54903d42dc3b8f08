// The program the X11 tests drive: a plain Win32 window with a push button
// and an edit, written against <windows.h> only. It reports on standard
// output, one line each, what reached it: "command 100" when the button is
// clicked, "text <hex bytes>" when the edit's text changes, "close" when
// WM_CLOSE arrives, "moved X Y" for WM_MOVE, and at start the menu height and dialog base unit
// height the layer chose for the display's DPI. With "--owned" it also shows a box owned by the main
// window (a transient dialog) and a tooltip-class popup. With "--focus" it also reports "edit focus" and
// "edit blur" when the edit gains or loses the keyboard focus. With "--frame-boxes" the main window has the
// minimize and maximize boxes.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kButtonId = 100;
constexpr int kEditId = 200;
constexpr int kMainX = 100, kMainY = 100, kMainWidth = 320, kMainHeight = 160;
constexpr int kBoxWidth = 200, kBoxHeight = 100;
constexpr int kTipWidth = 120, kTipHeight = 24;
constexpr int kTextBuffer = 512;

HWND editWindow = nullptr;
bool reportFocus = false;

void report(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void reportText(HWND edit) {
  char text[kTextBuffer] = {};
  int length = GetWindowTextA(edit, text, kTextBuffer);
  std::string line = "text ";
  char hex[4];
  for (int i = 0; i < length; ++i) {
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(text[i]));
    line += hex;
  }
  report(line);
}

void createControls(HWND window, HINSTANCE instance) {
  CreateWindowExA(0, "Button", "Press", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 10, 100, 30, window,
                  reinterpret_cast<HMENU>(kButtonId), instance, nullptr);
  editWindow = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 60,
                               280, 24, window, reinterpret_cast<HMENU>(kEditId), instance, nullptr);
}

LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: createControls(window, reinterpret_cast<CREATESTRUCTA*>(lParam)->hInstance); return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) report("command 100");
      if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE) reportText(editWindow);
      if (reportFocus && LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_SETFOCUS) report("edit focus");
      if (reportFocus && LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_KILLFOCUS) report("edit blur");
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && editWindow) SetFocus(editWindow);
      return 0;
    case WM_MOVE:
      report("moved " + std::to_string(static_cast<short>(LOWORD(lParam))) + " " +
             std::to_string(static_cast<short>(HIWORD(lParam))));
      return 0;
    case WM_CLOSE:
      report("close");
      DestroyWindow(window);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void showOwnedWindows(HWND owner, HINSTANCE instance) {
  HWND box = CreateWindowExA(0, "#32770", "Probe Box", WS_POPUP | WS_CAPTION | WS_SYSMENU, kMainX + 40, kMainY + 40,
                             kBoxWidth, kBoxHeight, owner, nullptr, instance, nullptr);
  // The tooltip class may not be registered in this build: a class of that
  // name is enough for the layer to treat the window as a tooltip.
  WNDCLASSA tipClass{};
  tipClass.lpfnWndProc = DefWindowProcA;
  tipClass.hInstance = instance;
  tipClass.lpszClassName = TOOLTIPS_CLASSA;
  RegisterClassA(&tipClass);
  HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, "Probe Tip", WS_POPUP, kMainX, kMainY + kMainHeight + 20,
                             kTipWidth, kTipHeight, owner, nullptr, instance, nullptr);
  ShowWindow(box, SW_SHOW);
  ShowWindow(tip, SW_SHOWNOACTIVATE);
}

}  // namespace

int main(int argc, char** argv) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  reportFocus = argc > 1 && std::strcmp(argv[1], "--focus") == 0;
  const DWORD frameBoxes = argc > 1 && std::strcmp(argv[1], "--frame-boxes") == 0 ? WS_MINIMIZEBOX | WS_MAXIMIZEBOX : 0;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = probeProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = "X11Probe";
  if (!RegisterClassA(&windowClass)) return 1;
  HWND window = CreateWindowExA(0, "X11Probe", "X11 Probe \xE8", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | frameBoxes,
                                kMainX, kMainY, kMainWidth, kMainHeight, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, SW_SHOW);
  if (argc > 1 && std::strcmp(argv[1], "--owned") == 0) showOwnedWindows(window, instance);
  // What the layer scaled for the display's DPI, for the DPI tests.
  report("metrics " + std::to_string(GetSystemMetrics(SM_CYMENU)) + " " + std::to_string(HIWORD(GetDialogBaseUnits())));
  report("ready");
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
