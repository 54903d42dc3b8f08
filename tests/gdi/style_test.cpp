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

// At the sizes higher DPIs ask for (13 pixels at 96, 16 at 120, 20 at 144,
// 26 at 192) the well takes the whole box with rings of one or two pixels,
// and the tick is drawn for the size: its columns step by single pixels,
// never in the pairs that repeating the 13-pixel drawing would make (only
// the two columns at the bottom of the V may share a top).
TEST(GlyphSizeTest, CheckBoxIsDrawnForItsSize) {
  struct Case {
    int size, ring;
  };
  for (const Case c : {Case{13, 1}, Case{16, 1}, Case{20, 2}, Case{26, 2}}) {
    SCOPED_TRACE(c.size);
    Surface surface(40, 40, kGround);
    Canvas canvas(surface);
    drawCheckBox(canvas, {0, 0, c.size, c.size}, ButtonLook::Checked);
    const int last = c.size - 1;
    EXPECT_EQ(surface.pixel(c.ring - 1, c.ring - 1), colors::buttonShadow);
    EXPECT_EQ(surface.pixel(c.ring, c.ring), colors::buttonDarkShadow);
    EXPECT_EQ(surface.pixel(last, last), colors::buttonHighlight);
    EXPECT_EQ(surface.pixel(last - c.ring, last - c.ring), colors::buttonLight);
    EXPECT_EQ(surface.pixel(c.size, c.size), kGround);
    EXPECT_EQ(surface.pixel(2 * c.ring, 2 * c.ring), colors::window);
    // The top of the tick in each column inside the well.
    std::vector<int> tops;
    for (int x = 2 * c.ring; x < c.size - 2 * c.ring; ++x) {
      int y = 2 * c.ring;
      while (y < c.size && surface.pixel(x, y) != colors::black) ++y;
      if (y < c.size - 2 * c.ring) tops.push_back(y);
    }
    ASSERT_GE(tops.size(), 5u);
    int repeats = 0;
    for (size_t k = 1; k < tops.size(); ++k) {
      EXPECT_LE(std::abs(tops[k] - tops[k - 1]), 1) << "column " << k;
      repeats += tops[k] == tops[k - 1];
    }
    EXPECT_LE(repeats, 1);
  }
}

TEST(GlyphSizeTest, RadioWellIsRoundAtEverySize) {
  struct Case {
    int box, diameter;
  };
  for (const Case c : {Case{13, 12}, Case{16, 15}, Case{20, 18}, Case{26, 24}}) {
    SCOPED_TRACE(c.box);
    Surface surface(40, 40, kGround);
    Canvas canvas(surface);
    drawRadioButton(canvas, {0, 0, c.box, c.box}, ButtonLook::Checked);
    const int mid = c.diameter / 2;
    EXPECT_EQ(surface.pixel(0, 0), kGround);  // round: the corners stay as they were
    EXPECT_EQ(surface.pixel(c.diameter - 1, c.diameter - 1), kGround);
    EXPECT_EQ(surface.pixel(mid, 0), colors::buttonShadow);  // the top of the outer ring
    EXPECT_EQ(surface.pixel(mid, c.diameter - 1), colors::buttonHighlight);
    EXPECT_EQ(surface.pixel(mid, c.diameter), kGround);
    EXPECT_EQ(surface.pixel(mid, mid), colors::black);  // the dot
    // The dot is round too: its own corners are cut.
    const int dotRadius = c.diameter / 6;
    EXPECT_NE(surface.pixel(mid - dotRadius, mid - dotRadius), colors::black);
  }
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
