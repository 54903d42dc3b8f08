// Renders every look the style painter knows, and text at 96 and 192 DPI,
// into one PNG, so a person can check the renderer by eye.
//   gdi_sampler OUT.png

#include "gdi/canvas.h"
#include "gdi/font.h"
#include "gdi/png.h"
#include "gdi/style.h"

#include <cstdio>
#include <string_view>

using namespace layer;

namespace {

constexpr int kWidth = 760;
constexpr int kHeight = 560;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kGap = 8;
constexpr unsigned kButtonText = TextFormat::Center | TextFormat::VCenter | TextFormat::SingleLine;
constexpr unsigned kMultiLine = TextFormat::Center | TextFormat::WordBreak;

void drawButton(Canvas& c, Rect r, std::string_view text, const Font& font, ButtonLook look) {
  const Rect content = drawButtonFace(c, r, look);
  if (hasLook(look, ButtonLook::Disabled))
    c.drawDisabledText(content, text, font, kButtonText);
  else
    c.drawText(content, text, font, colors::buttonText, kButtonText);
}

// A multi-line button centres its wrapped text vertically itself, as the Button control does.
void drawMultiLineButton(Canvas& c, Rect r, std::string_view text, const Font& font) {
  Rect content = drawButtonFace(c, r, ButtonLook::Normal).inflated(-1, 0);
  const Size need = measureText(text, font, kMultiLine, content.width());
  content.top += (content.height() - need.cy) / 2;
  c.drawText(content, text, font, colors::buttonText, kMultiLine);
}

void drawButtons(Canvas& c, const Font& font, int y) {
  const std::pair<ButtonLook, std::string_view> looks[] = {
      {ButtonLook::Normal, "Normal"},
      {ButtonLook::Default, "&Default"},
      {ButtonLook::Default | ButtonLook::Focused, "Focused"},
      {ButtonLook::Pressed | ButtonLook::Focused, "Pressed"},
      {ButtonLook::Checked, "Checked"},
      {ButtonLook::Disabled, "Disabled"},
  };
  int x = kGap;
  for (const auto& [look, text] : looks) {
    drawButton(c, Rect::fromPointSize({x, y}, {kButtonWidth, kButtonHeight}), text, font, look);
    x += kButtonWidth + kGap;
  }
  y += kButtonHeight + kGap;
  drawMultiLineButton(c, Rect::fromPointSize({kGap, y}, {112, 30}), "Send Request to Pellix", font);
  drawMultiLineButton(c, Rect::fromPointSize({kGap + 120, y}, {75, 30}), "Reset Comunication", font);
  drawButton(c, Rect::fromPointSize({kGap + 203, y}, {75, kButtonHeight}), "Hex Convert ", font, ButtonLook::Normal);
  c.drawText(Rect::fromPointSize({kGap + 286, y}, {52, 13}), "Recived", font, colors::windowText, 0);
  c.frameRect(Rect::fromPointSize({kGap + 286, y}, {52, 13}).inflated(1, 1), 0xFF0000);
}

void drawChecks(Canvas& c, const Font& font, int y) {
  const ButtonLook looks[] = {ButtonLook::Normal,   ButtonLook::Checked,
                              ButtonLook::Pressed,  ButtonLook::Pressed | ButtonLook::Checked,
                              ButtonLook::Disabled, ButtonLook::Disabled | ButtonLook::Checked};
  int x = kGap;
  for (ButtonLook look : looks) {
    drawCheckBox(c, Rect::fromPointSize({x, y}, {13, 13}), look);
    drawRadioButton(c, Rect::fromPointSize({x, y + 20}, {13, 13}), look);
    x += 24;
  }
  c.drawText({x, y, x + 100, y + 13}, "&Check box", font, colors::windowText, 0);
  c.drawFocusRect(Rect{x, y, x + measureText("Check box", font, 0).cx, y + 13}.inflated(1, 0));
  c.drawDisabledText({x, y + 20, x + 100, y + 33}, "&Radio (disabled)", font, 0);
}

void drawEdges(Canvas& c, const Font& font, int y) {
  Rect edit = Rect::fromPointSize({kGap, y}, {120, 21});
  c.fillRect(edit, colors::window);
  const Rect inside = drawSunkenEdge(c, edit);
  c.drawText(inside.inflated(-1, 0), "1234ABCD", font, colors::windowText,
             TextFormat::SingleLine | TextFormat::VCenter);
  Rect stat = Rect::fromPointSize({kGap + 130, y}, {120, 21});
  c.drawText(drawStaticEdge(c, stat), "Sunken static", font, colors::windowText,
             TextFormat::SingleLine | TextFormat::VCenter | TextFormat::Center);
  Rect bord = Rect::fromPointSize({kGap + 260, y}, {120, 21});
  c.fillRect(bord, colors::window);
  c.drawText(drawBorder(c, bord), "Bordered", font, colors::windowText,
             TextFormat::SingleLine | TextFormat::VCenter | TextFormat::Center);
  drawWarningIcon(c, {kGap + 400, y - 6});
  Rect tip = Rect::fromPointSize({kGap + 450, y}, {140, 34});
  c.drawText(drawTooltipFrame(c, tip).inflated(-2, -1), "Tooltip text that\r\nbreaks lines", font, colors::infoText, 0);
}

void drawMenus(Canvas& c, const Font& font, int y) {
  const std::string_view bar[] = {"&File", "&Edit", "&Help"};
  int x = kGap;
  for (int i = 0; i < 3; ++i) {
    const int w = menuBarItemWidth(bar[i], font);
    drawMenuBarItem(c, Rect::fromPointSize({x, y}, {w, 18}), bar[i], font,
                    i == 1 ? MenuItemLook::Highlighted : MenuItemLook::Normal);
    x += w;
  }
  const Rect popup = Rect::fromPointSize({kGap, y + 20}, {160, 4 + 3 * 18 + 9});
  Rect inside = drawPopupFrame(c, popup);
  drawMenuItem(c, Rect::fromPointSize(inside.topLeft(), {inside.width(), 18}), "&Copy\tCtrl+C", font,
               MenuItemLook::Highlighted);
  drawMenuItem(c, Rect::fromPointSize({inside.left, inside.top + 18}, {inside.width(), 18}), "&Paste\tCtrl+V", font,
               MenuItemLook::Disabled);
  drawMenuSeparator(c, Rect::fromPointSize({inside.left, inside.top + 36}, {inside.width(), 9}));
  drawMenuItem(c, Rect::fromPointSize({inside.left, inside.top + 45}, {inside.width(), 18}), "E&xit", font,
               MenuItemLook::Normal);

  const Rect win = Rect::fromPointSize({kGap + 200, y}, {260, 90});
  const Rect client = drawWindowFrame(c, win);
  const Rect caption{client.left, client.top, client.right, client.top + 18};
  drawCaption(c, caption, "Active caption", font, CaptionLook::Active);
  drawCloseButton(c, {caption.right - 18, caption.top + 2, caption.right - 2, caption.bottom - 2}, ButtonLook::Normal);
  const Rect win2 = Rect::fromPointSize({kGap + 470, y}, {260, 40});
  const Rect client2 = drawWindowFrame(c, win2);
  drawCaption(c, {client2.left, client2.top, client2.right, client2.top + 18}, "Inactive caption", font,
              CaptionLook::Inactive);
}

void drawTextSamples(Canvas& c, const Font& font, int x, int y, int width) {
  const std::string_view sample = "The quick brown fox jumps over the lazy dog. 0123456789 \xC0\xE8\xFC\x80 &&Amp";
  c.fillRect({x, y, x + width, y + 3 * font.height() + 4}, colors::window);
  c.drawText({x, y, x + width, y + 400}, sample, font, colors::windowText, TextFormat::WordBreak);
}

}  // namespace

int main(int argc, char** argv) {
  const char* out = argc > 1 ? argv[1] : "sampler.png";
  Surface surface(kWidth, kHeight, colors::buttonFace);
  Canvas c(surface);
  const Font& font96 = Font::get("MS Sans Serif", 8, 96);
  drawButtons(c, font96, kGap);
  drawChecks(c, font96, 80);
  drawEdges(c, font96, 130);
  drawMenus(c, font96, 180);
  drawTextSamples(c, font96, kGap, 290, 360);
  drawTextSamples(c, Font::get("Courier New", 10, 96), kGap + 380, 290, 360);

  // The same at 192 DPI, on a canvas whose origin is moved, as a window's would be.
  const Font& font192 = Font::get("MS Sans Serif", 8, 192);
  Canvas big(surface, {0, 340}, surface.bounds());
  drawButton(big, Rect::fromPointSize({kGap, 0}, {150, 46}), "&Default", font192, ButtonLook::Default);
  drawCheckBox(big, Rect::fromPointSize({kGap + 160, 8}, {26, 26}), ButtonLook::Checked);
  drawRadioButton(big, Rect::fromPointSize({kGap + 196, 8}, {26, 26}), ButtonLook::Checked);
  drawTextSamples(big, font192, kGap, 60, 700);
  if (!writePng(surface, out)) {
    std::fprintf(stderr, "gdi_sampler: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
