// Moving the keyboard focus between a dialog's controls. The order is the
// template's (the order the children were created in): Tab walks the
// visible, enabled WS_TABSTOP controls and wraps at the ends; the arrows
// walk one group, which runs from a WS_GROUP control up to the next one.
// A push button with the focus shows the default look; when the focus
// leaves the push buttons the dialog's own default button gets it back.
#include "user/dialog.h"
#include "user/window.h"

namespace layer {
namespace {

enum class Direction { Forward, Backward };

Direction directionOf(BOOL previous) { return previous ? Direction::Backward : Direction::Forward; }

bool canTakeFocus(const Window& control) {
  return (control.style & WS_VISIBLE) != 0 && (control.style & WS_DISABLED) == 0;
}

int indexOf(const std::vector<Window*>& children, HWND control) {
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i]->handle == control) return static_cast<int>(i);
  }
  return -1;
}

// The index `steps` away from `from` inside [first, first + count), wrapping.
int wrapped(int from, int steps, int first, int count) {
  return first + (((from - first + steps) % count) + count) % count;
}

HWND nextTabItem(const Window& dialog, HWND control, Direction direction) {
  const std::vector<Window*>& children = dialog.children;
  const int count = static_cast<int>(children.size());
  const int start = indexOf(children, control);
  const int sign = direction == Direction::Forward ? 1 : -1;
  for (int step = 1; step <= count; ++step) {
    // Without a starting control the walk begins at the first (or last) one.
    const int i =
        start < 0 ? wrapped(sign > 0 ? -1 : count, sign * step, 0, count) : wrapped(start, sign * step, 0, count);
    const Window& candidate = *children[i];
    if ((candidate.style & WS_TABSTOP) != 0 && canTakeFocus(candidate)) return candidate.handle;
  }
  return start < 0 ? nullptr : control;
}

HWND nextGroupItem(const Window& dialog, HWND control, Direction direction) {
  const std::vector<Window*>& children = dialog.children;
  const int count = static_cast<int>(children.size());
  if (count == 0) return nullptr;
  const int start = std::max(0, indexOf(children, control));
  int first = start;
  while (first > 0 && (children[first]->style & WS_GROUP) == 0) --first;
  int end = start + 1;
  while (end < count && (children[end]->style & WS_GROUP) == 0) ++end;
  const int sign = direction == Direction::Forward ? 1 : -1;
  for (int step = 1; step <= end - first; ++step) {
    const Window& candidate = *children[wrapped(start, sign * step, first, end - first)];
    if (canTakeFocus(candidate)) return candidate.handle;
  }
  return control;
}

std::vector<HWND> childHandles(HWND dialog) {
  std::vector<HWND> handles;
  if (const Window* window = findLocalWindow(dialog)) {
    for (const Window* child : window->children) handles.push_back(child->handle);
  }
  return handles;
}

}  // namespace

UINT dialogCodeOf(HWND control) { return static_cast<UINT>(SendMessageA(control, WM_GETDLGCODE, 0, 0)); }

HWND dialogOf(HWND window) {
  for (Window* w = findLocalWindow(window); w != nullptr; w = w->parent) {
    if (dialogStateOf(w->handle) != nullptr) return w->handle;
  }
  return nullptr;
}

bool belongsToDialog(HWND dialog, HWND window) {
  return window != nullptr && (window == dialog || IsChild(dialog, window));
}

void updateDefaultButtonLook(HWND dialog, HWND focusedPushButton) {
  HWND target = focusedPushButton;
  if (target == nullptr) {
    const DialogState* state = dialogStateOf(dialog);
    if (state != nullptr && state->defaultId != 0) target = GetDlgItem(dialog, state->defaultId);
  }
  // Handles, not windows: a button's procedure may do anything while it restyles.
  for (HWND child : childHandles(dialog)) {
    const UINT code = dialogCodeOf(child);
    if (child != target && (code & DLGC_DEFPUSHBUTTON) != 0) {
      SendMessageA(child, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    } else if (child == target && (code & DLGC_UNDEFPUSHBUTTON) != 0) {
      SendMessageA(child, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
  }
}

void setDialogFocus(HWND dialog, HWND control, TextSelection selection) {
  if (control == nullptr || !IsWindow(control)) return;
  const UINT code = dialogCodeOf(control);
  updateDefaultButtonLook(dialog, (code & kPushButtonCodes) != 0 ? control : nullptr);
  SetFocus(control);
  // Tabbing into an edit selects its whole text, so typing replaces it.
  if (selection == TextSelection::SelectAll && (code & DLGC_HASSETSEL) != 0) {
    SendMessageA(control, EM_SETSEL, 0, -1);
  }
  if (DialogState* state = dialogStateOf(dialog)) state->savedFocus = control;
}

void rememberDialogFocus(HWND control) {
  HWND dialog = dialogOf(control);
  if (dialog == nullptr || dialog == control) return;
  if (DialogState* state = dialogStateOf(dialog)) state->savedFocus = control;
}

void restoreDialogFocus(HWND dialog) {
  const DialogState* state = dialogStateOf(dialog);
  HWND saved = state ? state->savedFocus : nullptr;
  const Window* savedWindow = saved ? findLocalWindow(saved) : nullptr;
  if (savedWindow != nullptr && IsChild(dialog, saved) && canTakeFocus(*savedWindow)) {
    SetFocus(saved);
    return;
  }
  if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) setDialogFocus(dialog, first, TextSelection::SelectAll);
}

}  // namespace layer

using namespace layer;

HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  const Window* window = findLocalWindow(dialog);
  return window ? nextTabItem(*window, control, directionOf(previous)) : nullptr;
}

HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  const Window* window = findLocalWindow(dialog);
  return window ? nextGroupItem(*window, control, directionOf(previous)) : nullptr;
}
