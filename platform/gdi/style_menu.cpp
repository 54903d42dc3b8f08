// Menus, tooltips and the window's own frame and caption in the classic look.

#include "gdi/font.h"
#include "gdi/style.h"

#include <algorithm>

namespace layer {

namespace {

constexpr int kAcceleratorGap = 12;    // right of an item's accelerator text
constexpr int kCaptionTextIndent = 3;  // caption title from the left edge
constexpr int kCloseGlyphWidth = 8;    // the "x" of the close box
constexpr int kCloseGlyphHeight = 7;
constexpr unsigned kBarItemFormat = TextFormat::SingleLine | TextFormat::VCenter | TextFormat::Center;
constexpr unsigned kItemFormat = TextFormat::SingleLine | TextFormat::VCenter;

struct ItemColors {
  Color background;
  Color text;
};

ItemColors itemColors(MenuItemLook look) {
  if (look == MenuItemLook::Highlighted) return {colors::highlight, colors::highlightText};
  return {colors::menu, colors::menuText};
}

void drawItemText(Canvas& canvas, Rect r, std::string_view text, const Font& font, Color color, unsigned format,
                  MenuItemLook look) {
  if (look == MenuItemLook::Disabled)
    canvas.drawDisabledText(r, text, font, format);
  else
    canvas.drawText(r, text, font, color, format);
}

// A horizontal gradient, one column at a time.
void fillGradient(Canvas& canvas, Rect r, Color from, Color to) {
  const int span = std::max(1, r.width() - 1);
  for (int i = 0; i < r.width(); ++i) {
    auto mix = [&](unsigned a, unsigned b) { return (a * unsigned(span - i) + b * unsigned(i)) / unsigned(span); };
    const Color c =
        makeColor(mix(redOf(from), redOf(to)), mix(greenOf(from), greenOf(to)), mix(blueOf(from), blueOf(to)));
    canvas.drawVLine(r.left + i, r.top, r.bottom, c);
  }
}

}  // namespace

void drawMenuBarItem(Canvas& canvas, Rect r, std::string_view text, const Font& font, MenuItemLook look) {
  const ItemColors c = itemColors(look);
  canvas.fillRect(r, c.background);
  drawItemText(canvas, r, text, font, c.text, kBarItemFormat, look);
}

int menuBarItemWidth(std::string_view text, const Font& font) {
  return measureText(text, font, TextFormat::SingleLine).cx + 2 * style::menuBarItemPadding;
}

void drawMenuItem(Canvas& canvas, Rect r, std::string_view text, const Font& font, MenuItemLook look) {
  const ItemColors c = itemColors(look);
  canvas.fillRect(r, c.background);
  // "Label\tCtrl+X": the label at the indent, the accelerator flush right.
  const size_t tab = text.find('\t');
  const Rect labelBox{r.left + style::menuItemTextIndent, r.top, r.right, r.bottom};
  drawItemText(canvas, labelBox, text.substr(0, tab), font, c.text, kItemFormat, look);
  if (tab != std::string_view::npos) {
    const Rect accelBox{labelBox.left, r.top, r.right - kAcceleratorGap, r.bottom};
    drawItemText(canvas, accelBox, text.substr(tab + 1), font, c.text, kItemFormat | TextFormat::Right, look);
  }
}

void drawMenuSeparator(Canvas& canvas, Rect r) {
  canvas.fillRect(r, colors::menu);
  const int y = r.top + r.height() / 2 - 1;
  canvas.drawHLine(r.left + 1, r.right - 1, y, colors::buttonShadow);
  canvas.drawHLine(r.left + 1, r.right - 1, y + 1, colors::buttonHighlight);
}

Rect drawPopupFrame(Canvas& canvas, Rect r) {
  canvas.fillRect(r, colors::menu);
  // A popup's bevel is lighter outside than a button's: light, then white.
  canvas.frameRect(r, colors::buttonLight);
  canvas.drawHLine(r.left, r.right, r.bottom - 1, colors::buttonDarkShadow);
  canvas.drawVLine(r.right - 1, r.top, r.bottom, colors::buttonDarkShadow);
  const Rect inner = r.inflated(-1, -1);
  canvas.drawHLine(inner.left, inner.right - 1, inner.top, colors::buttonHighlight);
  canvas.drawVLine(inner.left, inner.top, inner.bottom - 1, colors::buttonHighlight);
  canvas.drawHLine(inner.left, inner.right, inner.bottom - 1, colors::buttonShadow);
  canvas.drawVLine(inner.right - 1, inner.top, inner.bottom, colors::buttonShadow);
  return r.inflated(-style::bevelWidth, -style::bevelWidth);
}

Rect drawTooltipFrame(Canvas& canvas, Rect r) {
  canvas.fillRect(r, colors::infoBackground);
  canvas.frameRect(r, colors::windowFrame);
  return r.inflated(-1, -1);
}

Rect drawWindowFrame(Canvas& canvas, Rect r) {
  // The dialog frame is a popup-style raised bevel with one ring of face inside.
  const Rect inside = drawPopupFrame(canvas, r);
  canvas.frameRect(inside, colors::buttonFace);
  return r.inflated(-style::windowFrameWidth, -style::windowFrameWidth);
}

void drawCaption(Canvas& canvas, Rect r, std::string_view title, const Font& font, CaptionLook look) {
  const bool active = look == CaptionLook::Active;
  fillGradient(canvas, r, active ? colors::activeCaption : colors::inactiveCaption,
               active ? colors::activeCaptionGradient : colors::inactiveCaptionGradient);
  const Rect textBox{r.left + kCaptionTextIndent, r.top, r.right, r.bottom};
  canvas.drawText(textBox, title, font, active ? colors::captionText : colors::inactiveCaptionText,
                  kItemFormat | TextFormat::NoPrefix);
}

void drawCloseButton(Canvas& canvas, Rect r, ButtonLook look) {
  const Rect content = drawButtonFace(canvas, r, look & (ButtonLook::Pressed | ButtonLook::Disabled));
  const int x0 = content.left + (content.width() - kCloseGlyphWidth) / 2;
  const int y0 = content.top + (content.height() - kCloseGlyphHeight) / 2;
  const bool disabled = hasLook(look, ButtonLook::Disabled);
  auto cross = [&](int dx, int dy, Color color) {
    // Two pixels wide on each diagonal, as the classic close glyph is.
    for (int i = 0; i < kCloseGlyphHeight; ++i) {
      const int y = y0 + dy + i;
      canvas.fillRect({x0 + dx + i, y, x0 + dx + i + 2, y + 1}, color);
      canvas.fillRect({x0 + dx + kCloseGlyphWidth - 2 - i, y, x0 + dx + kCloseGlyphWidth - i, y + 1}, color);
    }
  };
  if (disabled) cross(1, 1, colors::buttonHighlight);
  cross(0, 0, disabled ? colors::grayText : colors::buttonText);
}

}  // namespace layer
