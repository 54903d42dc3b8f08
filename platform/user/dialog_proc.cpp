// DefDlgProcA, the window procedure of every dialog. The program's dialog
// procedure sees each message first, registered messages included; when it
// answers FALSE the dialog's default handling runs. For most messages the
// dialog procedure's TRUE only means "handled" and the message's own result
// is what it left in DWLP_MSGRESULT; for a few documented ones the value it
// returned is the result itself.
#include "gdi/canvas.h"
#include "gdi/color.h"
#include "gdi/dc.h"
#include "user/dialog.h"
#include "user/window.h"
#include "user/window_manager.h"

namespace layer {
namespace {

constexpr UINT kMessageVKeyToItem = 0x002E;     // WM_VKEYTOITEM
constexpr UINT kMessageCharToItem = 0x002F;     // WM_CHARTOITEM
constexpr UINT kMessageQueryDragIcon = 0x0037;  // WM_QUERYDRAGICON
constexpr UINT kMessageCompareItem = 0x0039;    // WM_COMPAREITEM
constexpr UINT kFirstControlColor = 0x0132;     // WM_CTLCOLORMSGBOX
constexpr UINT kLastControlColor = WM_CTLCOLORSTATIC;

// Where a dialog keeps a message's result: the first extra bytes, as
// SetWindowLongPtrA(dialog, DWLP_MSGRESULT, value) writes them.
bool hasResultSlot(HWND dialog) {
  const Window* window = findLocalWindow(dialog);
  return window != nullptr && window->extraBytes.size() >= DWLP_MSGRESULT + sizeof(LONG_PTR);
}

bool returnsValueDirectly(UINT message) {
  return message == WM_INITDIALOG || (message >= kFirstControlColor && message <= kLastControlColor) ||
         message == kMessageCompareItem || message == kMessageVKeyToItem || message == kMessageCharToItem ||
         message == kMessageQueryDragIcon;
}

// Asks the dialog procedure; true when it handled the message.
bool callDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const DialogState* state = dialogStateOf(dialog);
  if (state == nullptr || state->proc == nullptr) return false;
  DLGPROC proc = state->proc;
  const bool resultSlot = hasResultSlot(dialog);
  if (resultSlot) SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
  const INT_PTR handled = proc(dialog, message, wParam, lParam);
  if (!handled) return false;
  if (returnsValueDirectly(message)) {
    result = handled;
  } else {
    result = resultSlot && IsWindow(dialog) ? GetWindowLongPtrA(dialog, DWLP_MSGRESULT) : 0;
  }
  return true;
}

// The dialog's background is the button face, unless the dialog procedure
// answers WM_CTLCOLORDLG with a brush of its own.
LRESULT eraseBackground(HWND dialog, HDC dc) {
  Canvas* canvas = canvasOfDC(dc);
  if (canvas == nullptr) return FALSE;
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageA(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dialog)));
  Color color = sysColor(COLOR_BTNFACE);
  if (brush != nullptr) colorOfBrush(brush, color);
  if (const Window* window = findLocalWindow(dialog)) fillBackground(*window, *canvas, color);
  return TRUE;
}

// The close box means Cancel, unless the dialog's Cancel button is disabled.
void closeAsCancel(HWND dialog) {
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (cancel != nullptr && !IsWindowEnabled(cancel)) return;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
}

void rememberFocus(HWND dialog) {
  HWND focus = GetFocus();
  DialogState* state = dialogStateOf(dialog);
  if (state != nullptr && focus != nullptr && IsChild(dialog, focus)) state->savedFocus = focus;
}

LRESULT setDefaultId(HWND dialog, WPARAM id) {
  DialogState* state = dialogStateOf(dialog);
  if (state == nullptr) return FALSE;
  state->defaultId = static_cast<WORD>(id);
  HWND focus = GetFocus();
  const bool pushButtonFocused = focus != nullptr && IsChild(dialog, focus) &&
                                 (dialogCodeOf(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
  updateDefaultButtonLook(dialog, pushButtonFocused ? focus : nullptr);
  return TRUE;
}

LRESULT getDefaultId(HWND dialog) {
  const DialogState* state = dialogStateOf(dialog);
  if (state == nullptr || state->defaultId == 0) return 0;
  return MAKELRESULT(state->defaultId, DC_HASDEFID);
}

// WM_NEXTDLGCTL: lParam's low word set means wParam is the control itself;
// otherwise wParam zero is the next tab stop and non-zero the previous one.
void nextControl(HWND dialog, WPARAM wParam, LPARAM lParam) {
  HWND target = nullptr;
  if (LOWORD(lParam) != 0) {
    target = reinterpret_cast<HWND>(wParam);
  } else {
    HWND focus = GetFocus();
    target = GetNextDlgTabItem(dialog, IsChild(dialog, focus) ? focus : nullptr, wParam != 0);
  }
  if (target != nullptr && IsChild(dialog, target)) setDialogFocus(dialog, target, TextSelection::SelectAll);
}

LRESULT defaultDialogHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: return eraseBackground(dialog, reinterpret_cast<HDC>(wParam));
    case WM_CLOSE: closeAsCancel(dialog); return 0;
    case WM_SETFOCUS: restoreDialogFocus(dialog); return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        rememberFocus(dialog);
      } else {
        restoreDialogFocus(dialog);
        // With no control able to take it, the dialog holds the focus
        // itself, so its keys still reach the dialog keyboard.
        if (!belongsToDialog(dialog, GetFocus())) SetFocus(dialog);
      }
      return 0;
    case DM_GETDEFID: return getDefaultId(dialog);
    case DM_SETDEFID: return setDefaultId(dialog, wParam);
    case WM_NEXTDLGCTL: nextControl(dialog, wParam, lParam); return 0;
    case WM_GETFONT: {
      const DialogState* state = dialogStateOf(dialog);
      return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    }
    default: return DefWindowProcA(dialog, message, wParam, lParam);
  }
}

}  // namespace
}  // namespace layer

namespace layer {

void registerDialogClass() {
  WindowClass dialog;
  dialog.name = kDialogClassName;
  dialog.proc = DefDlgProcA;
  dialog.windowExtra = DLGWINDOWEXTRA;
  dialog.background = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
  dialog.cursor = LoadCursorA(nullptr, IDC_ARROW);
  registerSystemClass(dialog);
  // A dialog learns, as the focus moves, which control to give it back to.
  setFocusWatcher(rememberDialogFocus);
}

}  // namespace layer

using namespace layer;

LRESULT CALLBACK DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (callDialogProcedure(dialog, message, wParam, lParam, result)) return result;
  if (!IsWindow(dialog)) return 0;
  return defaultDialogHandling(dialog, message, wParam, lParam);
}
