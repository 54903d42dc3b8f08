#include "gdi/font.h"

#include <gtest/gtest.h>

using namespace layer;

TEST(Font, DialogFontKeepsTheOriginalBaseUnits) {
  struct Case {
    const char* face;
    int dpi;
    Size units;
  };
  const Case cases[] = {
      {"MS Sans Serif", 96, {6, 13}},
      {"MS Sans Serif", 192, {12, 26}},
      {"MS Shell Dlg", 96, {6, 13}},
      {"ms sans serif", 144, {9, 20}},
  };
  for (const Case& c : cases) {
    const Font& f = Font::get(c.face, 8, c.dpi);
    EXPECT_EQ(f.dialogBaseUnits(), c.units) << c.face << " " << c.dpi;
    EXPECT_EQ(f.height(), c.units.cy);
    EXPECT_EQ(f.ascent() + f.descent(), f.height());
    EXPECT_GT(f.descent(), 0);
  }
}

TEST(Font, OtherFacesMeasureTheirAlphabet) {
  const Font& f = Font::get("Courier New", 10, 96);
  const int alphabet = f.textWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(f.dialogBaseUnits().cx, (alphabet + 26) / 52);
  EXPECT_EQ(f.dialogBaseUnits().cy, f.height());
  EXPECT_GT(f.height(), 10);
}

TEST(Font, CachedPerFaceSizeAndDpi) {
  const Font& a = Font::get("MS Sans Serif", 8, 96);
  EXPECT_EQ(&a, &Font::get("MS Sans Serif", 8, 96));
  EXPECT_EQ(&a, &Font::get("ms sans serif", 0, 0));  // defaults: 8 points, 96 DPI
  EXPECT_NE(&a, &Font::get("MS Sans Serif", 8, 192));
  EXPECT_NE(&a, &Font::get("MS Sans Serif", 10, 96));
}

TEST(Font, GlyphsForWindows1252Bytes) {
  const Font& f = Font::get("MS Sans Serif", 8, 96);
  EXPECT_GT(f.glyph('A').coverage.size(), 0u);
  EXPECT_GT(f.charWidth(' '), 0);
  EXPECT_TRUE(f.glyph(' ').coverage.empty());
  EXPECT_EQ(f.charWidth('\n'), 0);               // control bytes take no room
  EXPECT_GT(f.glyph(0xE8).coverage.size(), 0u);  // e grave
  EXPECT_GT(f.glyph(0x80).coverage.size(), 0u);  // the euro sign lives at 0x80 in 1252
  EXPECT_EQ(f.textWidth("AB"), f.charWidth('A') + f.charWidth('B'));
}

TEST(Font, DoubleDpiIsAboutDoubleWidth) {
  const Font& small = Font::get("MS Sans Serif", 8, 96);
  const Font& big = Font::get("MS Sans Serif", 8, 192);
  const double ratio = double(big.textWidth("Hex Convert")) / small.textWidth("Hex Convert");
  EXPECT_NEAR(ratio, 2.0, 0.25);
}
