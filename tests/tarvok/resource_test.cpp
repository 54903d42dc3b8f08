// The calculator's compiled resources: the dialog 101 that makes its face,
// the About box 106, the menu 108, the About picture and the icon.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "control_table.h"
#include "dialog_resources.h"
#include "kernel/resources.h"
#include "resource.h"

namespace {

constexpr uint16_t kItalian = MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN);
constexpr uint32_t kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

uint16_t readU16(const unsigned char* data) { return static_cast<uint16_t>(data[0] | (data[1] << 8)); }

TEST(CalculatorTemplateTest, HasTheCaptionStyleSizeAndFontButNoClassOrMenu) {
  const layer::DialogTemplate parsed = loadDialogTemplate(IDD_TARVOK);
  EXPECT_EQ(parsed.caption, "Tarvok 2.1");
  EXPECT_EQ(parsed.style, kDialogStyle);
  EXPECT_EQ(parsed.cx, 217);
  EXPECT_EQ(parsed.cy, 271);
  EXPECT_EQ(parsed.pointSize, 8);
  EXPECT_EQ(parsed.faceName, "MS Sans Serif");
  EXPECT_TRUE(parsed.className.empty());
  EXPECT_EQ(parsed.classOrdinal, 0);
  EXPECT_TRUE(parsed.menu.empty());
  EXPECT_EQ(parsed.menuOrdinal, 0);
}

TEST(CalculatorTemplateTest, HoldsTheSixtySixControlsInTemplateOrder) {
  const layer::DialogTemplate parsed = loadDialogTemplate(IDD_TARVOK);
  ASSERT_EQ(parsed.items.size(), static_cast<size_t>(kExpectedControlCount));
  for (int i = 0; i < kExpectedControlCount; ++i) {
    const ExpectedControl& expected = kExpectedControls[i];
    const layer::DialogItemTemplate& item = parsed.items[i];
    SCOPED_TRACE("control " + std::to_string(i) + " \"" + expected.text + "\"");
    EXPECT_EQ(item.id, static_cast<uint16_t>(expected.id));
    EXPECT_EQ(item.className, expected.className);
    EXPECT_EQ(item.text, expected.text);
    EXPECT_EQ(item.style, expected.style);
    EXPECT_EQ(item.exStyle, 0u);
    EXPECT_EQ(item.x, expected.x);
    EXPECT_EQ(item.y, expected.y);
    EXPECT_EQ(item.cx, expected.cx);
    EXPECT_EQ(item.cy, expected.cy);
  }
}

TEST(AboutTemplateTest, IsItalianWithOnePlainOkButton) {
  uint16_t language = 0;
  const layer::DialogTemplate parsed = loadDialogTemplate(IDD_ABOUT, &language);
  EXPECT_EQ(language, kItalian);
  const std::string prefix = "Tarvok2.1 by Kestrum: ";
  EXPECT_EQ(parsed.caption.compare(0, prefix.size(), prefix), 0) << parsed.caption;
  EXPECT_NE(parsed.caption.find("@example.org"), std::string::npos) << parsed.caption;
  EXPECT_EQ(parsed.style, kDialogStyle);
  EXPECT_EQ(parsed.x, 0);
  EXPECT_EQ(parsed.y, 0);
  EXPECT_EQ(parsed.cx, 202);
  EXPECT_EQ(parsed.cy, 126);
  EXPECT_EQ(parsed.faceName, "MS Sans Serif");
  EXPECT_EQ(parsed.pointSize, 8);
  EXPECT_TRUE(parsed.className.empty() && parsed.menu.empty());
  ASSERT_EQ(parsed.items.size(), 1u);
  const layer::DialogItemTemplate& ok = parsed.items[0];
  EXPECT_EQ(ok.id, 1033);
  EXPECT_EQ(ok.className, "Button");
  EXPECT_EQ(ok.text, "OK");
  // Not the default button, no tab stop.
  EXPECT_EQ(ok.style, static_cast<uint32_t>(WS_CHILD | WS_VISIBLE));
  EXPECT_EQ(ok.x, 165);
  EXPECT_EQ(ok.y, 5);
  EXPECT_EQ(ok.cx, 34);
  EXPECT_EQ(ok.cy, 14);
}

TEST(CalculatorMenuTest, HasToolsAndAboutWithTheirCommands) {
  const layer::ResourceEntry* entry = layer::findResource(MAKEINTRESOURCEA(IDM_TARVOK), RT_MENU);
  ASSERT_NE(entry, nullptr);
  std::vector<layer::MenuTemplateItem> menu;
  ASSERT_TRUE(layer::parseMenuTemplate(entry->data, entry->size, menu));
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[0].text, "Tools");
  EXPECT_EQ(menu[1].text, "About");
  ASSERT_EQ(menu[0].children.size(), 2u);
  ASSERT_EQ(menu[1].children.size(), 2u);
  const struct {
    const layer::MenuTemplateItem& item;
    const char* text;
    uint16_t id;
  } items[] = {
      {menu[0].children[0], "Quorvex", 40001},
      {menu[0].children[1], "Pellix", 40004},
      {menu[1].children[0], "About", 40002},
      {menu[1].children[1], "Exit", 40003},
  };
  for (const auto& row : items) {
    EXPECT_EQ(row.item.text, row.text);
    EXPECT_EQ(row.item.id, row.id) << row.text;
    EXPECT_EQ(row.item.flags, 0) << row.text;
  }
}

// The picture is named by a string, not a number, and is an uncompressed
// 24-bit DIB of 304 by 206 pixels.
TEST(AboutPictureTest, IsAnItalian24BitBitmapOfTheBoxSize) {
  const layer::ResourceEntry* entry = layer::findResource("IDB_BITMAP", RT_BITMAP);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->nameId, 0);
  EXPECT_EQ(entry->language, kItalian);
  ASSERT_GE(entry->size, 40u);
  EXPECT_EQ(readU16(entry->data + 14), 24);                                             // biBitCount
  EXPECT_EQ(entry->data[16] | entry->data[17] | entry->data[18] | entry->data[19], 0);  // BI_RGB
  layer::DecodedImage image;
  ASSERT_TRUE(layer::decodeDib(entry->data, entry->size, image));
  EXPECT_EQ(image.width, 304);
  EXPECT_EQ(image.height, 206);
  // A drawn picture, not a blank: more than one colour.
  bool varied = false;
  for (uint32_t pixel : image.pixels) varied = varied || pixel != image.pixels[0];
  EXPECT_TRUE(varied);
}

TEST(CalculatorIconTest, HoldsEverySizeTheDesktopAsksFor) { expectProgramIcon(IDI_TARVOK); }

}  // namespace
