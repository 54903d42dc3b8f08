// The dialog manager's insides: what a dialog keeps beside its window, the
// layout a dialog is created from, and the calls between the dialog files
// that the menus, the tooltip and the message box use too.
//
// Where to start reading: dialog_create.cpp turns a template into windows
// (DialogBoxParamA, CreateDialogParamA); dialog_loop.cpp is the modal loop;
// dialog_proc.cpp is DefDlgProcA; dialog_keyboard.cpp is IsDialogMessageA;
// dialog_navigation.cpp moves the focus between controls.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "gdi/geometry.h"
#include "kernel/resources.h"
#include "user/window.h"

namespace layer {

class Font;

// What a dialog keeps beside its window, from creation to WM_NCDESTROY: the
// window's private state (window.h), attached as the dialog is made.
struct DialogState {
  DLGPROC proc = nullptr;
  INT_PTR result = 0;         // what EndDialog gave
  bool ended = false;         // EndDialog was called
  WORD defaultId = 0;         // DM_SETDEFID's, else the template's BS_DEFPUSHBUTTON
  HWND savedFocus = nullptr;  // the control that had the focus last
  HFONT font = nullptr;       // the template's font, as sent with WM_SETFONT
  Size baseUnits{6, 13};      // dialog base units of that font
};

// The state of a dialog window, or null for any other window (and for a
// dialog after WM_NCDESTROY). The pointer is invalid once the window is
// destroyed: look it up again after anything that may destroy it.
inline DialogState* dialogStateOf(HWND dialog) { return windowStateOf<DialogState>(dialog); }

// ---- Layout (dialog_units.cpp)

// Dialog units to pixels, edge by edge, as MapDialogRect does.
Rect mapDialogRect(Rect dialogUnits, Size baseUnits);

// One control, in pixels, ready for CreateWindowExA.
struct DialogItemLayout {
  std::string className;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  Rect rect;  // in the dialog's client coordinates
  WORD id = 0;
};

// A whole dialog in pixels: what a template becomes once its font is known,
// and what the message box builds in code.
struct DialogLayout {
  std::string className;  // empty: the standard dialog class
  std::string caption;
  DWORD style = 0;
  DWORD exStyle = 0;
  Size clientSize;
  Point position{0, 0};  // the template's place in pixels; (0, 0) when it gives none
  bool centred = false;  // always centred on the owner or the screen, as a message box is
  const Font* font = nullptr;
  bool sendFont = false;  // DS_SETFONT: WM_SETFONT goes to every control
  HMENU menu = nullptr;
  std::vector<DialogItemLayout> items;
};

// The template's font at the current DPI: its face and size with
// DS_SETFONT, else the default dialog font.
const Font& fontForTemplate(const DialogTemplate& dialogTemplate);
DialogLayout layoutFromTemplate(const DialogTemplate& dialogTemplate, const Font& font);

// ---- Creation (dialog_create.cpp)

// Creates the dialog window and its controls, sends WM_SETFONT and
// WM_INITDIALOG, and gives the focus as WM_INITDIALOG asks. The window is
// not shown yet and the owner is left alone. Null when a control could not
// be created (the half-made dialog is destroyed again).
HWND createDialogWindow(const DialogLayout& layout, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM initParam);

// ---- The modal loop (dialog_loop.cpp)

enum class LoopExit { Finished, Quit, Failed };

// Fetches and dispatches messages until `finished` answers true (asked
// before every fetch). Keys go through IsDialogMessageA for `keyboardDialog`
// (may be null). WM_QUIT ends the loop and is posted again, so every loop
// around this one ends too. Any part of the layer that needs a loop of its
// own (a tracking loop, a modal popup) can run this one.
LoopExit runModalLoop(HWND keyboardDialog, const std::function<bool()>& finished);

// Shows the dialog, disables its owner, runs the loop until EndDialog or
// WM_QUIT, re-enables the owner before the dialog is destroyed, destroys it
// and returns EndDialog's result (0 when the loop ended without it).
INT_PTR runModalDialog(HWND dialog, HWND owner);

// Every modal dialog runs its loop inside the one that opened it, so each
// nesting takes stack. Far below what the stack holds (also in a sanitizer
// build), and far above what a person ever opens, a new modal dialog is
// refused: MessageBoxA and DialogBoxParamA fail instead of recursing until
// the stack overflows (a flood of posted commands that each open a box).
constexpr int kMaxModalDepth = 64;
// True when one more modal dialog may open; otherwise says so on standard
// error (once, then the refusals are counted) and sets ERROR_STACK_OVERFLOW.
// `what` names the caller for the log line.
bool mayOpenModalDialog(const char* what);

// ---- Focus (dialog_navigation.cpp)

// What WM_GETDLGCODE answers for a push button, default or not.
inline constexpr UINT kPushButtonCodes = DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON;

enum class TextSelection { Keep, SelectAll };

// Moves the focus to a control of the dialog the way the dialog keyboard
// does: the push button with the focus shows the default look, an edit
// reached this way may select all its text, and the dialog remembers it.
void setDialogFocus(HWND dialog, HWND control, TextSelection selection);
// A control of a dialog took the focus: the dialog keeps it as the one to
// give the focus back to. Any other window is left alone.
void rememberDialogFocus(HWND control);
// Gives the focus back to the control that had it last, or to the first tab stop.
void restoreDialogFocus(HWND dialog);
// The dialog's default push button shows the default look, unless a push
// button has the focus, which then shows it instead.
void updateDefaultButtonLook(HWND dialog, HWND focusedPushButton);

// The dialog a window belongs to: itself when it is a dialog, else the
// nearest ancestor that is one. Null when none.
HWND dialogOf(HWND window);
// True when `window` is `dialog` or lies inside it.
bool belongsToDialog(HWND dialog, HWND window);
// The answer of WM_GETDLGCODE, without a message.
UINT dialogCodeOf(HWND control);

}  // namespace layer
