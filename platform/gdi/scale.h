// Smooth scaling of pictures, as Windows shows the pictures of programs that
// are not DPI-aware: a resource bitmap drawn for 96 DPI is shown at the
// display's scale, so it fills the dialog it was drawn for.
#pragma once

#include "gdi/geometry.h"
#include "gdi/surface.h"

namespace layer {

// `size` grown or shrunk by to / from on each axis, rounded as MulDiv does.
Size scaledSize(Size size, Size from, Size to);

// `source` resampled to `size` with a tent filter: bilinear when it grows,
// blending every pixel it covers when it shrinks. The same size is a copy.
Surface scaledSmoothly(const Surface& source, Size size);

}  // namespace layer
