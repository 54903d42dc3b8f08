// What the X server shows in a window, read back through xwd, so a test can
// compare it with the pixels the layer rendered (dlgctl shot saves those).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gdi/surface.h"

namespace x11test {

// Decodes xwd's dump of a 24- or 32-bit TrueColor window into `surface`
// (0x00RRGGBB). False for any other format or a damaged dump.
bool decodeXwd(const std::string& dump, layer::Surface& surface);

// The number of pixels where the two differ (all of them when the sizes do).
long countDifferentPixels(const layer::Surface& a, const layer::Surface& b);

}  // namespace x11test
