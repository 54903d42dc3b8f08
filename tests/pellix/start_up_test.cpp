// The viewer's window as it starts, its routing, its menu and its keyboard.
#include <string>
#include <vector>

#include "bit_grid.h"
#include "resource.h"
#include "viewer_dialog.h"
#include "viewer_fixture.h"

namespace {

const std::string kThirtyTwoZeros = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";

using StartUpTest = ViewerDialogTest;

TEST_F(StartUpTest, ShowsAnAllZeroValue) {
  EXPECT_EQ(text(IDC_BINARY_STRING), kThirtyTwoZeros);
  EXPECT_EQ(text(IDC_HEX_STRING), "0");
  EXPECT_EQ(gridValue(), 0u);
  EXPECT_EQ(currentValue, 0u);
  EXPECT_EQ(text(IDC_ARRIVED), "");
  EXPECT_EQ(text(IDC_AUXILIARY), "");
  EXPECT_FALSE(checked(IDC_ARRIVED_RADIO));
  EXPECT_FALSE(checked(IDC_AUXILIARY_RADIO));
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_ARRIVED));
  EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(StartUpTest, IsFoundByTheStandardDialogClassAndItsCaption) {
  char className[64] = {};
  char caption[64] = {};
  GetClassNameA(dialog, className, sizeof className);
  GetWindowTextA(dialog, caption, sizeof caption);
  EXPECT_STREQ(className, "#32770");
  EXPECT_STREQ(caption, "Pellix by Kestrum");
  EXPECT_EQ(FindWindowA("#32770", "Pellix by Kestrum"), dialog);
}

TEST_F(StartUpTest, AttachesMenu102WithThingsFirstAndAboutLast) {
  HMENU bar = GetMenu(dialog);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  char title[32] = {};
  GetMenuStringA(bar, 0, title, sizeof title, MF_BYPOSITION);
  EXPECT_STREQ(title, "Things");
  GetMenuStringA(bar, 1, title, sizeof title, MF_BYPOSITION);
  EXPECT_STREQ(title, "About");
  HMENU things = GetSubMenu(bar, 0);
  HMENU about = GetSubMenu(bar, 1);
  ASSERT_EQ(GetMenuItemCount(things), 3);
  ASSERT_EQ(GetMenuItemCount(about), 2);
  EXPECT_EQ(GetMenuItemID(things, 0), 40001u);
  EXPECT_EQ(GetMenuItemID(things, 1), 40002u);
  EXPECT_EQ(GetMenuItemID(things, 2), 40003u);
  EXPECT_EQ(GetMenuItemID(about, 0), 40005u);
  EXPECT_EQ(GetMenuItemID(about, 1), 40006u);
}

TEST_F(StartUpTest, RegistersBothLinkMessages) {
  EXPECT_EQ(requestMessageId, RegisterWindowMessageA("wm_request"));
  EXPECT_EQ(operatorMessageId, RegisterWindowMessageA("wm_operator"));
  EXPECT_NE(requestMessageId, operatorMessageId);
  EXPECT_GE(requestMessageId, 0xC000u);
}

TEST_F(StartUpTest, AClickOnOneRadioButtonClearsTheOther) {
  click(IDC_AUXILIARY_RADIO);
  EXPECT_TRUE(checked(IDC_AUXILIARY_RADIO));
  EXPECT_FALSE(checked(IDC_ARRIVED_RADIO));
  click(IDC_ARRIVED_RADIO);
  EXPECT_TRUE(checked(IDC_ARRIVED_RADIO));
  EXPECT_FALSE(checked(IDC_AUXILIARY_RADIO));
  click(IDC_AUXILIARY_RADIO);
  EXPECT_TRUE(checked(IDC_AUXILIARY_RADIO));
  EXPECT_FALSE(checked(IDC_ARRIVED_RADIO));
}

// Tab walks the tab stops in template order and never reaches a radio button.
TEST_F(StartUpTest, TabSkipsTheRadioButtons) {
  std::vector<int> expected = {IDC_AUXILIARY, IDC_BIN_CONVERT, IDC_HEX_CONVERT};
  for (int bit = 0; bit < kBitCount; ++bit) expected.push_back(boxOfBit(bit));
  expected.push_back(IDC_SEND);
  expected.push_back(IDC_ARRIVED);

  SetFocus(GetDlgItem(dialog, IDC_ARRIVED));
  std::vector<int> visited;
  for (size_t step = 0; step < expected.size(); ++step) {
    pressKey(VK_TAB);
    visited.push_back(GetDlgCtrlID(GetFocus()));
  }
  EXPECT_EQ(visited, expected);
}

TEST_F(StartUpTest, EscapeAndEnterDoNothing) {
  click(IDC_ARRIVED_RADIO);
  setText(IDC_ARRIVED, "1F");
  SetFocus(GetDlgItem(dialog, IDC_ARRIVED));
  pressKey(VK_ESCAPE);
  pressKey(VK_RETURN);
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(text(IDC_ARRIVED), "1F");
  EXPECT_TRUE(checked(IDC_ARRIVED_RADIO));
  EXPECT_EQ(text(IDC_HEX_STRING), "0");
  EXPECT_TRUE(takeBoxes().empty());
  // The keys arrive as IDCANCEL and IDOK, which the viewer leaves alone.
  EXPECT_EQ(viewerDialogProc(dialog, WM_COMMAND, IDCANCEL, 0), FALSE);
  EXPECT_EQ(viewerDialogProc(dialog, WM_COMMAND, IDOK, 0), FALSE);
}

TEST_F(StartUpTest, UnknownCommandsAnswerFalseAndChangeNothing) {
  click(IDC_AUXILIARY_RADIO);
  const WPARAM unknown[] = {MAKEWPARAM(IDC_ARRIVED, EN_CHANGE),
                            IDC_AUXILIARY,
                            IDC_ARRIVED_RADIO,
                            IDC_AUXILIARY_RADIO,
                            IDC_HEX_STRING,
                            40004,
                            0xFFFF};
  for (WPARAM wParam : unknown) {
    EXPECT_EQ(viewerDialogProc(dialog, WM_COMMAND, wParam, 0), FALSE) << LOWORD(wParam);
  }
  EXPECT_TRUE(checked(IDC_AUXILIARY_RADIO));
  EXPECT_EQ(text(IDC_BINARY_STRING), kThirtyTwoZeros);
  EXPECT_TRUE(takeBoxes().empty());
  // Known commands answer TRUE whatever the notification code says.
  EXPECT_EQ(viewerDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDM_SETONE, 1), 0), TRUE);
  EXPECT_EQ(text(IDC_HEX_STRING), "FFFFFFFF");
}

TEST_F(StartUpTest, AboutShowsTheAuthorsMessage) {
  command(IDM_ABOUT);
  EXPECT_EQ(takeBoxes(),
            (std::vector<SeenBox>{{"Pellix by Kestrum", "Mail me at pellix@example.org\nUn saluto alla Pomrel ;)"}}));
  EXPECT_TRUE(IsWindowVisible(dialog));
}

}  // namespace
