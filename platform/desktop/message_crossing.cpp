#include "desktop/message_crossing.h"

#include <algorithm>
#include <array>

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

}  // namespace

Crossing classifyMessage(UINT msg) {
  if (msg >= WM_USER) return Crossing::Plain;
  if (msg == WM_SETTEXT) return Crossing::TextIn;
  if (msg == WM_GETTEXT) return Crossing::TextOut;
  const bool plain = std::find(kPlainSystemMessages.begin(), kPlainSystemMessages.end(), static_cast<int>(msg)) !=
                     kPlainSystemMessages.end();
  return plain ? Crossing::Plain : Crossing::Refused;
}

}  // namespace layer::desktop
