#include "gdi/canvas.h"
#include "gdi/font.h"
#include "gdi_test_util.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace layer;
using gditest::countInk;
using gditest::inkBounds;

namespace {

constexpr Color kGround = colors::buttonFace;
constexpr unsigned kOneLine = TextFormat::SingleLine;
// Narrower than "Send Request to Pellix" in the dialog font, so it must wrap.
constexpr int kNarrowBox = 90;

class TextTest : public ::testing::Test {
 protected:
  const Font& font = Font::get("MS Sans Serif", 8, 96);
  Surface surface{200, 80, kGround};
  Canvas canvas{surface};

  Rect drawAndBound(Rect box, std::string_view text, unsigned format) {
    surface.fill(kGround);
    canvas.drawText(box, text, font, colors::black, format);
    return inkBounds(surface, kGround);
  }
};

}  // namespace

TEST_F(TextTest, InkStaysInsideItsBox) {
  const Rect box{20, 20, 70, 40};  // narrower than the text: clipped, never spilling
  canvas.drawText(box, "A long line of text that does not fit", font, colors::black, kOneLine);
  EXPECT_GT(countInk(surface, box, kGround), 30);
  EXPECT_EQ(countInk(surface, box, kGround, gditest::Area::Outside), 0);
}

TEST_F(TextTest, NoClipLetsTextOutOfTheBox) {
  const Rect box{20, 20, 70, 40};
  canvas.drawText(box, "A long line of text that does not fit", font, colors::black, kOneLine | TextFormat::NoClip);
  EXPECT_GT(countInk(surface, box, kGround, gditest::Area::Outside), 0);
}

TEST_F(TextTest, CentredAndRightAlignment) {
  const Rect box{10, 10, 190, 30};
  const Rect left = drawAndBound(box, "Centre me", kOneLine);
  const Rect centred = drawAndBound(box, "Centre me", kOneLine | TextFormat::Center);
  const Rect right = drawAndBound(box, "Centre me", kOneLine | TextFormat::Right);
  EXPECT_LE(left.left - box.left, 2);
  EXPECT_LE(std::abs((centred.left - box.left) - (box.right - centred.right)), 3);
  EXPECT_LE(box.right - right.right, 3);
  EXPECT_EQ(left.width(), centred.width());
  EXPECT_EQ(left.width(), right.width());
}

TEST_F(TextTest, VerticalCentringOfASingleLine) {
  const Rect box{10, 0, 190, 80};
  const Rect ink = drawAndBound(box, "Mid", kOneLine | TextFormat::VCenter);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 40.0, font.height() / 2.0);
  const int returned =
      canvas.drawText(box, "Mid", font, colors::black, kOneLine | TextFormat::Bottom | TextFormat::CalcRect);
  EXPECT_EQ(returned, 80);  // offset from the top to the text's bottom, as DrawText returns
}

TEST_F(TextTest, MnemonicIsUnderlinedAndTakesNoRoom) {
  EXPECT_EQ(font.textWidth("File"), measureText("&File", font, kOneLine).cx);
  EXPECT_EQ(font.textWidth("&"), measureText("&&", font, kOneLine).cx);
  EXPECT_EQ(font.textWidth("&File"), measureText("&File", font, kOneLine | TextFormat::NoPrefix).cx);

  const Rect box{10, 10, 190, 10 + font.height()};
  const int underlineRow = box.top + font.ascent() + font.underlineOffset();
  const Rect underF{10, underlineRow, 10 + font.charWidth('F'), underlineRow + 1};
  drawAndBound(box, "&File", kOneLine);
  EXPECT_GE(countInk(surface, underF, kGround), font.charWidth('F') - 1);
  drawAndBound(box, "File", kOneLine);
  EXPECT_EQ(countInk(surface, underF, kGround), 0);
  drawAndBound(box, "&File", kOneLine | TextFormat::HidePrefix);
  EXPECT_EQ(countInk(surface, underF, kGround), 0);
}

TEST_F(TextTest, LineBreaksMakeLines) {
  struct Case {
    std::string_view text;
    unsigned format;
    int lines;
  };
  const Case cases[] = {
      {"one", 0, 1},
      {"a\r\nb\nc", 0, 3},
      {"a\r\nb\nc", kOneLine, 1},
      {"a\n\nb", 0, 3},
      {"Send Request to Pellix", TextFormat::WordBreak, 2},
      {"Send Request to Pellix", 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(measureText(c.text, font, c.format, kNarrowBox).cy, c.lines * font.height()) << c.text;
}

TEST_F(TextTest, WordWrapDrawsTwoLinesInTheBox) {
  const Rect box{10, 5, 10 + kNarrowBox, 70};
  const int height =
      canvas.drawText(box, "Send Request to Pellix", font, colors::black, TextFormat::WordBreak | TextFormat::Center);
  EXPECT_EQ(height, 2 * font.height());
  const Rect firstLine{box.left, box.top, box.right, box.top + font.height()};
  const Rect secondLine{box.left, firstLine.bottom, box.right, firstLine.bottom + font.height()};
  EXPECT_GT(countInk(surface, firstLine, kGround), 20);
  EXPECT_GT(countInk(surface, secondLine, kGround), 20);
  EXPECT_EQ(countInk(surface, box, kGround, gditest::Area::Outside), 0);
}

TEST_F(TextTest, AWordLongerThanTheBoxIsBrokenNotLost) {
  const Size size = measureText("Abcdefghijklmnop", font, TextFormat::WordBreak, 30);
  EXPECT_GT(size.cy, font.height());
  EXPECT_LE(size.cx, 30);
}

TEST_F(TextTest, CalcRectMeasuresWithoutDrawing) {
  const Rect box{10, 10, 60, 20};
  const Rect need = calcTextRect(box, "Two\nlines", font, TextFormat::CalcRect);
  EXPECT_EQ(need.top, 10);
  EXPECT_EQ(need.height(), 2 * font.height());
  EXPECT_EQ(need.width(), std::max(font.textWidth("Two"), font.textWidth("lines")));
  canvas.drawText(box, "Two\nlines", font, colors::black, TextFormat::CalcRect);
  EXPECT_EQ(countInk(surface, surface.bounds(), kGround), 0);
}

TEST_F(TextTest, TabsExpandOnlyWhenAsked) {
  const int plain = measureText("a\tb", font, kOneLine).cx;
  const int expanded = measureText("a\tb", font, kOneLine | TextFormat::ExpandTabs).cx;
  // Without ExpandTabs the tab takes no room; it only parts the two letters,
  // which may cost the pixel of spacing correction a direct pair gets.
  EXPECT_NEAR(plain, font.textWidth("ab"), 1);
  EXPECT_EQ(expanded, 8 * font.dialogBaseUnits().cx + font.charWidth('b'));
}

TEST_F(TextTest, DisabledTextIsEmbossed) {
  canvas.drawDisabledText({10, 10, 190, 40}, "Disabled", font, kOneLine);
  EXPECT_GT(countInk(surface, surface.bounds(), kGround), 0);
  int white = 0, gray = 0;
  for (int y = 0; y < surface.height(); ++y)
    for (int x = 0; x < surface.width(); ++x) {
      white += surface.pixel(x, y) == colors::white;
      gray += surface.pixel(x, y) == colors::grayText;
    }
  EXPECT_GT(white, 5);
  EXPECT_GT(gray, 5);
}

// The dialogs were laid out for the original font: the substitute must fit the same boxes.
TEST(TextFit, LabelsFitTheirDialogBoxes) {
  struct Case {
    std::string_view text;
    int boxWidth96;
    int lines;
  };
  // Push buttons lose their bevel and a pixel of air on each side.
  constexpr int kButtonInset = 6;
  const Case cases[] = {
      {"Send Request to Pellix", 112 - kButtonInset, 2},
      {"Reset Comunication", 75 - kButtonInset, 2},
      {"Hex Convert ", 75 - kButtonInset, 1},
      {"Recived", 52, 1},
      // The viewer's labels are 40 units wide and one line (SS_CENTERIMAGE).
      {"Binary String", 60, 1},
      {"Hex String", 60, 1},
      {"Auxiliary", 60, 1},
  };
  for (int dpi : {96, 192}) {
    const Font& font = Font::get("MS Sans Serif", 8, dpi);
    for (const Case& c : cases) {
      const int width = c.boxWidth96 * dpi / 96;
      const Size need = measureText(c.text, font, TextFormat::WordBreak, width);
      EXPECT_LE(need.cy, c.lines * font.height()) << c.text << " at " << dpi;
      EXPECT_LE(need.cx, width) << c.text << " at " << dpi;
    }
  }
}
