// The headless display: no screen at all. Every top-level window's pixels stay
// in its surface (where gdi rendered them), so tests and the automation
// client read them or save them as PNG; the pointer is wherever the last
// injected event put it.
#pragma once

#include "display/display.h"

namespace layer {

// DLG_DPI sets the dots per inch (default 96); the screen is 1280 x 1024.
Display* createHeadlessDisplay();

}  // namespace layer
