// The modal loop: the one message loop a dialog program has, run inside
// DialogBoxParamA and again, nested, inside every message box and modal
// dialog opened from a dialog procedure. Each nested loop dispatches the
// messages of every window, so windows that stay enabled keep working.
//
// WM_QUIT ends the innermost loop, which posts it again so that each loop
// around it ends in turn and the program's outermost loop sees it last.
#include <cstdio>

#include "base/program_name.h"
#include "user/dialog.h"
#include "user/window.h"

namespace layer {
namespace {

int modalDepth = 0;
// Refusals at the limit after the one that was logged, said when the
// nesting falls below the limit again.
long refusedSinceLogged = 0;
bool refusalLogged = false;

// Counts one open modal dialog for as long as it runs.
class ModalNesting {
 public:
  ModalNesting() { ++modalDepth; }
  ~ModalNesting() {
    --modalDepth;
    if (modalDepth >= kMaxModalDepth || !refusalLogged) return;
    if (refusedSinceLogged > 0) {
      printNotice("refused %ld more dialog boxes at the modal limit", refusedSinceLogged);
    }
    refusedSinceLogged = 0;
    refusalLogged = false;
  }
  ModalNesting(const ModalNesting&) = delete;
  ModalNesting& operator=(const ModalNesting&) = delete;
};

bool dialogFinished(HWND dialog) {
  const DialogState* state = dialogStateOf(dialog);
  return state == nullptr || state->ended || !IsWindow(dialog);
}

// The owner stays disabled only while the dialog runs; one that was
// disabled already (by a dialog further out) is left as it was.
enum class OwnerChange { None, Disabled };

OwnerChange disableOwner(HWND owner) {
  if (owner == nullptr || !IsWindowEnabled(owner)) return OwnerChange::None;
  EnableWindow(owner, FALSE);
  return OwnerChange::Disabled;
}

}  // namespace

LoopExit runModalLoop(HWND keyboardDialog, const std::function<bool()>& finished) {
  MSG msg;
  while (!finished()) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == -1) return LoopExit::Failed;
    if (got == FALSE) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return LoopExit::Quit;
    }
    if (keyboardDialog != nullptr && IsDialogMessageA(keyboardDialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return LoopExit::Finished;
}

bool mayOpenModalDialog(const char* what) {
  if (modalDepth < kMaxModalDepth) return true;
  if (!refusalLogged) {
    printNotice("refused %s: %d modal loops are open already, the most there may be", what, modalDepth);
    refusalLogged = true;
  } else {
    ++refusedSinceLogged;
  }
  SetLastError(ERROR_STACK_OVERFLOW);
  return false;
}

INT_PTR runModalDialog(HWND dialog, HWND owner) {
  const ModalNesting nesting;
  // A dialog ended during WM_INITDIALOG is never shown.
  if (!dialogFinished(dialog)) {
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
  }
  const OwnerChange ownerChange = disableOwner(owner);
  runModalLoop(dialog, [dialog] { return dialogFinished(dialog); });
  const DialogState* state = dialogStateOf(dialog);
  const INT_PTR result = (state != nullptr && state->ended) ? state->result : 0;
  // The owner comes back before the dialog goes, so that the owner, not
  // some other window, is the one activated when the dialog disappears.
  if (ownerChange == OwnerChange::Disabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

}  // namespace layer

using namespace layer;

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  DialogState* state = dialogStateOf(dialog);
  if (state == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  state->result = result;
  state->ended = true;
  // The loop notices the flag before its next fetch. When EndDialog runs
  // inside a message another process sent, the loop may be asleep waiting
  // for input: an empty message wakes it.
  PostMessageA(dialog, WM_NULL, 0, 0);
  return TRUE;
}
