// Which messages may cross to another process, and how. A pointer means
// nothing in another address space, so a system message (below WM_USER)
// crosses only when it is known to carry plain integers, or when it carries
// text that the desktop copies (WM_SETTEXT in, WM_GETTEXT out). Registered and
// private messages (WM_USER and above) travel as plain integers. Both ends
// check: the receiver cannot trust the sender to have done so.
#pragma once

#include <windows.h>

namespace layer::desktop {

enum class Crossing {
  Plain,    // both parameters are integers
  TextIn,   // WM_SETTEXT: lParam's text is copied to the receiver
  TextOut,  // WM_GETTEXT: the receiver's text is copied back into lParam
  Refused,  // carries a pointer or a handle that only its own process knows
};

Crossing classifyMessage(UINT msg);

}  // namespace layer::desktop
