// Which messages may cross to another process, and how. A pointer means
// nothing in another address space, so a system message (below WM_USER)
// crosses only when it is known to carry plain integers, or when it carries
// text that the desktop copies (WM_SETTEXT and EM_REPLACESEL in, WM_GETTEXT
// out). From WM_USER to WM_APP a message means what the window's class says:
// for a class the program registered it is the program's own and crosses
// as integers, but for a built-in control class (the tooltip's TTM_ADDTOOLA
// takes a TOOLINFOA) it crosses only when that class is known to read plain
// integers there. Application and registered messages (WM_APP and above)
// travel as integers. Both ends check: the receiver cannot trust the sender
// to have done so, and only the receiver knows the window's class.
#pragma once

#include <windows.h>

#include <string>

namespace layer::desktop {

enum class Crossing {
  Plain,    // both parameters are integers
  TextIn,   // WM_SETTEXT, EM_REPLACESEL: lParam's text is copied to the receiver
  TextOut,  // WM_GETTEXT: the receiver's text is copied back into lParam
  Refused,  // carries a pointer or a handle that only its own process knows
};

// What the sender can tell without knowing the window's class.
Crossing classifyMessage(UINT msg);

// What the receiver decides, knowing the class: `builtInClass` names the
// window's class when the layer provides it, and is empty for a program's own.
Crossing classifyForClass(UINT msg, const std::string& builtInClass);

}  // namespace layer::desktop
