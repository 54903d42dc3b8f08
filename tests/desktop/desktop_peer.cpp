// A small program for the cross-process tests, written against <windows.h>
// only, as the real programs are. Its caption comes from DESK_PEER_CAPTION,
// since the layer gives programs no command line. It shows
// one window of its own class (with an edit 100, a check box 101 and a push
// button 102 that shows a message box), and a second, empty top-level window
// of the dialog class "#32770" captioned "<caption> dialog". With
// DESK_PEER_LABELS=N that second window holds N hidden labels, ids 1 to N, each
// with a group box of its own inside (id 10000 + n), for listings too long
// for one answer.
//
// It answers the registered message "desk_test" (peer_commands.h).
#include <windows.h>
#include <commctrl.h>

#include <signal.h>
#include <stdlib.h>

#include "peer_commands.h"

namespace {

using namespace desktop_test;

constexpr int kExitCommand = 40003;

UINT deskTest = 0;
LPARAM remembered = 0;
HWND edit = nullptr;

// See kFillQueue.
LRESULT fillQueueAndCall(HWND self, LPARAM value) {
  const auto packed = static_cast<unsigned long long>(value);
  HWND partner = reinterpret_cast<HWND>(static_cast<UINT_PTR>(packed & 0xFFFFFFFFu));
  const unsigned freePlaces = static_cast<unsigned>(packed >> 32);
  while (PostMessageA(self, WM_NULL, 0, 0)) {}
  if (GetLastError() != ERROR_NOT_ENOUGH_QUOTA) return -1;
  MSG taken;
  for (unsigned i = 0; i < freePlaces; ++i) {
    if (!PeekMessageA(&taken, self, 0, 0, PM_REMOVE)) return -1;
  }
  return SendMessageA(partner, deskTest, kEcho, 0);
}

HWND createEdit(HWND parent) {
  return CreateWindowExA(0, "Edit", "start", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 8, 8, 120, 20, parent,
                         reinterpret_cast<HMENU>(kPeerEditId), nullptr, nullptr);
}

HWND createCheckBox(HWND parent) {
  return CreateWindowExA(0, "Button", "Tick", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 8, 36, 80, 20, parent,
                         reinterpret_cast<HMENU>(kPeerCheckId), nullptr, nullptr);
}

// See kRebuildControls.
LRESULT rebuildControls(HWND self) {
  DestroyWindow(edit);
  DestroyWindow(GetDlgItem(self, kPeerCheckId));
  edit = createEdit(self);
  return edit != nullptr && createCheckBox(self) != nullptr;
}

LRESULT answerDeskTest(HWND self, WPARAM command, LPARAM value) {
  switch (command) {
    case kEcho: return value + 1;
    case kCallBack: return SendMessageA(reinterpret_cast<HWND>(value), deskTest, kEcho, 41) + 100;
    case kAtom: return RegisterWindowMessageA("wm_request");
    case kDie: raise(SIGKILL); return 0;
    case kRemember: remembered = value; return 0;
    case kRecall: return remembered;
    case kQuit: PostQuitMessage(0); return 0;
    case kInSend: return InSendMessage();
    case kBusy: Sleep(static_cast<DWORD>(value)); return 0;
    case kFillQueue: return fillQueueAndCall(self, value);
    case kRebuildControls: return rebuildControls(self);
    case kMakeWindow:
      return reinterpret_cast<LRESULT>(CreateWindowExA(0, "#32770", "peer window", WS_POPUP | WS_CAPTION, 0, 0, 80, 40,
                                                       nullptr, nullptr, nullptr, nullptr));
    case kShowWindow: return ShowWindow(reinterpret_cast<HWND>(value), SW_SHOW);
    case kHideWindow: return ShowWindow(reinterpret_cast<HWND>(value), SW_HIDE);
    case kActivateWindow: return SetActiveWindow(reinterpret_cast<HWND>(value)) != nullptr;
    case kDestroyWindow: return DestroyWindow(reinterpret_cast<HWND>(value));
    case kMakeTooltip:
      InitCommonControls();
      return reinterpret_cast<LRESULT>(CreateWindowExA(0, TOOLTIPS_CLASSA, "peer window", TTS_ALWAYSTIP, 0, 0, 0, 0,
                                                       self, nullptr, nullptr, nullptr));
  }
  return -1;
}

LRESULT CALLBACK peerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == deskTest && deskTest != 0) return answerDeskTest(hwnd, wParam, lParam);
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kPeerBoxButtonId && HIWORD(wParam) == BN_CLICKED) {
        MessageBoxA(hwnd, "First line\nsecond line \xE8", "Peer box", MB_OK);
        SetWindowTextA(edit, "after box");
      } else if (LOWORD(wParam) == kExitCommand) {
        PostQuitMessage(0);
      }
      return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_DESTROY: PostQuitMessage(kPeerClosedStatus); return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const char* caption = getenv("DESK_PEER_CAPTION");
  if (caption == nullptr) caption = "Desk peer";
  deskTest = RegisterWindowMessageA("desk_test");
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = peerProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = "DeskPeer";
  if (RegisterClassA(&windowClass) == 0) return 1;

  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  HWND main = CreateWindowExA(0, "DeskPeer", caption, style, 10, 10, 240, 120, nullptr, nullptr, instance, nullptr);
  if (main == nullptr) return 1;
  edit = createEdit(main);
  createCheckBox(main);
  CreateWindowExA(0, "Button", "Box", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 100, 36, 80, 24, main,
                  reinterpret_cast<HMENU>(kPeerBoxButtonId), instance, nullptr);

  char dialogCaption[1024];  // what wsprintfA may write at most
  wsprintfA(dialogCaption, "%s dialog", caption);
  HWND dialog =
      CreateWindowExA(0, "#32770", dialogCaption, style, 260, 10, 120, 60, nullptr, nullptr, instance, nullptr);
  const char* labels = getenv("DESK_PEER_LABELS");
  for (int n = 1; labels != nullptr && n <= atoi(labels); ++n) {
    char text[16];
    wsprintfA(text, "label %d", n);
    HWND label = CreateWindowExA(0, "Static", text, WS_CHILD, 0, 0, 10, 10, dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(n)), instance, nullptr);
    CreateWindowExA(0, "Button", "", WS_CHILD | BS_GROUPBOX, 0, 0, 5, 5, label,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(10000 + n)), instance, nullptr);
  }
  ShowWindow(dialog, SW_SHOW);
  ShowWindow(main, SW_SHOW);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
