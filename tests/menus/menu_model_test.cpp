// The menu objects LoadMenuA builds from a template, and the calls that read
// and change them.
#include "menu_fixture.h"

namespace menu_test {
namespace {

// Checks the menu objects without opening a menu: how a template turns into a bar with popups, how
// items are found by command or position, and how state changes and destruction show through the
// handles. Most cases load their own copy of the fixture's resource and never attach it to the
// owner. The MenuMnemonic cases use plain strings and a hand-built menu, so they need neither
// window nor desktop.
class MenuModelTest : public MenuTest {};

TEST_F(MenuModelTest, TemplateBecomesBarWithPopups) {
  HMENU bar = LoadMenuA(nullptr, MAKEINTRESOURCEA(kMenuId));
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFFFFFu) << "a popup has no command id";
  HMENU things = GetSubMenu(bar, 0);
  HMENU about = GetSubMenu(bar, 1);
  ASSERT_NE(things, nullptr);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(GetMenuItemCount(things), 4);
  EXPECT_EQ(GetMenuItemID(things, 0), kResetLock);
  // A separator has id 0, which differs from the 0xFFFFFFFF given for a popup or a missing
  // position.
  EXPECT_EQ(GetMenuItemID(things, 1), 0u) << "the separator";
  EXPECT_EQ(GetMenuItemID(things, 3), kSetOne);
  EXPECT_EQ(GetMenuItemID(about, 1), kExit);
  EXPECT_EQ(GetSubMenu(things, 0), nullptr) << "a command has no popup";
  EXPECT_EQ(GetSubMenu(bar, 2), nullptr);
  EXPECT_EQ(GetMenuItemID(bar, 5), 0xFFFFFFFFu);
  // The separator is reported as one, the help flag is kept.
  const layer::Menu* thingsMenu = layer::findMenu(things);
  ASSERT_NE(thingsMenu, nullptr);
  EXPECT_TRUE(layer::isSeparator(thingsMenu->items[1]));
  EXPECT_TRUE(layer::findMenu(bar)->items[1].flags & MF_HELP);
}

TEST_F(MenuModelTest, MissingResourceGivesNoMenu) {
  EXPECT_EQ(LoadMenuA(nullptr, MAKEINTRESOURCEA(999)), nullptr);
  EXPECT_EQ(GetMenuItemCount(nullptr), -1);
}

TEST_F(MenuModelTest, StringsByCommandAndByPosition) {
  HMENU bar = LoadMenuA(nullptr, MAKEINTRESOURCEA(kMenuId));
  char text[32];
  // The count includes the ampersand but not the terminator: "Set&Zero" gives 8.
  EXPECT_EQ(GetMenuStringA(bar, kSetZero, text, sizeof text, MF_BYCOMMAND), 8);
  EXPECT_STREQ(text, "Set&Zero") << "found inside the popup";
  EXPECT_EQ(GetMenuStringA(bar, 1, text, sizeof text, MF_BYPOSITION), 6);
  EXPECT_STREQ(text, "&About");
  char small[4];
  // Four bytes hold three characters and the terminator, so "E&xit" is cut to "E&x" and the result
  // is 3, not the full 5.
  EXPECT_EQ(GetMenuStringA(bar, kExit, small, sizeof small, MF_BYCOMMAND), 3);
  EXPECT_STREQ(small, "E&x") << "cut to the buffer, terminated";
  EXPECT_EQ(GetMenuStringA(bar, kExit, nullptr, 0, MF_BYCOMMAND), 5) << "no buffer: the length";
  EXPECT_EQ(GetMenuStringA(bar, 40004, text, sizeof text, MF_BYCOMMAND), 0) << "there is no 40004";
}

TEST_F(MenuModelTest, EnableMenuItemAnswersThePreviousState) {
  HMENU bar = LoadMenuA(nullptr, MAKEINTRESOURCEA(kMenuId));
  // MF_ENABLED is 0, so a result of 0 means the item was enabled before; a missing item has to
  // answer -1 to be told apart from it.
  EXPECT_EQ(EnableMenuItem(bar, kSetOne, MF_BYCOMMAND | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
  EXPECT_EQ(EnableMenuItem(bar, kSetOne, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  HMENU things = GetSubMenu(bar, 0);
  EXPECT_EQ(EnableMenuItem(things, 0, MF_BYPOSITION | MF_DISABLED), static_cast<BOOL>(MF_ENABLED));
  EXPECT_FALSE(layer::isItemEnabled(layer::findMenu(things)->items[0]));
  EXPECT_EQ(EnableMenuItem(bar, 40004, MF_BYCOMMAND | MF_GRAYED), -1);
}

TEST_F(MenuModelTest, DestroyMenuTakesItsPopups) {
  HMENU bar = LoadMenuA(nullptr, MAKEINTRESOURCEA(kMenuId));
  HMENU things = GetSubMenu(bar, 0);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_EQ(GetMenuItemCount(bar), -1);
  // The popup's handle was obtained before the bar was destroyed, so this shows the popup went
  // with its parent.
  EXPECT_EQ(GetMenuItemCount(things), -1);
  EXPECT_FALSE(DestroyMenu(bar));
  HMENU again = LoadMenuA(nullptr, MAKEINTRESOURCEA(kMenuId));
  EXPECT_NE(again, bar) << "a destroyed handle is not handed out again";
}

TEST(MenuMnemonic, AmpersandMarksTheLetter) {
  EXPECT_EQ(layer::mnemonicOf("Set&One"), 'O');
  EXPECT_EQ(layer::mnemonicOf("&about"), 'A');
  // A doubled ampersand is a literal one and marks nothing, so the search goes on to the C.
  EXPECT_EQ(layer::mnemonicOf("Fish && &Chips"), 'C');
  EXPECT_EQ(layer::mnemonicOf("Plain"), 0);
  EXPECT_EQ(layer::mnemonicOf("Trailing&"), 0);
}

TEST(MenuMnemonic, UnmarkedItemsAnswerToTheirFirstLetterAndRepeatsCycle) {
  layer::Menu menu;
  menu.items = {{0, 1, "About", nullptr},
                {MF_SEPARATOR, 0, "", nullptr},
                {0, 2, "E&xit", nullptr},
                {0, 3, "another", nullptr},
                {0, 4, "&Edit", nullptr}};
  EXPECT_EQ(layer::findMnemonic(menu, 'a', -1), 0);
  // The last argument is the current item, -1 for none. The search starts behind it: from 0 it
  // passes the separator and "E&xit" and stops at "another", index 3. From 3 it passes "&Edit" and
  // wraps to "About", index 0.
  EXPECT_EQ(layer::findMnemonic(menu, 'A', 0), 3) << "the next one after the current";
  EXPECT_EQ(layer::findMnemonic(menu, 'A', 3), 0) << "wrapping round";
  EXPECT_EQ(layer::findMnemonic(menu, 'E', -1), 4) << "E&xit answers to x, not to its first letter";
  EXPECT_EQ(layer::findMnemonic(menu, 'X', -1), 2);
  EXPECT_EQ(layer::findMnemonic(menu, 'Q', -1), -1);
}

}  // namespace
}  // namespace menu_test
