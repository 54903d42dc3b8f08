// Attaching a bar (SetMenu) and where its items stand.
#include "menu_fixture.h"

namespace menu_test {
namespace {

// Checks what attaching a menu bar does to the owner window and where the bar's items can be hit.
// The cases compare window and client rectangles around a SetMenu call, then ask the layer's
// layout and hit test about points on the bar. No case opens a menu, so none needs a script or the
// menu loop.
class MenuBarTest : public MenuTest {};

TEST_F(MenuBarTest, SetMenuKeepsTheWindowAndShrinksTheClientArea) {
  HWND child = CreateWindowExA(0, kOwnerClass, "", WS_CHILD | WS_VISIBLE, 10, 20, 50, 30, owner_,
                               reinterpret_cast<HMENU>(7), nullptr, nullptr);
  RECT before{}, clientBefore{}, childBefore{};
  GetWindowRect(owner_, &before);
  GetClientRect(owner_, &clientBefore);
  GetWindowRect(child, &childBefore);
  HMENU menu = attachMenu();
  const int bar = GetSystemMetrics(SM_CYMENU);
  ASSERT_GT(bar, 0);
  RECT after{}, clientAfter{}, childAfter{};
  GetWindowRect(owner_, &after);
  GetClientRect(owner_, &clientAfter);
  GetWindowRect(child, &childAfter);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_EQ(clientAfter.bottom, clientBefore.bottom - bar);
  EXPECT_EQ(clientAfter.right, clientBefore.right);
  // The child's client position is fixed while the client origin moves down, so its screen
  // position must move by the bar's height.
  EXPECT_EQ(childAfter.top, childBefore.top + bar) << "children keep their client position";
  EXPECT_EQ(GetMenu(owner_), menu);
  EXPECT_EQ(ownerWindow().menuBarHeight, bar);

  // Detaching has to give the rows back, so the client height must equal the value taken before
  // the bar was attached.
  EXPECT_TRUE(SetMenu(owner_, nullptr));
  GetClientRect(owner_, &clientAfter);
  EXPECT_EQ(clientAfter.bottom, clientBefore.bottom);
  EXPECT_EQ(GetMenu(owner_), nullptr);
}

TEST_F(MenuBarTest, SetMenuRefusesWhatIsNotAMenuOrATopLevelWindow) {
  HWND child =
      CreateWindowExA(0, kOwnerClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owner_, nullptr, nullptr, nullptr);
  HMENU menu = LoadMenuA(nullptr, MAKEINTRESOURCEA(kMenuId));
  // The menu is valid here and the window is not in the next call reversed: each refusal then has
  // a single possible cause.
  EXPECT_FALSE(SetMenu(child, menu));
  EXPECT_FALSE(SetMenu(owner_, reinterpret_cast<HMENU>(0x1234)));
  EXPECT_EQ(GetMenu(owner_), nullptr);
}

TEST_F(MenuBarTest, HelpPopupStandsAtTheRightEnd) {
  attachMenu();
  layer::Window& window = ownerWindow();
  const int mid = window.menuBarHeight / 2;
  EXPECT_EQ(layer::menuBarItemAt(window, {2, mid}), 0) << "Things at the left end";
  EXPECT_EQ(layer::menuBarItemAt(window, {kOwnerWidth - 2, mid}), 1) << "About at the right end";
  EXPECT_EQ(layer::menuBarItemAt(window, {kOwnerWidth / 2, mid}), -1) << "nothing in between";
  // Rows count from 0, so a y equal to the bar's height is the first row under it.
  EXPECT_EQ(layer::menuBarItemAt(window, {2, window.menuBarHeight}), -1) << "below the bar";
  const std::vector<layer::Rect> boxes = layer::layoutMenuBar(window);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].left, 0);
  EXPECT_EQ(boxes[1].right, kOwnerWidth);
}

}  // namespace
}  // namespace menu_test
