// Pellix's compiled resources: the dialog template that makes the viewer's
// face and that the calculator's discovery relies on, and the menu.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dialog_resources.h"
#include "kernel/resources.h"
#include "resource.h"

namespace {

constexpr int kControlCount = 77;
constexpr WORD kLabelId = 0xFFFF;

int indexOfId(const layer::DialogTemplate& parsed, int id) {
  for (size_t i = 0; i < parsed.items.size(); ++i) {
    if (parsed.items[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

int indexOfText(const layer::DialogTemplate& parsed, const std::string& text) {
  for (size_t i = 0; i < parsed.items.size(); ++i) {
    if (parsed.items[i].text == text) return static_cast<int>(i);
  }
  return -1;
}

TEST(ViewerTemplateTest, HasTheCaptionStyleSizeAndFontButNoClassOrMenu) {
  const layer::DialogTemplate parsed = loadDialogTemplate(IDD_PELLIX);
  EXPECT_EQ(parsed.caption, "Pellix by Kestrum");
  EXPECT_EQ(parsed.style, static_cast<uint32_t>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
  EXPECT_EQ(parsed.cx, 322);
  EXPECT_EQ(parsed.cy, 121);
  EXPECT_EQ(parsed.pointSize, 8);
  EXPECT_EQ(parsed.faceName, "MS Sans Serif");
  EXPECT_TRUE(parsed.className.empty());
  EXPECT_EQ(parsed.classOrdinal, 0);
  EXPECT_TRUE(parsed.menu.empty());
  EXPECT_EQ(parsed.menuOrdinal, 0);
  ASSERT_EQ(parsed.items.size(), static_cast<size_t>(kControlCount));
  for (const layer::DialogItemTemplate& item : parsed.items) {
    EXPECT_EQ(item.style & (WS_CHILD | WS_VISIBLE), static_cast<uint32_t>(WS_CHILD | WS_VISIBLE))
        << "control " << item.id;
  }
}

// Columns run right to left, 20 units apart; bits 16 to 31 form the upper row.
TEST(ViewerTemplateTest, PlacesEachBitsLabelAndBoxInItsColumn) {
  const layer::DialogTemplate parsed = loadDialogTemplate(IDD_PELLIX);
  ASSERT_EQ(parsed.items.size(), static_cast<size_t>(kControlCount));
  const int boxIds[32] = {1040, 1071, 1073, 1074, 1075, 1076, 1080, 1081, 1082, 1083, 1084,
                          1085, 1086, 1087, 1088, 1089, 1090, 1091, 1092, 1093, 1094, 1095,
                          1096, 1097, 1098, 1099, 1100, 1101, 1102, 1103, 1104, 1105};
  const int firstBox = indexOfId(parsed, 1040);
  ASSERT_EQ(firstBox, 38);
  for (int bit = 0; bit < 32; ++bit) {
    const bool upper = bit >= 16;
    const int x = 305 - 20 * (upper ? bit - 16 : bit);
    const layer::DialogItemTemplate& label = parsed.items[bit];
    EXPECT_EQ(label.text, std::to_string(bit));
    EXPECT_EQ(label.id, kLabelId);
    EXPECT_EQ(label.className, "Static");
    EXPECT_EQ(label.style & ~(WS_CHILD | WS_VISIBLE), static_cast<uint32_t>(SS_CENTER | SS_CENTERIMAGE | WS_GROUP));
    EXPECT_EQ(std::tuple(label.x, label.y, label.cx, label.cy), std::tuple(x, upper ? 40 : 65, 10, 10))
        << "label of bit " << bit;

    const layer::DialogItemTemplate& box = parsed.items[firstBox + bit];
    EXPECT_EQ(box.id, boxIds[bit]);
    EXPECT_EQ(box.className, "Button");
    EXPECT_TRUE(box.text.empty());
    EXPECT_EQ(box.style & ~(WS_CHILD | WS_VISIBLE), static_cast<uint32_t>(BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP));
    EXPECT_EQ(std::tuple(box.x, box.y, box.cx, box.cy), std::tuple(x, upper ? 50 : 75, 10, 10)) << "box of bit " << bit;
  }
}

TEST(ViewerTemplateTest, KeepsTheOtherControlsInTheirOrderWithTheirStyles) {
  const layer::DialogTemplate parsed = loadDialogTemplate(IDD_PELLIX);
  ASSERT_EQ(parsed.items.size(), static_cast<size_t>(kControlCount));
  struct Expected {
    int index;
    WORD id;
    const char* className;
    const char* text;
    int x, y, cx, cy;
    uint32_t style;
  };
  const Expected expected[] = {
      {32, IDC_ARRIVED, "Edit", "", 5, 21, 55, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
      {33, kLabelId, "Static", "Arrived", 5, 10, 40, 10, SS_LEFT | WS_GROUP},
      {34, IDC_AUXILIARY, "Edit", "", 80, 21, 55, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
      {35, kLabelId, "Static", "Auxiliary", 80, 10, 40, 10, SS_LEFT | WS_GROUP},
      {36, IDC_BIN_CONVERT, "Button", "Bin Convert", 145, 5, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
      {37, IDC_HEX_CONVERT, "Button", "Hex Convert ", 205, 5, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
      {70, IDC_HEX_STRING, "Static", "", 191, 20, 124, 15,
       SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN | WS_BORDER | WS_GROUP},
      {71, IDC_ARRIVED_RADIO, "Button", "", 51, 10, 10, 10, BS_AUTORADIOBUTTON},
      {72, IDC_AUXILIARY_RADIO, "Button", "", 125, 10, 10, 10, BS_AUTORADIOBUTTON},
      {73, kLabelId, "Static", "Binary String", 20, 90, 40, 15, SS_LEFT | SS_CENTERIMAGE | WS_GROUP},
      {74, IDC_BINARY_STRING, "Static", "", 65, 90, 230, 15,
       SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN | WS_BORDER | WS_GROUP},
      {75, kLabelId, "Static", "Hex String", 145, 20, 40, 15, SS_LEFT | SS_CENTERIMAGE | WS_GROUP},
      {76, IDC_SEND, "Button", "Send", 265, 5, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
  };
  for (const Expected& e : expected) {
    const layer::DialogItemTemplate& item = parsed.items[e.index];
    EXPECT_EQ(item.id, e.id) << "control " << e.index;
    EXPECT_EQ(item.className, e.className) << "control " << e.index;
    EXPECT_EQ(item.text, e.text) << "control " << e.index;
    EXPECT_EQ(std::tuple(item.x, item.y, item.cx, item.cy), std::tuple(e.x, e.y, e.cx, e.cy)) << "control " << e.index;
    EXPECT_EQ(item.style & ~(WS_CHILD | WS_VISIBLE), e.style) << "control " << e.index;
  }
}

// The radio group runs from the hex string display (the WS_GROUP control
// before the radio buttons) up to the "Binary String" label.
TEST(ViewerTemplateTest, GroupsTheTwoRadioButtonsTogether) {
  const layer::DialogTemplate parsed = loadDialogTemplate(IDD_PELLIX);
  const int arrived = indexOfId(parsed, IDC_ARRIVED_RADIO);
  const int auxiliary = indexOfId(parsed, IDC_AUXILIARY_RADIO);
  const int groupEnd = indexOfText(parsed, "Binary String");
  ASSERT_GE(arrived, 0);
  ASSERT_EQ(auxiliary, arrived + 1);
  EXPECT_EQ(parsed.items[arrived - 1].id, IDC_HEX_STRING);
  EXPECT_TRUE(parsed.items[arrived - 1].style & WS_GROUP);
  EXPECT_EQ(groupEnd, auxiliary + 1);
  EXPECT_TRUE(parsed.items[groupEnd].style & WS_GROUP);
}

TEST(ViewerMenuTest, HasThingsOnTheLeftAndAboutAsTheHelpPopup) {
  const layer::ResourceEntry* entry = layer::findResource(MAKEINTRESOURCEA(IDM_PELLIX), RT_MENU);
  ASSERT_NE(entry, nullptr);
  std::vector<layer::MenuTemplateItem> bar;
  ASSERT_TRUE(layer::parseMenuTemplate(entry->data, entry->size, bar));
  ASSERT_EQ(bar.size(), 2u);
  EXPECT_EQ(bar[0].text, "Things");
  EXPECT_FALSE(bar[0].flags & layer::kMenuHelp);
  EXPECT_EQ(bar[1].text, "About");
  EXPECT_TRUE(bar[1].flags & layer::kMenuHelp);

  auto items = [](const layer::MenuTemplateItem& popup) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& item : popup.children) out.emplace_back(item.text, item.id);
    return out;
  };
  using Items = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(items(bar[0]), (Items{{"ResetLock", 40001}, {"SetZero", 40002}, {"SetOne", 40003}}));
  EXPECT_EQ(items(bar[1]), (Items{{"About", 40005}, {"Exit", 40006}}));
}

TEST(ViewerIconTest, HoldsEverySizeTheDesktopAsksFor) { expectProgramIcon(IDI_PELLIX); }

}  // namespace
