// The classic bevels: push buttons, check boxes, radio buttons and edges.
//
// A bevel is two rings of one pixel: each ring has a top-left and a
// bottom-right colour, and the bottom-right colour owns the top-right and
// bottom-left corner pixels, as the classic look draws them.

#include "gdi/style.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

namespace layer {

namespace {

// Check boxes and radio buttons are drawn for the size they are given (13
// pixels at 96 DPI, more at higher DPIs), never by repeating pixels: the
// classic shapes are described in the units of the 13-pixel box and each
// pixel of the bigger box is worked out from them, so every size is crisp.
constexpr int kClassicBox = style::checkBoxSize;
// The tick stands 3 units inside the box, in a square of 7 units: each of
// its columns is inked for 3 units down from a top edge that falls from 2 to
// 4 units over the first 2.5 units and then rises to 0 at the right.
constexpr double kTickInset = 3;
constexpr double kTickSquare = 7;
constexpr double kTickStroke = 3;
constexpr double kTickLowestTop = 4;
constexpr double kTickCorner = 2.5;
// The round well takes 12 of the 13 units; the dot's radius is a sixth of it.
constexpr double kRadioWellUnits = 12;
constexpr double kRadioDotFraction = 1.0 / 6;

using RingColors = FrameRing;

void drawRing(Canvas& canvas, Rect r, RingColors colors) {
  if (r.isEmpty()) return;
  canvas.drawHLine(r.left, r.right - 1, r.top, colors.topLeft);
  canvas.drawVLine(r.left, r.top + 1, r.bottom - 1, colors.topLeft);
  canvas.drawHLine(r.left, r.right, r.bottom - 1, colors.bottomRight);
  canvas.drawVLine(r.right - 1, r.top, r.bottom - 1, colors.bottomRight);
}

// Two rings, outer then inner; returns what is left inside.
Rect drawBevel(Canvas& canvas, Rect r, RingColors outer, RingColors inner) {
  drawRing(canvas, r, outer);
  drawRing(canvas, r.inflated(-1, -1), inner);
  return r.inflated(-style::bevelWidth, -style::bevelWidth);
}

constexpr RingColors kRaisedOuter{colors::buttonHighlight, colors::buttonDarkShadow};
constexpr RingColors kRaisedInner{colors::buttonLight, colors::buttonShadow};
constexpr RingColors kSunkenOuter{colors::buttonShadow, colors::buttonHighlight};
constexpr RingColors kSunkenInner{colors::buttonDarkShadow, colors::buttonLight};

// `units` of the 13-pixel box at a box of `size` pixels, rounded to a pixel.
int unitsAt(double units, int size) { return static_cast<int>(std::floor(units * size / kClassicBox + 0.5)); }

// How wide each of a well's two rings is: one pixel up to about 19 pixels, then two.
int ringWidth(int size) { return std::max(1, unitsAt(1, size)); }

// The checked push-like button's inside: the classic half-tone of face and white.
void fillDither(Canvas& canvas, Rect r) {
  canvas.fillRect(r, colors::buttonFace);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left + ((y - r.top) & 1); x < r.right; x += 2) canvas.setPixel({x, y}, colors::buttonHighlight);
}

}  // namespace

Rect drawRaisedEdge(Canvas& canvas, Rect r) { return drawBevel(canvas, r, kRaisedOuter, kRaisedInner); }
Rect drawSunkenEdge(Canvas& canvas, Rect r) { return drawBevel(canvas, r, kSunkenOuter, kSunkenInner); }

Rect drawStaticEdge(Canvas& canvas, Rect r) {
  drawRing(canvas, r, kSunkenOuter);
  return r.inflated(-style::staticEdgeWidth, -style::staticEdgeWidth);
}

Rect drawBorder(Canvas& canvas, Rect r) {
  canvas.frameRect(r, colors::windowFrame);
  return r.inflated(-style::borderWidth, -style::borderWidth);
}

Rect drawButtonFace(Canvas& canvas, Rect r, ButtonLook look) {
  const bool isDefault = hasLook(look, ButtonLook::Default);
  const bool pressed = hasLook(look, ButtonLook::Pressed);
  const bool checked = hasLook(look, ButtonLook::Checked);
  // The face with its rings from the outside in, drawn in one pass.
  RingColors rings[3];
  int count = 0;
  // The default button, and any button held down, wears the black outer frame.
  if (isDefault || pressed) rings[count++] = {colors::windowFrame, colors::windowFrame};
  const Rect inner = r.inflated(-count, -count);
  Rect content;
  if (pressed) {
    // Held down: a flat shadow frame, the caption nudged down and right.
    rings[count++] = {colors::buttonShadow, colors::buttonShadow};
    content = inner.inflated(-(style::bevelWidth - 1), -(style::bevelWidth - 1));
  } else if (checked) {
    rings[count++] = {colors::buttonDarkShadow, colors::buttonHighlight};
    rings[count++] = {colors::buttonShadow, colors::buttonLight};
    content = inner.inflated(-style::bevelWidth, -style::bevelWidth);
  } else {
    rings[count++] = kRaisedOuter;
    rings[count++] = kRaisedInner;
    content = inner.inflated(-style::bevelWidth, -style::bevelWidth);
  }
  canvas.fillFramed(r, std::span(rings, count), colors::buttonFace);
  if (checked && !pressed) fillDither(canvas, content);
  if (hasLook(look, ButtonLook::Focused)) {
    const int inset = style::focusInset + (isDefault || pressed ? 1 : 0);
    canvas.drawFocusRect(r.inflated(-inset, -inset));
  }
  if (pressed || checked) content = content.translated(1, 1);
  return content;
}

void drawCheckBox(Canvas& canvas, Rect box, ButtonLook look) {
  const int size = std::min(box.width(), box.height());
  const Rect well = Rect::fromPointSize(box.topLeft(), {size, size});
  const bool dimmed = hasLook(look, ButtonLook::Pressed) || hasLook(look, ButtonLook::Disabled);
  const int ring = ringWidth(size);
  // Each of the two rings is `ring` pixels wide: as many 1-pixel rings of
  // each colour pair, drawn with the inside in one pass.
  constexpr int kMostRings = 8;
  RingColors rings[kMostRings];
  const int perPair = std::min(ring, kMostRings / 2);
  for (int i = 0; i < perPair; ++i) {
    rings[i] = kSunkenOuter;
    rings[perPair + i] = kSunkenInner;
  }
  if (perPair == ring) {
    canvas.fillFramed(well, std::span(rings, 2 * perPair), dimmed ? colors::buttonFace : colors::window);
  } else {
    for (int i = 0; i < ring; ++i) {
      drawRing(canvas, well.inflated(-i, -i), kSunkenOuter);
      drawRing(canvas, well.inflated(-ring - i, -ring - i), kSunkenInner);
    }
    canvas.fillRect(well.inflated(-2 * ring, -2 * ring), dimmed ? colors::buttonFace : colors::window);
  }
  if (!hasLook(look, ButtonLook::Checked)) return;
  const Color ink = hasLook(look, ButtonLook::Disabled) ? colors::grayText : colors::windowText;
  const int inset = unitsAt(kTickInset, size);
  const int square = size - 2 * inset;
  if (square <= 0) return;
  const double unitsPerPixel = kTickSquare / square;
  for (int x = 0; x < square; ++x) {
    const double u = (x + 0.5) * unitsPerPixel;
    const double top = u <= kTickCorner ? kTickLowestTop - kTickCorner + u : kTickLowestTop + kTickCorner - u;
    const int from = static_cast<int>(std::floor(top / unitsPerPixel + 0.5));
    const int to = std::min(square, static_cast<int>(std::floor((top + kTickStroke) / unitsPerPixel + 0.5)));
    const int left = well.left + inset + x, top0 = well.top + inset;
    canvas.fillRect({left, top0 + from, left + 1, top0 + to}, ink);
  }
}

void drawRadioButton(Canvas& canvas, Rect box, ButtonLook look) {
  const int size = std::min(box.width(), box.height());
  const int diameter = unitsAt(kRadioWellUnits, size);
  const bool dimmed = hasLook(look, ButtonLook::Pressed) || hasLook(look, ButtonLook::Disabled);
  const Color inside = dimmed ? colors::buttonFace : colors::window;
  const Color ink = hasLook(look, ButtonLook::Disabled) ? colors::grayText : colors::windowText;
  const bool checked = hasLook(look, ButtonLook::Checked);
  const double radius = diameter / 2.0;
  const double ring = std::max(1, static_cast<int>(std::floor(diameter / kRadioWellUnits + 0.5)));
  const double dot = diameter * kRadioDotFraction;
  // Each pixel by the distance of its centre from the well's: outer ring,
  // inner ring, inside, dot. The top-left half wears the shadow colours.
  for (int y = 0; y < diameter; ++y) {
    for (int x = 0; x < diameter; ++x) {
      const double distance = std::hypot(x + 0.5 - radius, y + 0.5 - radius);
      if (distance > radius) continue;
      const bool shadowed = x + y <= diameter - 2;
      Color color = inside;
      if (distance > radius - ring) {
        color = shadowed ? kSunkenOuter.topLeft : kSunkenOuter.bottomRight;
      } else if (distance > radius - 2 * ring) {
        color = shadowed ? kSunkenInner.topLeft : kSunkenInner.bottomRight;
      } else if (checked && distance <= dot) {
        color = ink;
      }
      canvas.setPixel({box.left + x, box.top + y}, color);
    }
  }
}

}  // namespace layer
