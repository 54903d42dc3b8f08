// IsDialogMessageA: the dialog keyboard. Each key first asks the control
// with the focus (WM_GETDLGCODE) whether it wants it: an edit keeps its
// characters and arrows, a control may ask for every key. What the control
// leaves is the dialog's: Tab and Shift+Tab between tab stops, the arrows
// inside a group, Enter as the default command, Escape as Cancel, and the
// mnemonics ('&x' in a label). Space is not the dialog's: a button takes it
// itself, pressed on key down and clicked on key up.
#include "base/case_fold.h"
#include "user/dialog.h"
#include "user/window.h"

namespace layer {
namespace {

constexpr int kMaxLabelLength = 256;

enum class MnemonicKey { Bare, WithAlt };

UINT dialogCodeFor(const MSG& msg) {
  return static_cast<UINT>(
      SendMessageA(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(const_cast<MSG*>(&msg))));
}

// The dialog's own child that holds the focus, or null.
HWND focusedControl(HWND dialog) {
  HWND focus = GetFocus();
  return (focus != nullptr && IsChild(dialog, focus)) ? focus : nullptr;
}

bool isShiftDown() { return (GetKeyState(VK_SHIFT) & kKeyDownBit) != 0; }

void moveByTab(HWND dialog) {
  HWND next = GetNextDlgTabItem(dialog, focusedControl(dialog), isShiftDown());
  if (next != nullptr) setDialogFocus(dialog, next, TextSelection::SelectAll);
}

size_t childCountOf(HWND dialog) {
  const Window* window = findLocalWindow(dialog);
  return window ? window->children.size() : 0;
}

bool isAutoRadioButton(HWND control) {
  return (dialogCodeOf(control) & DLGC_RADIOBUTTON) != 0 &&
         (static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

// The arrows skip labels, which never take the focus, and check an auto
// radio button they land on, as a click would.
void moveInGroup(HWND dialog, bool backward) {
  HWND current = focusedControl(dialog);
  if (current == nullptr) return;
  HWND candidate = GetNextDlgGroupItem(dialog, current, backward);
  // Bounded: a group of labels around a control that can no longer take the
  // focus would otherwise never lead back to it.
  size_t tries = childCountOf(dialog);
  while (candidate != nullptr && candidate != current && (dialogCodeOf(candidate) & DLGC_STATIC) != 0 && tries-- > 0) {
    candidate = GetNextDlgGroupItem(dialog, candidate, backward);
  }
  if (candidate != nullptr && (dialogCodeOf(candidate) & DLGC_STATIC) != 0) return;
  if (candidate == nullptr || candidate == current) return;
  setDialogFocus(dialog, candidate, TextSelection::SelectAll);
  if (isAutoRadioButton(candidate)) SendMessageA(candidate, BM_CLICK, 0, 0);
}

// A command the keyboard gives on behalf of a button: nothing when that
// button exists but is disabled, as clicking it would do nothing either.
void sendButtonCommand(HWND dialog, WORD id, HWND button) {
  if (button != nullptr && !IsWindowEnabled(button)) return;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Enter: the focused push button, else the dialog's default id, else IDOK.
void pressDefault(HWND dialog) {
  HWND focus = focusedControl(dialog);
  if (focus != nullptr && (dialogCodeOf(focus) & kPushButtonCodes) != 0) {
    sendButtonCommand(dialog, static_cast<WORD>(GetDlgCtrlID(focus)), focus);
    return;
  }
  const LRESULT defaultId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
  const WORD id = HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : IDOK;
  sendButtonCommand(dialog, id, GetDlgItem(dialog, id));
}

BOOL handleKeyDown(HWND dialog, const MSG& msg) {
  const UINT code = dialogCodeFor(msg);
  if ((code & DLGC_WANTALLKEYS) != 0) return FALSE;
  switch (msg.wParam) {
    case VK_TAB:
      if ((code & DLGC_WANTTAB) != 0) return FALSE;
      moveByTab(dialog);
      return TRUE;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if ((code & DLGC_WANTARROWS) != 0) return FALSE;
      moveInGroup(dialog, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
      return TRUE;
    case VK_RETURN: pressDefault(dialog); return TRUE;
    case VK_ESCAPE: sendButtonCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL)); return TRUE;
    default: return FALSE;
  }
}

// The character after the first single '&' of a label ("&&" is a plain '&').
unsigned char mnemonicOf(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '&') continue;
    if (p[1] == '&') {
      ++p;
      continue;
    }
    return static_cast<unsigned char>(p[1]);
  }
  return 0;
}

bool isNoPrefixStatic(HWND control) {
  char className[16] = {};
  GetClassNameA(control, className, sizeof className);
  return lstrcmpiA(className, "Static") == 0 && (GetWindowLongA(control, GWL_STYLE) & SS_NOPREFIX) != 0;
}

bool labelHasMnemonic(HWND control, unsigned char wanted) {
  const Window* window = findLocalWindow(control);
  if (window == nullptr || (window->style & WS_VISIBLE) == 0 || (window->style & WS_DISABLED) != 0) return false;
  // An edit's text is its content, not a label.
  if ((dialogCodeOf(control) & (DLGC_HASSETSEL | DLGC_WANTCHARS)) != 0 || isNoPrefixStatic(control)) return false;
  char text[kMaxLabelLength] = {};
  GetWindowTextA(control, text, sizeof text);
  const unsigned char mnemonic = mnemonicOf(text);
  return mnemonic != 0 && lowerCaseCp1252(mnemonic) == lowerCaseCp1252(wanted);
}

// The next control after the focus whose label has that mnemonic, wrapping.
HWND findMnemonic(HWND dialog, unsigned char wanted) {
  const Window* window = findLocalWindow(dialog);
  if (window == nullptr) return nullptr;
  std::vector<HWND> order;
  for (const Window* child : window->children) order.push_back(child->handle);
  const int count = static_cast<int>(order.size());
  HWND focus = focusedControl(dialog);
  int start = -1;
  for (int i = 0; i < count; ++i) {
    if (order[i] == focus) start = i;
  }
  for (int step = 1; step <= count; ++step) {
    HWND candidate = order[(start + step + count) % count];
    if (labelHasMnemonic(candidate, wanted)) return candidate;
  }
  return nullptr;
}

// A label's mnemonic focuses the next tab stop after it; a push button's
// clicks it; a check box's or radio button's focuses and clicks it.
void activateMnemonic(HWND dialog, HWND target) {
  const UINT code = dialogCodeOf(target);
  if ((code & DLGC_STATIC) != 0) {
    HWND next = GetNextDlgTabItem(dialog, target, FALSE);
    if (next != nullptr && next != target) setDialogFocus(dialog, next, TextSelection::SelectAll);
    return;
  }
  if ((code & DLGC_BUTTON) != 0 && (code & kPushButtonCodes) != 0) {
    SendMessageA(target, BM_CLICK, 0, 0);
    return;
  }
  setDialogFocus(dialog, target, TextSelection::SelectAll);
  if ((code & DLGC_BUTTON) != 0) SendMessageA(target, BM_CLICK, 0, 0);
}

BOOL handleCharacter(HWND dialog, const MSG& msg, MnemonicKey key) {
  const auto character = static_cast<unsigned char>(msg.wParam);
  // Tab, Enter, Escape and Space are keys of their own, never mnemonics.
  if (character <= ' ') return FALSE;
  if (key == MnemonicKey::Bare && (dialogCodeFor(msg) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) != 0) return FALSE;
  HWND target = findMnemonic(dialog, character);
  if (target == nullptr) return FALSE;
  activateMnemonic(dialog, target);
  return TRUE;
}

// A press on a push button gives it the default look before it takes the
// focus; a press on another control that takes the focus gives the look back.
void notePointerPress(HWND dialog, HWND control) {
  if (control == dialog || !IsWindowEnabled(control)) return;
  const UINT code = dialogCodeOf(control);
  if ((code & kPushButtonCodes) != 0) {
    updateDefaultButtonLook(dialog, control);
  } else if ((code & DLGC_STATIC) == 0) {
    updateDefaultButtonLook(dialog, nullptr);
  }
}

}  // namespace
}  // namespace layer

using namespace layer;

BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg) {
  if (msg == nullptr || findLocalWindow(dialog) == nullptr || !belongsToDialog(dialog, msg->hwnd)) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN: return handleKeyDown(dialog, *msg);
    case WM_CHAR: return handleCharacter(dialog, *msg, MnemonicKey::Bare);
    case WM_SYSCHAR: return handleCharacter(dialog, *msg, MnemonicKey::WithAlt);
    case WM_LBUTTONDOWN: notePointerPress(dialog, msg->hwnd); return FALSE;
    default: return FALSE;
  }
}
