// A third window for the link tests: a small program, written against
// <windows.h> only, that speaks the two link messages to one of the real
// programs the way either of them would, and writes down what it is sent.
//
// The layer gives programs no command line, so its start-up settings come
// from the environment: LINK_PEER_CAPTION names its window (default "Link
// peer"), LINK_PEER_TARGET the caption of the dialog it talks to (default
// the calculator's). Once running, it is driven like any program, by the
// automation client:
//   edit 100  the target's caption (may be changed at any time);
//   edit 101  the argument: a LinkCode or a value, decimal or 0x-hex;
//   edit 102  the log, read-only: one "R<code>/<sender>" for each
//             "wm_request" and one "V<value>/<sender>" for each "wm_operator"
//             that arrived, in hexadecimal, each followed by a blank;
//   command 201 sends "wm_request" with the argument as the LinkCode,
//   command 202 sends "wm_operator" with the argument as the value,
// both with the peer's own window as WPARAM, as the programs do.
#include <windows.h>

#include <stdlib.h>

namespace {

constexpr int kTargetEditId = 100;
constexpr int kArgumentEditId = 101;
constexpr int kLogEditId = 102;
constexpr int kSendControlCommand = 201;
constexpr int kSendValueCommand = 202;

constexpr char kClassName[] = "LinkPeer";
constexpr char kDialogClass[] = "#32770";
constexpr char kDefaultCaption[] = "Link peer";
constexpr char kDefaultTarget[] = "Tarvok 2.1";

// Room for a caption, an argument, and a log of a few dozen entries.
constexpr int kTextSize = 1024;
constexpr int kEntrySize = 32;
constexpr int kEditHeight = 20;
constexpr int kEditWidth = 300;
constexpr int kMargin = 8;

UINT requestMessage = 0;
UINT operatorMessage = 0;

const char* settingOr(const char* name, const char* fallback) {
  const char* value = getenv(name);
  return value != nullptr ? value : fallback;
}

DWORD readArgument(HWND window) {
  char text[kTextSize] = {};
  GetDlgItemTextA(window, kArgumentEditId, text, kTextSize);
  return static_cast<DWORD>(strtoul(text, nullptr, 0));
}

// The window the peer talks to, looked up afresh each time, as the
// calculator's discovery does; null when it is not there.
HWND findTarget(HWND window) {
  char caption[kTextSize] = {};
  GetDlgItemTextA(window, kTargetEditId, caption, kTextSize);
  return FindWindowA(kDialogClass, caption);
}

void appendToLog(HWND window, char kind, DWORD number, WPARAM sender) {
  char log[kTextSize] = {};
  GetDlgItemTextA(window, kLogEditId, log, kTextSize);
  char entry[kEntrySize];
  wsprintfA(entry, "%c%X/%X ", kind, number, static_cast<DWORD>(sender));
  if (lstrlenA(log) + lstrlenA(entry) < kTextSize) lstrcatA(log, entry);
  SetDlgItemTextA(window, kLogEditId, log);
}

void sendToTarget(HWND window, UINT message) {
  const DWORD argument = readArgument(window);
  // A missing target makes the send reach nobody, as it would for the programs.
  SendMessageA(findTarget(window), message, reinterpret_cast<WPARAM>(window), static_cast<LPARAM>(argument));
}

LRESULT CALLBACK peerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (requestMessage != 0 && message == requestMessage) {
    appendToLog(window, 'R', static_cast<DWORD>(lParam), wParam);
    return 0;
  }
  if (operatorMessage != 0 && message == operatorMessage) {
    appendToLog(window, 'V', static_cast<DWORD>(lParam), wParam);
    return 0;
  }
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kSendControlCommand) sendToTarget(window, requestMessage);
      if (LOWORD(wParam) == kSendValueCommand) sendToTarget(window, operatorMessage);
      return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void addEdit(HWND parent, HINSTANCE instance, int id, const char* text, DWORD extraStyle) {
  const int top = kMargin + (id - kTargetEditId) * (kEditHeight + kMargin);
  CreateWindowExA(0, "Edit", text, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | extraStyle, kMargin, top,
                  kEditWidth, kEditHeight, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                  nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  requestMessage = RegisterWindowMessageA("wm_request");
  operatorMessage = RegisterWindowMessageA("wm_operator");

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = peerProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  if (RegisterClassA(&windowClass) == 0) return 1;

  const int height = 3 * (kEditHeight + kMargin) + kMargin + GetSystemMetrics(SM_CYCAPTION);
  HWND window = CreateWindowExA(0, kClassName, settingOr("LINK_PEER_CAPTION", kDefaultCaption),
                                WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, kEditWidth + 2 * kMargin, height, nullptr,
                                nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  addEdit(window, instance, kTargetEditId, settingOr("LINK_PEER_TARGET", kDefaultTarget), 0);
  addEdit(window, instance, kArgumentEditId, "0", 0);
  addEdit(window, instance, kLogEditId, "", ES_READONLY);
  ShowWindow(window, SW_SHOW);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
