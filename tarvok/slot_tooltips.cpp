#include "slot_tooltips.h"

#include <windows.h>
#include <commctrl.h>

#include "calculator_dialog.h"
#include "dialog_shell.h"
#include "memory_slots.h"
#include "resource.h"

HMODULE commonControlsModule = NULL;
HWND tooltipWindow = NULL;
HHOOK relayHook = NULL;
char tipText[kTipTextSize] = {};

namespace {

constexpr char kCommonControlsLibrary[] = "comctl32.dll";
constexpr char kInitEntry[] = "InitCommonControls";
constexpr int kClassNameSize = 64;
constexpr char kStaticClass[] = "STATIC";
// A maximum width makes the tip a multi-line one that keeps its line breaks.
constexpr LPARAM kTipMaxWidth = 300;

constexpr LPCSTR kTipLabels[kRegisterCount] = {
    "Eax=", "Ebx=", "Ecx=", "Edx=", "Edi=", "Esi=", "Aux1=", "Aux2=", "Recived="};
constexpr char kLineBreak[] = "\r\n";

typedef void(WINAPI* InitCommonControlsProcedure)(void);

// The common controls are initialised when the library and its entry are
// there; without them the set-up goes on and the tooltip creation decides.
void initCommonControls() {
  commonControlsModule = LoadLibraryA(kCommonControlsLibrary);
  if (commonControlsModule == NULL) return;
  FARPROC entry = GetProcAddress(commonControlsModule, kInitEntry);
  if (entry == NULL) return;
  reinterpret_cast<InitCommonControlsProcedure>(reinterpret_cast<void (*)(void)>(entry))();
}

bool isRelayedMouseMessage(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return true;
  }
  return false;
}

// The slot each R button recalls, or 0 for any other control.
int slotOfRecallButton(int controlId) {
  switch (controlId) {
    case IDC_R1: return 1;
    case IDC_R2: return 2;
    case IDC_R3: return 3;
    case IDC_R4: return 4;
  }
  return 0;
}

}  // namespace

BOOL initSlotTooltips() {
  initCommonControls();
  // TTS_ALWAYSTIP shows tips also while the calculator is not active; the
  // dialog owns the tooltip, so it goes with the dialog.
  tooltipWindow = CreateWindowExA(0, TOOLTIPS_CLASSA, NULL, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, tooltipOwnerHandle, NULL, instanceHandle, NULL);
  if (tooltipWindow == NULL) return FALSE;
  if (!EnumChildWindows(tooltipOwnerHandle, addToolForControl, 0)) return FALSE;
  relayHook = SetWindowsHookExA(WH_GETMESSAGE, tooltipRelayHook, NULL, GetCurrentThreadId());
  return relayHook != NULL;
}

BOOL CALLBACK addToolForControl(HWND control, LPARAM) {
  char className[kClassNameSize] = {};
  GetClassNameA(control, className, kClassNameSize);
  // Labels and flag indicators are never tools.
  if (lstrcmpiA(className, kStaticClass) == 0) return TRUE;

  // The tool is the control's own window and its text is asked for each
  // time the tip is about to show.
  TOOLINFOA tool = {};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = tooltipOwnerHandle;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.hinst = NULL;
  tool.lpszText = LPSTR_TEXTCALLBACKA;
  SendMessageA(tooltipWindow, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  return TRUE;
}

LRESULT CALLBACK tooltipRelayHook(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* retrieved = reinterpret_cast<const MSG*>(lParam);
  if (code >= 0 && IsChild(tooltipOwnerHandle, retrieved->hwnd) && isRelayedMouseMessage(retrieved->message) &&
      tooltipWindow != NULL) {
    MSG relay = {};
    relay.hwnd = retrieved->hwnd;
    relay.message = retrieved->message;
    relay.wParam = retrieved->wParam;
    relay.lParam = retrieved->lParam;
    SendMessageA(tooltipWindow, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
  }
  return CallNextHookEx(relayHook, code, wParam, lParam);
}

void onTooltipNeedText(LPARAM notification) {
  NMTTDISPINFOA* request = reinterpret_cast<NMTTDISPINFOA*>(notification);
  // A notification always carries its header; a bare WM_NOTIFY is ignored.
  if (request == NULL || request->hdr.code != TTN_NEEDTEXTA) return;
  // The tooltip reads the text after this handler has returned, so it lives
  // in module state. Any control but an R button gets the empty text, which
  // shows no tip.
  tipText[0] = '\0';
  const int slot = slotOfRecallButton(GetDlgCtrlID(reinterpret_cast<HWND>(request->hdr.idFrom)));
  if (slot != 0) {
    buildSlotTip(tipText, slot);
    SendMessageA(request->hdr.hwndFrom, TTM_SETMAXTIPWIDTH, 0, kTipMaxWidth);
  }
  request->lpszText = tipText;
}

void buildSlotTip(LPSTR buffer, int slot) {
  for (int reg = Eax; reg <= Aux2; ++reg) {
    lstrcatA(buffer, kTipLabels[reg]);
    lstrcatA(buffer, slotText(slot, RegisterId(reg)));
    lstrcatA(buffer, kLineBreak);
  }
  // The last line has no line break after it.
  lstrcatA(buffer, kTipLabels[Recived]);
  lstrcatA(buffer, slotText(slot, Recived));
}
