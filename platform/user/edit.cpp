// The "Edit" class, single-line: typing, the editing keys, mouse selection,
// the clipboard, one-level undo and the EM_ messages, on top of the text
// model (edit_text.h) and the view (edit_view.h). Every change of the text
// sends EN_UPDATE and then EN_CHANGE to the parent; WM_SETTEXT does too.

#include <windows.h>

#include <cstring>
#include <string>

#include "user/clipboard.h"
#include "user/control_base.h"
#include "user/edit_menu.h"
#include "user/edit_view.h"
#include "user/access_hub.h"

namespace layer {

namespace {

// The caret blinks on this timer while the edit has the focus. This long
// after the last key or click it rests, shown steadily with no timer left,
// as desktops' text cursors do, so a program nobody uses is never woken.
constexpr UINT_PTR kCaretTimerId = 1;
constexpr UINT_PTR kCaretRestTimerId = 2;
constexpr UINT kCaretBlinkMs = 530;
constexpr UINT kCaretRestMs = 10000;
// Typed bytes below this are control characters and are refused (Tab and
// Enter belong to the dialog); DEL is no character either.
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDeleteCharacter = 0x7F;
// EM_GETSEL's packed result cannot hold positions above a word.
constexpr size_t kPackedPositionMax = 0xFFFF;

bool isReadOnly(HWND hwnd) { return styleOf(hwnd) & ES_READONLY; }

// Shows the caret at once and restarts its blink, so it never vanishes
// while someone types or clicks, and puts off its rest.
void restartBlink(HWND hwnd, EditState& state) {
  state.caretShown = true;
  if (!hasFocus(hwnd)) return;
  SetTimer(hwnd, kCaretTimerId, kCaretBlinkMs, nullptr);
  SetTimer(hwnd, kCaretRestTimerId, kCaretRestMs, nullptr);
}

void stopBlink(HWND hwnd, EditState& state) {
  KillTimer(hwnd, kCaretTimerId);
  KillTimer(hwnd, kCaretRestTimerId);
  state.caretShown = true;
}

// A key or click that changes nothing still wakes a resting caret.
void wakeCaret(HWND hwnd, EditState& state) {
  const bool hidden = !state.caretShown;
  restartBlink(hwnd, state);
  if (hidden) repaint(hwnd);
}

bool isKeyMessage(const MSG* msg) {
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN || msg->message == WM_CHAR);
}

// The selected text becomes the PRIMARY selection once the selection is
// made (a drag offers it when the button comes up), as X text fields do; a
// password is never offered.
void offerSelection(HWND hwnd, EditState& state) {
  if (state.mouseSelecting || !state.model.hasSelection() || (styleOf(hwnd) & ES_PASSWORD)) return;
  std::string selected(state.model.selectedText());
  if (selected == state.offeredPrimary) return;
  state.offeredPrimary = selected;
  setPrimaryText(selected);
}

void caretMoved(HWND hwnd, EditState& state) {
  scrollEditToCaret(hwnd, state);
  restartBlink(hwnd, state);
  offerSelection(hwnd, state);
  repaint(hwnd);
  reportAccess(access::Change::CaretMoved, hwnd, static_cast<LPARAM>(state.model.caret()));
}

// After the model changed: the window's own text follows, the view scrolls,
// then EN_UPDATE and EN_CHANGE. The parent may destroy the edit on either,
// so nothing of the state is touched after the first notification.
void textChanged(HWND hwnd, EditState& state) {
  if (Window* window = findLocalWindow(hwnd)) window->text = state.model.text();
  reportAccess(access::Change::TextChanged, hwnd);
  caretMoved(hwnd, state);
  notifyParent(hwnd, EN_UPDATE);
  if (IsWindow(hwnd)) notifyParent(hwnd, EN_CHANGE);
}

// How an insertion arrives: typed characters join one undo step.
enum class InsertKind { Typed, Pasted };

bool applyInsertion(EditText& model, std::string_view text, Undoable undoable, InsertKind kind) {
  if (kind == InsertKind::Typed && text.size() == 1) return model.typeCharacter(text[0]);
  return model.replaceSelection(text, undoable);
}

// Inserts `text` in place of the selection, as much as the limit and,
// without ES_AUTOHSCROLL, the width of the box allow; EN_MAXTEXT when not
// all of it went in. Returns true when the text changed.
bool insertText(HWND hwnd, EditState& state, std::string_view text, Undoable undoable, InsertKind kind) {
  const size_t lineEnd = text.find_first_of("\r\n");
  const std::string_view wanted = lineEnd == std::string_view::npos ? text : text.substr(0, lineEnd);
  EditText result = state.model;
  bool changed = applyInsertion(result, wanted, undoable, kind);
  if (!(styleOf(hwnd) & ES_AUTOHSCROLL)) {
    // Without scrolling, what does not fit the box is not taken: a typed
    // character not at all, a pasted text as far as it fits.
    size_t take = wanted.size();
    while (changed && take > 0 && !editTextFits(hwnd, result.text())) {
      result = state.model;
      changed = kind == InsertKind::Pasted && applyInsertion(result, wanted.substr(0, --take), undoable, kind);
    }
  }
  const size_t kept = state.model.length() - (state.model.selectionEnd() - state.model.selectionStart());
  const bool shortened = !changed || result.length() - kept < wanted.size();
  if (changed) {
    state.model = std::move(result);
    textChanged(hwnd, state);
  }
  if (shortened && !wanted.empty() && IsWindow(hwnd)) notifyParent(hwnd, EN_MAXTEXT);
  return changed;
}

void copySelection(const EditState& state) {
  if (state.model.hasSelection()) setClipboardText(std::string(state.model.selectedText()));
}

// A read-only edit still copies on a cut; it only keeps its text.
bool cutSelection(HWND hwnd, EditState& state) {
  if (!state.model.hasSelection()) return false;
  copySelection(state);
  if (isReadOnly(hwnd)) return false;
  state.model.deleteSelection();
  textChanged(hwnd, state);
  return true;
}

bool pasteClipboard(HWND hwnd, EditState& state) {
  std::string text;
  if (isReadOnly(hwnd) || !clipboardText(text)) return false;
  return insertText(hwnd, state, text, Undoable::Yes, InsertKind::Pasted);
}

bool clearSelection(HWND hwnd, EditState& state) {
  if (isReadOnly(hwnd) || !state.model.deleteSelection()) return false;
  textChanged(hwnd, state);
  return true;
}

bool undoLastChange(HWND hwnd, EditState& state) {
  if (isReadOnly(hwnd) || !state.model.undo()) return false;
  textChanged(hwnd, state);
  return true;
}

bool changesText(EditCommand command) {
  return command == EditCommand::DeleteBack || command == EditCommand::DeleteForward || command == EditCommand::Undo;
}

void onKeyDown(HWND hwnd, EditState& state, WPARAM virtualKey) {
  const KeyModifiers modifiers{.shift = GetKeyState(VK_SHIFT) < 0, .control = GetKeyState(VK_CONTROL) < 0};
  const EditCommand command = editCommandForKey(static_cast<unsigned>(virtualKey), modifiers);
  wakeCaret(hwnd, state);
  switch (command) {
    case EditCommand::None: return;
    case EditCommand::Copy: copySelection(state); return;
    case EditCommand::Cut: cutSelection(hwnd, state); return;
    case EditCommand::Paste: pasteClipboard(hwnd, state); return;
    case EditCommand::Undo: undoLastChange(hwnd, state); return;
    default: break;
  }
  if (changesText(command) && isReadOnly(hwnd)) return;
  if (state.model.apply(command)) {
    textChanged(hwnd, state);
  } else {
    caretMoved(hwnd, state);
  }
}

void onChar(HWND hwnd, EditState& state, WPARAM code) {
  const auto byte = static_cast<unsigned char>(code & 0xFF);
  wakeCaret(hwnd, state);
  if (byte < kFirstPrintable || byte == kDeleteCharacter) return;
  if (isReadOnly(hwnd)) {
    MessageBeep(0);
    return;
  }
  const char c = static_cast<char>(byte);
  insertText(hwnd, state, std::string_view(&c, 1), Undoable::Yes, InsertKind::Typed);
}

void onButtonDown(HWND hwnd, EditState& state, WPARAM keys, LPARAM lParam) {
  if (!hasFocus(hwnd)) SetFocus(hwnd);
  if (!IsWindow(hwnd)) return;
  const size_t position = editPositionAt(hwnd, state, pointOf(lParam).x, HitMode::NearestGap);
  state.model.placeCaret(position, (keys & MK_SHIFT) ? Selecting::Yes : Selecting::No);
  state.mouseSelecting = true;
  SetCapture(hwnd);
  caretMoved(hwnd, state);
}

void onMouseMove(HWND hwnd, EditState& state, LPARAM lParam) {
  if (!state.mouseSelecting) return;
  state.model.placeCaret(editPositionAt(hwnd, state, pointOf(lParam).x, HitMode::NearestGap), Selecting::Yes);
  caretMoved(hwnd, state);
}

// A middle click pastes the PRIMARY selection where it points, as in every
// X text field.
void onMiddleButtonDown(HWND hwnd, EditState& state, LPARAM lParam) {
  if (!hasFocus(hwnd)) SetFocus(hwnd);
  if (!IsWindow(hwnd)) return;
  std::string text;
  if (isReadOnly(hwnd) || !primaryText(text)) return;
  state.model.placeCaret(editPositionAt(hwnd, state, pointOf(lParam).x, HitMode::NearestGap), Selecting::No);
  insertText(hwnd, state, text, Undoable::Yes, InsertKind::Pasted);
}

void onDoubleClick(HWND hwnd, EditState& state, LPARAM lParam) {
  state.model.selectWordAt(editPositionAt(hwnd, state, pointOf(lParam).x, HitMode::CharacterUnder));
  caretMoved(hwnd, state);
}

void onFocusChange(HWND hwnd, EditState& state, UINT message) {
  if (message == WM_SETFOCUS) {
    restartBlink(hwnd, state);
  } else {
    stopBlink(hwnd, state);
    state.mouseSelecting = false;
  }
  repaint(hwnd);
  notifyParent(hwnd, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
}

void onTimer(HWND hwnd, EditState& state, UINT_PTR id) {
  if (!hasFocus(hwnd) || id == kCaretRestTimerId) {
    const bool hidden = !state.caretShown;
    stopBlink(hwnd, state);
    if (hidden) repaint(hwnd);
    return;
  }
  state.caretShown = !state.caretShown;
  repaint(hwnd);
}

LRESULT copyText(const EditState& state, WPARAM capacity, LPARAM buffer) {
  if (capacity == 0 || !buffer) return 0;
  const std::string& text = state.model.text();
  const size_t count = std::min(text.size(), static_cast<size_t>(capacity) - 1);
  char* out = reinterpret_cast<char*>(buffer);
  std::memcpy(out, text.data(), count);
  out[count] = '\0';
  return static_cast<LRESULT>(count);
}

LRESULT getSelection(const EditState& state, WPARAM startOut, LPARAM endOut) {
  const size_t start = state.model.selectionStart(), end = state.model.selectionEnd();
  if (auto* p = reinterpret_cast<DWORD*>(startOut)) *p = static_cast<DWORD>(start);
  if (auto* p = reinterpret_cast<DWORD*>(endOut)) *p = static_cast<DWORD>(end);
  if (start > kPackedPositionMax || end > kPackedPositionMax) return -1;
  return MAKELRESULT(start, end);
}

void setReadOnly(HWND hwnd, bool readOnly) {
  Window* window = findLocalWindow(hwnd);
  if (!window) return;
  window->style = readOnly ? window->style | ES_READONLY : window->style & ~DWORD(ES_READONLY);
  repaint(hwnd);
}

// The text and edit messages; nothing for the rest.
std::optional<LRESULT> handleTextMessage(HWND hwnd, EditState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT:
      state.model.setText(lParam ? reinterpret_cast<const char*>(lParam) : "");
      state.scroll = 0;
      textChanged(hwnd, state);
      return TRUE;
    case WM_GETTEXT: return copyText(state, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(state.model.length());
    case EM_GETSEL: return getSelection(state, wParam, lParam);
    case EM_SETSEL:
      state.model.setSelection(static_cast<int>(wParam), static_cast<int>(lParam));
      caretMoved(hwnd, state);
      return 0;
    case EM_REPLACESEL:
      insertText(hwnd, state, lParam ? reinterpret_cast<const char*>(lParam) : "",
                 wParam ? Undoable::Yes : Undoable::No, InsertKind::Pasted);
      return 0;
    case EM_LIMITTEXT: state.model.setLimit(static_cast<size_t>(wParam)); return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(state.model.limit());
    case EM_CANUNDO: return state.model.canUndo();
    case EM_UNDO:
    case WM_UNDO: return undoLastChange(hwnd, state);
    case EM_SETREADONLY: setReadOnly(hwnd, wParam != 0); return TRUE;
    case WM_CUT: cutSelection(hwnd, state); return 0;
    case WM_COPY: copySelection(state); return 0;
    case WM_PASTE: pasteClipboard(hwnd, state); return 0;
    case WM_CLEAR: clearSelection(hwnd, state); return 0;
    default: return std::nullopt;
  }
}

// Keyboard, mouse, focus and timer.
std::optional<LRESULT> handleInputMessage(HWND hwnd, EditState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN: onKeyDown(hwnd, state, wParam); return 0;
    case WM_CHAR: onChar(hwnd, state, wParam); return 0;
    case WM_LBUTTONDOWN: onButtonDown(hwnd, state, wParam, lParam); return 0;
    case WM_LBUTTONDBLCLK: onDoubleClick(hwnd, state, lParam); return 0;
    case WM_MOUSEMOVE: onMouseMove(hwnd, state, lParam); return 0;
    case WM_LBUTTONUP:
      if (state.mouseSelecting) {
        state.mouseSelecting = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        offerSelection(hwnd, state);
      }
      return 0;
    case WM_MBUTTONDOWN: onMiddleButtonDown(hwnd, state, lParam); return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != hwnd) state.mouseSelecting = false;
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: onFocusChange(hwnd, state, message); return 0;
    case WM_TIMER:
      if (wParam != kCaretTimerId && wParam != kCaretRestTimerId) return std::nullopt;
      onTimer(hwnd, state, wParam);
      return 0;
    default: return std::nullopt;
  }
}

LRESULT CALLBACK editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    if (EditState* created = attachWindowState<EditState>(hwnd)) {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      if (create && create->lpszName) created->model.setText(create->lpszName);
    }
  }
  EditState* state = windowStateOf<EditState>(hwnd);
  if (!state) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    stopBlink(hwnd, *state);
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  if (auto result = handleFontMessage(hwnd, message, wParam, lParam)) {
    scrollEditToCaret(hwnd, *state);
    return *result;
  }
  if (auto result = handleTextMessage(hwnd, *state, message, wParam, lParam)) return *result;
  if (auto result = handleInputMessage(hwnd, *state, message, wParam, lParam)) return *result;
  switch (message) {
    case WM_PAINT: paintEdit(hwnd, *state); return 0;
    case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
    case WM_GETDLGCODE:
      // The dialog asks about every key it sees while the edit has the
      // focus, also those it takes for itself (Enter, Escape): a key all the same.
      if (isKeyMessage(reinterpret_cast<const MSG*>(lParam))) wakeCaret(hwnd, *state);
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SIZE:
      scrollEditToCaret(hwnd, *state);
      repaint(hwnd);
      return 0;
    case WM_ENABLE: repaint(hwnd); return 0;
    case WM_CONTEXTMENU: showEditMenu(hwnd, *state, lParam); return 0;
    default: break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

void registerEditClass() {
  WindowClass windowClass;
  windowClass.name = "Edit";
  windowClass.style = kClassStyleDoubleClicks;
  windowClass.proc = editProc;
  windowClass.paintsEveryPixel = true;
  windowClass.cursor = LoadCursorA(nullptr, IDC_IBEAM);
  windowClass.systemClass = true;
  registerSystemClass(windowClass);
}

}  // namespace layer
