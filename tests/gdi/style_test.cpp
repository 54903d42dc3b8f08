#include "gdi/font.h"
#include "gdi/style.h"
#include "gdi_test_util.h"

#include <gtest/gtest.h>

using namespace layer;

namespace {

constexpr Color kGround = 0x123456;  // a colour no style uses, to see what was painted

class StyleTest : public ::testing::Test {
 protected:
  Surface surface{60, 40, kGround};
  Canvas canvas{surface};
  Color at(int x, int y) const { return surface.pixel(x, y); }
};

struct PixelCase {
  int x, y;
  Color color;
};

}  // namespace

TEST_F(StyleTest, ButtonBevels) {
  struct Case {
    ButtonLook look;
    std::vector<PixelCase> pixels;
  };
  // A 50 x 20 button at the origin: last pixel is (49, 19).
  const Case cases[] = {
      {ButtonLook::Normal,
       {{0, 0, colors::white},
        {1, 1, colors::buttonLight},
        {49, 19, colors::black},
        {48, 18, colors::buttonShadow},
        {49, 0, colors::black},
        {25, 10, colors::buttonFace}}},
      {ButtonLook::Default,
       {{0, 0, colors::black},
        {1, 1, colors::white},
        {48, 18, colors::black},
        {47, 17, colors::buttonShadow},
        {49, 19, colors::black}}},
      {ButtonLook::Pressed,
       {{0, 0, colors::black},
        {1, 1, colors::buttonShadow},
        {48, 18, colors::buttonShadow},
        {2, 2, colors::buttonFace}}},
      {ButtonLook::Checked, {{0, 0, colors::black}, {49, 19, colors::white}, {1, 1, colors::buttonShadow}}},
  };
  for (const Case& c : cases) {
    surface.fill(kGround);
    drawButtonFace(canvas, {0, 0, 50, 20}, c.look);
    for (const PixelCase& p : c.pixels)
      EXPECT_EQ(at(p.x, p.y), p.color) << "look " << unsigned(c.look) << " at " << p.x << "," << p.y;
    EXPECT_EQ(at(50, 5), kGround);
  }
}

TEST_F(StyleTest, ButtonContentAndFocus) {
  const Rect normal = drawButtonFace(canvas, {0, 0, 50, 20}, ButtonLook::Normal);
  EXPECT_EQ(normal, (Rect{2, 2, 48, 18}));
  const Rect pressed = drawButtonFace(canvas, {0, 0, 50, 20}, ButtonLook::Pressed);
  EXPECT_EQ(pressed.topLeft(), (Point{3, 3}));  // caption nudged by one pixel
  drawButtonFace(canvas, {0, 0, 50, 20}, ButtonLook::Focused);
  // The dotted rectangle sits 3 pixels in: its corner is inverted face.
  EXPECT_EQ(at(3, 3), colors::buttonFace ^ 0xFFFFFF);
  EXPECT_EQ(at(4, 3), colors::buttonFace);
}

TEST_F(StyleTest, CheckBoxWell) {
  drawCheckBox(canvas, {0, 0, 13, 13}, ButtonLook::Normal);
  EXPECT_EQ(at(0, 0), colors::buttonShadow);
  EXPECT_EQ(at(1, 1), colors::buttonDarkShadow);
  EXPECT_EQ(at(12, 12), colors::white);
  EXPECT_EQ(at(11, 11), colors::buttonLight);
  EXPECT_EQ(at(6, 6), colors::window);
  EXPECT_EQ(at(13, 6), kGround);

  drawCheckBox(canvas, {0, 0, 13, 13}, ButtonLook::Checked);
  EXPECT_EQ(at(3, 5), colors::black);  // the tick's left arm
  EXPECT_EQ(at(9, 3), colors::black);  // its right tip
  EXPECT_EQ(at(3, 3), colors::window);

  drawCheckBox(canvas, {0, 0, 13, 13}, ButtonLook::Pressed);
  EXPECT_EQ(at(6, 6), colors::buttonFace);
  drawCheckBox(canvas, {0, 0, 13, 13}, ButtonLook::Disabled | ButtonLook::Checked);
  EXPECT_EQ(at(3, 5), colors::grayText);
}

TEST_F(StyleTest, CheckBoxScalesByWholePixels) {
  drawCheckBox(canvas, {0, 0, 26, 26}, ButtonLook::Checked);
  EXPECT_EQ(at(1, 1), colors::buttonShadow);  // two-pixel rings
  EXPECT_EQ(at(2, 2), colors::buttonDarkShadow);
  EXPECT_EQ(at(6, 10), colors::black);
  EXPECT_EQ(at(7, 11), colors::black);
}

TEST_F(StyleTest, RadioWellAndDot) {
  drawRadioButton(canvas, {0, 0, 13, 13}, ButtonLook::Normal);
  EXPECT_EQ(at(0, 0), kGround);  // round: corners untouched
  EXPECT_EQ(at(4, 0), colors::buttonShadow);
  EXPECT_EQ(at(6, 11), colors::white);
  EXPECT_EQ(at(5, 5), colors::window);
  drawRadioButton(canvas, {0, 0, 13, 13}, ButtonLook::Checked);
  EXPECT_EQ(at(5, 5), colors::black);
  EXPECT_EQ(at(4, 4), colors::window);  // the dot's corners are cut
}

TEST_F(StyleTest, Edges) {
  struct Case {
    Rect (*draw)(Canvas&, Rect);
    int width;
    std::vector<PixelCase> pixels;
  };
  const Case cases[] = {
      {drawSunkenEdge,
       2,
       {{0, 0, colors::buttonShadow}, {1, 1, colors::black}, {29, 19, colors::white}, {28, 18, colors::buttonLight}}},
      {drawStaticEdge, 1, {{0, 0, colors::buttonShadow}, {29, 19, colors::white}, {1, 1, kGround}}},
      {drawBorder, 1, {{0, 0, colors::black}, {29, 19, colors::black}, {1, 1, kGround}}},
  };
  for (const Case& c : cases) {
    surface.fill(kGround);
    const Rect inside = c.draw(canvas, {0, 0, 30, 20});
    EXPECT_EQ(inside, (Rect{0, 0, 30, 20}.inflated(-c.width, -c.width)));
    for (const PixelCase& p : c.pixels) EXPECT_EQ(at(p.x, p.y), p.color) << p.x << "," << p.y;
  }
}

TEST_F(StyleTest, WarningIcon) {
  drawWarningIcon(canvas, {10, 4});
  EXPECT_EQ(at(10 + 10, 4 + 24), colors::warningYellow);  // inside the triangle
  EXPECT_EQ(at(10 + 16, 4 + 14), colors::black);          // the bar of the "!"
  EXPECT_EQ(at(10 + 16, 4 + 24), colors::black);          // its dot
  EXPECT_EQ(at(10 + 1, 4 + 1), kGround);                  // corner outside
  EXPECT_EQ(gditest::countInk(surface, {10, 4, 42, 36}, kGround, gditest::Area::Outside), 0);
}

TEST_F(StyleTest, TooltipAndMenuColours) {
  const Rect inside = drawTooltipFrame(canvas, {0, 0, 40, 20});
  EXPECT_EQ(inside, (Rect{1, 1, 39, 19}));
  EXPECT_EQ(at(0, 0), colors::black);
  EXPECT_EQ(at(5, 5), colors::infoBackground);

  const Font& font = Font::get("MS Sans Serif", 8, 96);
  drawMenuItem(canvas, {0, 20, 60, 38}, "&Copy", font, MenuItemLook::Highlighted);
  EXPECT_EQ(at(1, 21), colors::highlight);
  EXPECT_GT(gditest::countInk(surface, {0, 20, 60, 38}, colors::highlight), 5);  // white text on navy
}
