// The classic bevels: push buttons, check boxes, radio buttons and edges.
//
// A bevel is two rings of one pixel: each ring has a top-left and a
// bottom-right colour, and the bottom-right colour owns the top-right and
// bottom-left corner pixels, as the classic look draws them.

#include "gdi/style.h"

#include <algorithm>
#include <string_view>

namespace layer {

namespace {

// Check boxes and radio buttons are drawn from 13-pixel-unit patterns, scaled
// by whole pixels when the box is bigger (high DPI).
constexpr int kPatternUnit = style::checkBoxSize;
constexpr int kCheckMarkOffset = 3;
// The tick: rows of a 7 x 7 mark, 'X' inked.
constexpr std::string_view kCheckMark[] = {
    "......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X....",
};
// The round well: O outer ring, I inner ring, W inside, '.' left alone.
constexpr std::string_view kRadioWell[] = {
    "....OOOO....", "..OOIIIIOO..", ".OIIWWWWIIO.", ".OIWWWWWWIO.", "OIWWWWWWWWIO", "OIWWWWWWWWIO",
    "OIWWWWWWWWIO", "OIWWWWWWWWIO", ".OIWWWWWWIO.", ".OIIWWWWIIO.", "..OOIIIIOO..", "....OOOO....",
};
// Pixels with x + y up to this lie in the well's shadowed (top-left) half.
constexpr int kRadioDiagonal = 10;
constexpr std::string_view kRadioDot[] = {".XX.", "XXXX", "XXXX", ".XX."};
constexpr int kRadioDotOffset = 4;

struct RingColors {
  Color topLeft;
  Color bottomRight;
};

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

int patternScale(Rect box) { return std::max(1, std::min(box.width(), box.height()) / kPatternUnit); }

void fillCell(Canvas& canvas, Point origin, int col, int row, int scale, Color color) {
  const int x = origin.x + col * scale, y = origin.y + row * scale;
  canvas.fillRect({x, y, x + scale, y + scale}, color);
}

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
  canvas.fillRect(r, colors::buttonFace);
  const bool isDefault = hasLook(look, ButtonLook::Default);
  const bool pressed = hasLook(look, ButtonLook::Pressed);
  const bool checked = hasLook(look, ButtonLook::Checked);
  Rect inner = r;
  // The default button, and any button held down, wears the black outer frame.
  if (isDefault || pressed) {
    canvas.frameRect(inner, colors::windowFrame);
    inner = inner.inflated(-1, -1);
  }
  Rect content;
  if (pressed) {
    // Held down: a flat shadow frame, the caption nudged down and right.
    canvas.frameRect(inner, colors::buttonShadow);
    content = inner.inflated(-(style::bevelWidth - 1), -(style::bevelWidth - 1));
  } else if (checked) {
    content = drawBevel(canvas, inner, {colors::buttonDarkShadow, colors::buttonHighlight},
                        {colors::buttonShadow, colors::buttonLight});
    fillDither(canvas, content);
  } else {
    content = drawRaisedEdge(canvas, inner);
  }
  if (hasLook(look, ButtonLook::Focused)) {
    const int inset = style::focusInset + (isDefault || pressed ? 1 : 0);
    canvas.drawFocusRect(r.inflated(-inset, -inset));
  }
  if (pressed || checked) content = content.translated(1, 1);
  return content;
}

void drawCheckBox(Canvas& canvas, Rect box, ButtonLook look) {
  const int scale = patternScale(box);
  const Rect well = Rect::fromPointSize(box.topLeft(), {kPatternUnit * scale, kPatternUnit * scale});
  const bool dimmed = hasLook(look, ButtonLook::Pressed) || hasLook(look, ButtonLook::Disabled);
  for (int ring = 0; ring < scale; ++ring) {
    drawRing(canvas, well.inflated(-ring, -ring), kSunkenOuter);
    drawRing(canvas, well.inflated(-scale - ring, -scale - ring), kSunkenInner);
  }
  canvas.fillRect(well.inflated(-2 * scale, -2 * scale), dimmed ? colors::buttonFace : colors::window);
  if (!hasLook(look, ButtonLook::Checked)) return;
  const Color ink = hasLook(look, ButtonLook::Disabled) ? colors::grayText : colors::windowText;
  const Point origin{well.left + kCheckMarkOffset * scale, well.top + kCheckMarkOffset * scale};
  for (int row = 0; row < static_cast<int>(std::size(kCheckMark)); ++row)
    for (int col = 0; col < static_cast<int>(kCheckMark[row].size()); ++col)
      if (kCheckMark[row][col] == 'X') fillCell(canvas, origin, col, row, scale, ink);
}

void drawRadioButton(Canvas& canvas, Rect box, ButtonLook look) {
  const int scale = patternScale(box);
  const bool dimmed = hasLook(look, ButtonLook::Pressed) || hasLook(look, ButtonLook::Disabled);
  const Point origin = box.topLeft();
  for (int row = 0; row < static_cast<int>(std::size(kRadioWell)); ++row) {
    for (int col = 0; col < static_cast<int>(kRadioWell[row].size()); ++col) {
      const bool shadowed = row + col <= kRadioDiagonal;
      Color color;
      switch (kRadioWell[row][col]) {
        case 'O': color = shadowed ? kSunkenOuter.topLeft : kSunkenOuter.bottomRight; break;
        case 'I': color = shadowed ? kSunkenInner.topLeft : kSunkenInner.bottomRight; break;
        case 'W': color = dimmed ? colors::buttonFace : colors::window; break;
        default: continue;
      }
      fillCell(canvas, origin, col, row, scale, color);
    }
  }
  if (!hasLook(look, ButtonLook::Checked)) return;
  const Color ink = hasLook(look, ButtonLook::Disabled) ? colors::grayText : colors::windowText;
  const Point dotOrigin{origin.x + kRadioDotOffset * scale, origin.y + kRadioDotOffset * scale};
  for (int row = 0; row < static_cast<int>(std::size(kRadioDot)); ++row)
    for (int col = 0; col < static_cast<int>(kRadioDot[row].size()); ++col)
      if (kRadioDot[row][col] == 'X') fillCell(canvas, dotOrigin, col, row, scale, ink);
}

}  // namespace layer
