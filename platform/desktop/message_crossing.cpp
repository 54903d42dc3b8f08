#include "desktop/message_crossing.h"

#include <windows.h>
#include <commctrl.h>

#include <strings.h>

#include <algorithm>
#include <array>
#include <span>

namespace layer::desktop {
namespace {

// System messages whose parameters are numbers, window handles, points or
// flags. Left out on purpose: WM_TIMER (its lParam may be a procedure that
// DispatchMessage would call), WM_SETFONT and the WM_CTLCOLOR family (GDI
// handles of the sender), WM_CREATE, WM_NOTIFY, WM_GETDLGCODE and the like
// (pointers to records).
constexpr std::array kPlainSystemMessages = {
    WM_NULL,          WM_MOVE,          WM_SIZE,           WM_ACTIVATE,      WM_SETFOCUS,      WM_KILLFOCUS,
    WM_ENABLE,        WM_SETREDRAW,     WM_GETTEXTLENGTH,  WM_PAINT,         WM_CLOSE,         WM_QUIT,
    WM_SHOWWINDOW,    WM_ACTIVATEAPP,   WM_CANCELMODE,     WM_NEXTDLGCTL,    WM_GETFONT,       WM_CONTEXTMENU,
    WM_NCACTIVATE,    WM_KEYDOWN,       WM_KEYUP,          WM_CHAR,          WM_SYSKEYDOWN,    WM_SYSKEYUP,
    WM_SYSCHAR,       WM_COMMAND,       WM_SYSCOMMAND,     WM_INITMENU,      WM_INITMENUPOPUP, WM_ENTERIDLE,
    WM_CHANGEUISTATE, WM_UPDATEUISTATE, WM_QUERYUISTATE,   WM_MOUSEMOVE,     WM_LBUTTONDOWN,   WM_LBUTTONUP,
    WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,   WM_RBUTTONUP,      WM_RBUTTONDBLCLK, WM_MBUTTONDOWN,   WM_MBUTTONUP,
    WM_MBUTTONDBLCLK, WM_MOUSEWHEEL,    WM_CAPTURECHANGED, WM_MOUSELEAVE,    WM_CUT,           WM_COPY,
    WM_PASTE,         WM_CLEAR,         WM_UNDO,           BM_GETCHECK,      BM_SETCHECK,      BM_GETSTATE,
    BM_SETSTATE,      BM_SETSTYLE,      BM_CLICK,          EM_SETSEL,        EM_LIMITTEXT,     EM_CANUNDO,
    EM_UNDO,          EM_SETREADONLY,   EM_GETLIMITTEXT,
};

// The messages from WM_USER up that a built-in class reads as plain
// integers. The dialog class is built in too, but what reaches it there goes
// to the program's own dialog procedure (DM_GETDEFID and DM_SETDEFID, which
// the dialog manager answers, carry integers): it crosses as it always did.
constexpr std::array<UINT, 6> kTooltipPlainMessages = {TTM_ACTIVATE, TTM_SETDELAYTIME,   TTM_GETTOOLCOUNT,
                                                       TTM_POP,      TTM_SETMAXTIPWIDTH, TTM_GETMAXTIPWIDTH};

struct ClassMessages {
  const char* className;
  bool programsOwn;
  std::span<const UINT> plain;
};

constexpr ClassMessages kBuiltInClasses[] = {
    {"#32770", true, {}},
    {TOOLTIPS_CLASSA, false, kTooltipPlainMessages},
};

template <typename List>
bool contains(const List& list, UINT msg) {
  return std::any_of(list.begin(), list.end(), [msg](auto known) { return static_cast<UINT>(known) == msg; });
}

}  // namespace

Crossing classifyForClass(UINT msg, const std::string& builtInClass) {
  if (msg < WM_USER || msg >= WM_APP || builtInClass.empty()) return classifyMessage(msg);
  for (const ClassMessages& known : kBuiltInClasses) {
    if (strcasecmp(known.className, builtInClass.c_str()) != 0) continue;
    return known.programsOwn || contains(known.plain, msg) ? Crossing::Plain : Crossing::Refused;
  }
  // The other built-in classes (buttons, edits, statics, menus) read nothing
  // of their own in this range.
  return Crossing::Refused;
}

Crossing classifyMessage(UINT msg) {
  if (msg >= WM_USER) return Crossing::Plain;
  if (msg == WM_SETTEXT || msg == EM_REPLACESEL) return Crossing::TextIn;
  if (msg == WM_GETTEXT) return Crossing::TextOut;
  return contains(kPlainSystemMessages, msg) ? Crossing::Plain : Crossing::Refused;
}

}  // namespace layer::desktop
