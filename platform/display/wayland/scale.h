// How the Wayland display picks its one DPI, and what that DPI means for the
// sizes of buffers. The layer renders every window at one DPI, chosen as
// the connection opens. A whole multiple of 96 becomes the surfaces'
// buffer scale. Any other DPI (a 1.5-scaled output gets 144) is shown
// through wp_viewport: the buffer holds the layer's pixels, scale 1, and the
// viewport's destination is the logical size, so a compositor at that
// scale shows the buffer one to one.
//
// Nothing here speaks to the compositor, so the choice and the rounding can
// be checked without one.
#pragma once

#include <cstdint>
#include <optional>

namespace layer::wayland {

// What the compositor told of its scale by the time the DPI is chosen.
struct ScaleHints {
  std::optional<int> setting;  // DLG_DPI, which always wins
  uint32_t preferred120 = 0;   // wp_fractional_scale_v1's preferred scale in 120ths, 0 unknown
  double outputRatio = 0;      // the largest mode size / xdg-output logical size, 0 unknown
  int integerScale = 1;        // the largest wl_output.scale
  bool viewporter = false;     // a DPI that is no multiple of 96 needs it
};

// The DPI, best source first: the setting; the preferred fractional scale;
// the outputs' mode against their logical size; the integer output scale.
// The fractional sources count only where the viewporter can show their
// buffers; below scale 1 the layer still renders at 96 and the compositor
// shrinks it, as text under 96 DPI is not worth reading.
int chooseDpi(const ScaleHints& hints);

// The same scale from the outputs: the mode's longer side over the logical
// size's longer side, which holds whatever the output's rotation. 0 when
// either is unknown.
double outputRatio(int modeWidth, int modeHeight, int logicalWidth, int logicalHeight);

// The sizes at one DPI.
struct Scaling {
  int dpi = 96;
  int bufferScale = 1;    // wl_surface.set_buffer_scale, when the DPI is a multiple of 96
  bool viewport = false;  // shown through wp_viewport at the logical size
  // Buffers are a multiple of this many pixels wide and high, so that their
  // logical size is whole and the compositor maps them one to one: 2 at
  // 192 DPI, 3 at 144 (3 pixels are 2 logical ones), 5 at 120.
  int step = 1;
  // What a logical pixel stands for: the DPI itself where the buffer scale
  // or the viewport maps the buffer to its logical size, 96 where nothing
  // does (a DPI of 144 with no viewporter shows one buffer pixel per
  // logical pixel, larger than asked for, but whole).
  int shownDpi = 96;

  // The buffer pixels for a window this many layer pixels wide: a few more
  // up to the next step, never fewer.
  int bufferPixels(int layerPixels) const;
  // The logical size of that many buffer pixels, rounded, at least 1.
  int logicalPixels(int bufferPixels) const;
  // Positions: logical ones (the pointer's, a popup's) in layer pixels, and back.
  int toLayer(double logical) const;
  int toLogical(int layerPixels) const;
};

Scaling scalingFor(int dpi, bool viewporter);

}  // namespace layer::wayland
