// The fixture script every_resource.rc is compiled by the build into this
// test program; these tests read it back through the runtime's lookup and
// parsers, so they check compiler and runtime against each other and against
// the documented binary forms.
#include <gtest/gtest.h>

#include "resource_test_support.h"

namespace {

using rctest::findById;
using rctest::intResource;

constexpr uint32_t kChildVisible = 0x50000000;  // WS_CHILD | WS_VISIBLE
constexpr uint16_t kItalian = 1040;
constexpr uint16_t kEnglishUs = 1033;

struct ExpectedItem {
  const char* className;
  const char* text;
  uint16_t textOrdinal;
  uint16_t id;
  uint32_t style;
  uint32_t exStyle;
  int16_t x, y, cx, cy;
};

// One row per control statement of the fixture, with the styles that
// Microsoft's RC documentation gives each statement by default.
const ExpectedItem kEveryControl[] = {
    {"Static", "Eax", 0, 0xFFFF, kChildVisible | 0x00020000, 0, 5, 5, 20, 10},       // LTEXT
    {"Static", "C", 0, 0xFFFF, kChildVisible | 0x00020001, 0, 35, 235, 10, 10},      // CTEXT
    {"Static", "R", 0, 1002, kChildVisible | 0x00020102, 0, 1, 2, 3, 4},             // RTEXT + SS_NOTIFY
    {"Edit", "", 0, 1001, kChildVisible | 0x00810080, 0, 5, 15, 65, 12},             // EDITTEXT
    {"Button", "M1", 0, 1019, kChildVisible | 0x00010000, 0, 145, 5, 15, 15},        // PUSHBUTTON
    {"Button", "OK", 0, 1, kChildVisible | 0x00000001, 0, 165, 5, 34, 14},           // DEFPUSHBUTTON, NOT WS_TABSTOP
    {"Button", "Check", 0, 1005, kChildVisible | 0x00010002, 0, 1, 1, 1, 1},         // CHECKBOX
    {"Button", "Check1", 0, 1001, kChildVisible | 0x00010003, 0, 60, 5, 10, 10},     // AUTOCHECKBOX
    {"Button", "Radio", 0, 1006, kChildVisible | 0x00010004, 0, 1, 1, 1, 1},         // RADIOBUTTON
    {"Button", "", 0, 1043, kChildVisible | 0x00000009, 0, 51, 10, 10, 10},          // AUTORADIOBUTTON, NOT WS_TABSTOP
    {"Button", "Group", 0, 1007, kChildVisible | 0x08000007, 0x200, 0, 0, 100, 50},  // GROUPBOX
    {"Button", "", 0, 1090, kChildVisible | 0x00011003, 0, 5, 50, 10, 10},           // CONTROL "Button"
    {"Button", "Multi", 0, 1088, kChildVisible | 0x00002000, 0x20000, 85, 10, 50, 20},  // CONTROL BUTTON
    {"Static", "", 0, 1042, kChildVisible | 0x00821201, 0, 191, 20, 124, 15},           // CONTROL "Static"
    {"Static", "", 7, 1050, kChildVisible | 0x00000003, 0, 16, -2, 0, 0},               // ordinal text
    {"MyClass", "c", 0, 1051, kChildVisible | 0x00001235, 0, 1, 1, 1, 1},               // own class
};

TEST(CompiledDialog, EveryControlStatementRoundTrips) {
  const layer::ResourceEntry* entry = findById(layer::kResourceTypeDialog, 101);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->language, kItalian);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(entry->data) % 4, 0u) << "templates must be DWORD aligned";
  layer::DialogTemplate dialog;
  ASSERT_TRUE(layer::parseDialogTemplate(entry->data, entry->size, dialog));
  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, and DS_SETFONT from FONT.
  EXPECT_EQ(dialog.style, 0x80C800C0u);
  EXPECT_EQ(dialog.cx, 217);
  EXPECT_EQ(dialog.cy, 271);
  EXPECT_EQ(dialog.caption, "Caff\xE8 \"quoted\" \x80");
  EXPECT_EQ(dialog.pointSize, 8);
  EXPECT_EQ(dialog.faceName, "MS Sans Serif");
  EXPECT_EQ(dialog.menuOrdinal, 102);
  EXPECT_TRUE(dialog.className.empty());
  EXPECT_EQ(dialog.classOrdinal, 0);
  ASSERT_EQ(dialog.items.size(), std::size(kEveryControl));
  for (size_t i = 0; i < dialog.items.size(); ++i) {
    const layer::DialogItemTemplate& item = dialog.items[i];
    const ExpectedItem& want = kEveryControl[i];
    SCOPED_TRACE("control " + std::to_string(i) + " (id " + std::to_string(want.id) + ")");
    EXPECT_EQ(item.className, want.className);
    EXPECT_EQ(item.text, want.text);
    EXPECT_EQ(item.textOrdinal, want.textOrdinal);
    EXPECT_EQ(item.id, want.id);
    EXPECT_EQ(item.style, want.style);
    EXPECT_EQ(item.exStyle, want.exStyle);
    EXPECT_EQ(item.x, want.x);
    EXPECT_EQ(item.y, want.y);
    EXPECT_EQ(item.cx, want.cx);
    EXPECT_EQ(item.cy, want.cy);
  }
}

TEST(CompiledDialog, DefaultsWithoutStyleOrFontAndOwnLanguage) {
  const layer::ResourceEntry* entry = findById(layer::kResourceTypeDialog, 106);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->language, kEnglishUs);
  layer::DialogTemplate dialog;
  ASSERT_TRUE(layer::parseDialogTemplate(entry->data, entry->size, dialog));
  EXPECT_EQ(dialog.style, 0x80880000u);  // WS_POPUP | WS_BORDER | WS_SYSMENU
  EXPECT_EQ(dialog.pointSize, 0);
  EXPECT_TRUE(dialog.faceName.empty());
  ASSERT_EQ(dialog.items.size(), 1u);
  EXPECT_EQ(dialog.items[0].style, kChildVisible);  // PUSHBUTTON with NOT WS_TABSTOP
}

TEST(CompiledMenu, PopupsItemsSeparatorAndHelp) {
  const layer::ResourceEntry* entry = findById(layer::kResourceTypeMenu, 102);
  ASSERT_NE(entry, nullptr);
  // MENUITEMTEMPLATEHEADER version 0, offset 0, then the first popup's option word.
  ASSERT_GE(entry->size, 6u);
  EXPECT_EQ(entry->data[0] | entry->data[1] | entry->data[2] | entry->data[3], 0);
  EXPECT_EQ(entry->data[4], layer::kMenuPopup);
  std::vector<layer::MenuTemplateItem> menu;
  ASSERT_TRUE(layer::parseMenuTemplate(entry->data, entry->size, menu));
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[0].text, "Things");
  EXPECT_EQ(menu[0].flags, layer::kMenuPopup);
  ASSERT_EQ(menu[0].children.size(), 3u);
  EXPECT_EQ(menu[0].children[0].id, 40001);
  EXPECT_EQ(menu[0].children[0].text, "ResetLock");
  EXPECT_EQ(menu[0].children[1].flags, layer::kMenuSeparator);
  EXPECT_EQ(menu[0].children[2].flags, layer::kMenuChecked | layer::kMenuGrayed);
  EXPECT_EQ(menu[1].text, "About");
  EXPECT_EQ(menu[1].flags, layer::kMenuPopup | layer::kMenuHelp);
  ASSERT_EQ(menu[1].children.size(), 2u);
  EXPECT_EQ(menu[1].children[1].id, 40006);
  EXPECT_EQ(menu[1].children[1].text, "Exit");
}

TEST(CompiledBitmap, NamedCaseInsensitivelyAndDecodes) {
  const layer::ResourceEntry* entry = layer::findResource("idb_bitmap", intResource(layer::kResourceTypeBitmap));
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->name, "IDB_BITMAP");
  EXPECT_EQ(entry->size, 70u - 14u);  // the .bmp without its file header
  layer::DecodedImage image;
  ASSERT_TRUE(layer::decodeDib(entry->data, entry->size, image));
  ASSERT_EQ(image.width, 2);
  ASSERT_EQ(image.height, 2);
  EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
}

TEST(ResourceLookup, IntegerStringAndWrongTypeKeys) {
  EXPECT_EQ(layer::findResource("#101", intResource(layer::kResourceTypeDialog)),
            findById(layer::kResourceTypeDialog, 101));
  EXPECT_EQ(findById(layer::kResourceTypeMenu, 101), nullptr);
  EXPECT_EQ(layer::findResource("IDB_BITMAP", intResource(layer::kResourceTypeDialog)), nullptr);
  EXPECT_EQ(layer::findResource(intResource(101), "DIALOG"), nullptr);
  EXPECT_EQ(layer::findResource("IDB_BITMAPX", intResource(layer::kResourceTypeBitmap)), nullptr);
}

TEST(CompiledIcon, GroupPicksTheBestImage) {
  const layer::ResourceEntry* group = findById(layer::kResourceTypeGroupIcon, 1);
  ASSERT_NE(group, nullptr);
  // GRPICONDIR of two 14-byte entries; the file left planes and bit counts zero,
  // the compiler fills them in from the images.
  ASSERT_EQ(group->size, 6u + 2 * 14u);
  EXPECT_EQ(group->data[6 + 6], 4);
  EXPECT_EQ(group->data[6 + 14 + 6], 32);

  struct Case {
    int wanted;
    int size;
    uint32_t topLeft;
    uint32_t topRight;
  };
  const Case cases[] = {
      {16, 16, 0xFFFF0000, 0x00000000},                                    // 4-bit image, right half masked out
      {24, 32, 0x800000FF, 0x800000FF},                                    // next larger size, its own alpha
      {32, 32, 0x800000FF, 0x800000FF}, {48, 32, 0x800000FF, 0x800000FF},  // nothing larger: the largest
      {8, 16, 0xFFFF0000, 0x00000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("wanted " + std::to_string(c.wanted));
    layer::DecodedImage image;
    ASSERT_TRUE(layer::decodeIconGroup(*group, c.wanted, image));
    ASSERT_EQ(image.width, c.size);
    ASSERT_EQ(image.height, c.size);
    EXPECT_EQ(image.pixels.front(), c.topLeft);
    EXPECT_EQ(image.pixels[c.size - 1], c.topRight);
  }
}

}  // namespace
