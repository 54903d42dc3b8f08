// Stand-ins for the menu bar until the menus code exists: no bar is drawn and
// no key or click opens anything. The menus code replaces this whole file
// (delete it when menu_bar.cpp or the like defines these functions).
#include "user/window.h"

namespace layer {

void paintMenuBar(Window&, Canvas&) {}

bool handleMenuBarPointer(Window&, const PointerEvent&) { return false; }

bool handleMenuBarKey(Window&, unsigned char) { return false; }

}  // namespace layer
