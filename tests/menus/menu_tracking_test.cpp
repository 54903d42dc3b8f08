// The menu loop driven by the mouse and the keyboard: what opens, what is
// chosen, what the owner is told, and that a cancelled menu sends nothing.
#include "menu_fixture.h"

namespace menu_test {
namespace {

using layer::PointerAction;

// Drives an open menu with pointer and key input and checks the tracking state, the popup and the
// messages the owner receives. Each case queues steps in a Script: one step delivers input, and a
// later one checks its effect, since the menu loop must run in between. After run() returns, the
// menu has closed and posted messages have been dispatched, so the recorded commands can be
// compared. A case has to close its menu by a choice or a cancel, or the script ends at its time
// limit with a failure.
class MenuTrackingTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // The base SetUp must come first because it creates the owner. attachMenu also clears the
    // recorded messages, so a case sees only what its own input caused.
    menu_ = attachMenu();
  }

  // Checks the tracking state as well as the window's visibility, so a popup shown for another bar
  // item does not count.
  bool popupShows(int barIndex) {
    return layer::tracking().active && layer::tracking().popupOpen && layer::tracking().barIndex == barIndex &&
           IsWindowVisible(popup());
  }

  // Whether any pixel of bar item `index` has the selection colour.
  bool barItemHighlighted(int index) {
    // Reads the pixels already painted on the owner's surface, so it tests the drawing and not the
    // tracking state. One matching pixel is enough; right and bottom are exclusive.
    const layer::Rect r = layer::layoutMenuBar(ownerWindow()).at(index);
    const layer::Surface& surface = ownerWindow().top->surface;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        if (surface.pixel(x, y) == layer::colors::highlight) return true;
      }
    }
    return false;
  }

  HMENU menu_ = nullptr;
};

TEST_F(MenuTrackingTest, ClickOpensThePopupAndAClickOnAnItemChoosesIt) {
  Script script;
  script.then([&] { click(owner_, barItemCentre(0)); }).then([&] {
    EXPECT_TRUE(popupShows(0)) << "the release on the bar leaves the popup open";
    RECT popupRect{}, ownerRect{};
    GetWindowRect(popup(), &popupRect);
    GetWindowRect(owner_, &ownerRect);
    EXPECT_EQ(popupRect.left, ownerRect.left) << "under its bar item";
    EXPECT_EQ(popupRect.top, ownerRect.top + GetSystemMetrics(SM_CYMENU));
    // The item's centre can only be worked out while the popup is open, which is why it is
    // computed inside the step. Item 3 is Set&One, as the separator counts as item 1.
    click(popup(), popupItemCentre(3));
  });
  script.run();
  EXPECT_FALSE(layer::tracking().active);
  EXPECT_FALSE(IsWindowVisible(popup()));
  EXPECT_EQ(commands(), std::vector<WPARAM>{MAKEWPARAM(kSetOne, 0)});
  // The command comes after WM_EXITMENULOOP, so the owner handles it with the menu already closed.
  const std::vector<UINT> expected{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND};
  EXPECT_EQ(menuMessages(), expected);
  // These indexes count all recorded messages, including WM_MENUSELECT, which menuMessages()
  // leaves out. They fit only as long as no selection is reported before the popup is announced.
  EXPECT_EQ(seen()[1].wParam, reinterpret_cast<WPARAM>(menu_)) << "WM_INITMENU names the bar";
  EXPECT_EQ(seen()[2].wParam, reinterpret_cast<WPARAM>(GetSubMenu(menu_, 0)));
  EXPECT_EQ(LOWORD(seen()[2].lParam), 0) << "WM_INITMENUPOPUP names the position";
}

// GetMenuItemRect: a bar item where the bar draws it, an item of a
// drop-down menu where its open popup draws it, and nothing for the items of
// a menu that is closed.
TEST_F(MenuTrackingTest, EachItemHasItsOwnRectangleWhileItIsShown) {
  HMENU things = GetSubMenu(menu_, 0), about = GetSubMenu(menu_, 1);
  RECT owner{}, rect{};
  GetWindowRect(owner_, &owner);
  const std::vector<layer::Rect> bar = layer::layoutMenuBar(ownerWindow());
  for (UINT i = 0; i < bar.size(); ++i) {
    SCOPED_TRACE("bar item " + std::to_string(i));
    ASSERT_TRUE(GetMenuItemRect(owner_, menu_, i, &rect));
    EXPECT_EQ(rect.left, owner.left + bar[i].left);
    EXPECT_EQ(rect.right, owner.left + bar[i].right);
    EXPECT_GE(rect.top, owner.top);
    EXPECT_LE(rect.bottom, owner.top + GetSystemMetrics(SM_CYMENU));
  }
  // rect still holds the result for the last bar item from the loop.
  EXPECT_EQ(rect.right, owner.left + kOwnerWidth) << "About at the right end of the bar";
  EXPECT_FALSE(GetMenuItemRect(owner_, menu_, static_cast<UINT>(bar.size()), &rect)) << "past the last bar item";
  EXPECT_FALSE(GetMenuItemRect(owner_, things, 0, &rect)) << "an item of a closed menu";

  Script script;
  script.then([&] { click(owner_, barItemCentre(0)); }).then([&] {
    // A failed ASSERT leaves only this lambda, not the test. The click that closes the menu is
    // then skipped, and a menu still open stays so until the script's time limit.
    ASSERT_TRUE(popupShows(0));
    RECT popupRect{}, previous{};
    GetWindowRect(popup(), &popupRect);
    for (int i = 0; i < GetMenuItemCount(things); ++i) {
      SCOPED_TRACE("Things item " + std::to_string(i));
      ASSERT_TRUE(GetMenuItemRect(owner_, things, static_cast<UINT>(i), &rect));
      EXPECT_TRUE(rect.left >= popupRect.left && rect.right <= popupRect.right && rect.top >= popupRect.top &&
                  rect.bottom <= popupRect.bottom)
          << "inside the popup";
      if (i > 0) {
        EXPECT_EQ(rect.top, previous.bottom) << "right below the item before it";
      }
      // The popup's own hit test finds this item in the middle of it.
      const layer::Point middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
      // GetMenuItemRect and popupItemAt both work in screen coordinates, so the middle can be
      // passed on unchanged.
      EXPECT_EQ(layer::popupItemAt(popup(), middle), i);
      previous = rect;
    }
    EXPECT_FALSE(GetMenuItemRect(owner_, things, static_cast<UINT>(GetMenuItemCount(things)), &rect));
    EXPECT_FALSE(GetMenuItemRect(owner_, about, 0, &rect)) << "the other menu is closed";
    // Choosing an item closes the menu, which lets the script finish and sets up the closed-menu
    // check after it.
    click(popup(), popupItemCentre(3));
  });
  script.run();
  EXPECT_FALSE(GetMenuItemRect(owner_, things, 0, &rect)) << "the menu has closed again";
}

TEST_F(MenuTrackingTest, PressDragAndReleaseChooses) {
  Script script;
  // Only a press, without a release: the button stays down while the pointer moves from the bar
  // into the popup.
  script.then([&] { pointer(owner_, PointerAction::Press, barItemCentre(1)); })
      .then([&] {
        EXPECT_TRUE(popupShows(1));
        pointer(popup(), PointerAction::Move, popupItemCentre(1));
      })
      .then([&] {
        EXPECT_EQ(layer::popupHighlight(popup()), 1);
        // The release makes the choice. Item 1 of About is E&xit, hence kExit below.
        pointer(popup(), PointerAction::Release, popupItemCentre(1));
      });
  script.run();
  EXPECT_EQ(commands(), std::vector<WPARAM>{MAKEWPARAM(kExit, 0)});
}

TEST_F(MenuTrackingTest, MovingOverTheBarSwitchesPopupsAndAClickElsewhereCancels) {
  Script script;
  script.then([&] { click(owner_, barItemCentre(0)); })
      .then([&] { pointer(owner_, PointerAction::Move, barItemCentre(1)); })
      .then([&] {
        EXPECT_TRUE(popupShows(1)) << "the About popup replaced Things";
        RECT popupRect{}, ownerRect{};
        GetWindowRect(popup(), &popupRect);
        GetWindowRect(owner_, &ownerRect);
        const layer::Rect about = layer::layoutMenuBar(ownerWindow()).at(1);
        EXPECT_EQ(popupRect.left, ownerRect.left + about.left) << "under the right-end item";
        // This point lies below the bar, on the owner and not on the popup, so the click cancels.
        click(owner_, layer::Point{20, 150});
      });
  script.run();
  EXPECT_FALSE(layer::tracking().active);
  EXPECT_TRUE(commands().empty());
  for (const Seen& s : seen()) EXPECT_NE(s.message, WM_LBUTTONDOWN) << "the cancelling click is the menu's";
  // Two WM_INITMENUPOPUP inside one WM_ENTERMENULOOP and WM_EXITMENULOOP pair: switching popups
  // stays in the same loop.
  const std::vector<UINT> expected{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_INITMENUPOPUP, WM_EXITMENULOOP};
  EXPECT_EQ(menuMessages(), expected);
}

TEST_F(MenuTrackingTest, SecondClickOnTheOpenItemClosesIt) {
  Script script;
  // The same click has opposite effects: it opens the popup when closed and ends the whole menu
  // when that item's popup is open.
  script.then([&] { click(owner_, barItemCentre(0)); }).then([&] { click(owner_, barItemCentre(0)); });
  script.run();
  EXPECT_FALSE(layer::tracking().active);
  EXPECT_TRUE(commands().empty());
}

TEST_F(MenuTrackingTest, SeparatorsAndGreyItemsAreNotChosen) {
  // The command is looked up from the bar and found inside its popup, so the popup's handle is not
  // needed.
  EnableMenuItem(menu_, kSetZero, MF_BYCOMMAND | MF_GRAYED);
  Script script;
  script.then([&] { click(owner_, barItemCentre(0)); })
      .then([&] { click(popup(), popupItemCentre(1)); })
      .then([&] { click(popup(), popupItemCentre(2)); })
      .then([&] {
        EXPECT_TRUE(popupShows(0)) << "still open";
        // The first Escape closes the popup, the second leaves the bar. Without both the menu
        // would stay open and the script would time out.
        press(VK_ESCAPE);
        press(VK_ESCAPE);
      });
  script.run();
  EXPECT_TRUE(commands().empty());
}

TEST_F(MenuTrackingTest, AltAloneSelectsTheBarAndArrowsAndEnterChoose) {
  Script script;
  script.then([&] { press(VK_MENU); })
      .then([&] {
        EXPECT_TRUE(layer::tracking().active);
        EXPECT_EQ(layer::tracking().barIndex, 0);
        EXPECT_FALSE(layer::tracking().popupOpen) << "Alt only selects";
        // The bar's state and its drawing are checked apart, since a change of barIndex does not
        // by itself prove a repaint.
        EXPECT_TRUE(barItemHighlighted(0));
        press(VK_RIGHT);
      })
      .then([&] {
        EXPECT_EQ(layer::tracking().barIndex, 1);
        EXPECT_TRUE(barItemHighlighted(1));
        EXPECT_FALSE(barItemHighlighted(0));
        press(VK_DOWN);
      })
      .then([&] {
        EXPECT_TRUE(popupShows(1));
        EXPECT_EQ(layer::popupHighlight(popup()), 0) << "opened from the keyboard: first item";
        press(VK_DOWN);
      })
      .then([&] {
        EXPECT_EQ(layer::popupHighlight(popup()), 1);
        // Enter takes the highlighted item, here index 1 of About.
        press(VK_RETURN);
      });
  script.run();
  EXPECT_EQ(commands(), std::vector<WPARAM>{MAKEWPARAM(kExit, 0)});
  EXPECT_FALSE(barItemHighlighted(1)) << "the bar is drawn plain again";
}

TEST_F(MenuTrackingTest, ArrowsSkipSeparatorsAndWrap) {
  Script script;
  script.then([&] { press(VK_F10); })
      .then([&] { press(VK_DOWN); })
      .then([&] {
        EXPECT_EQ(layer::popupHighlight(popup()), 0);
        press(VK_DOWN);
      })
      .then([&] {
        EXPECT_EQ(layer::popupHighlight(popup()), 2) << "over the separator";
        // From item 2 the first Up passes the separator to item 0 and the second wraps to item 3.
        press(VK_UP);
        press(VK_UP);
      })
      .then([&] {
        EXPECT_EQ(layer::popupHighlight(popup()), 3) << "from the first item up to the last";
        press(VK_LEFT);
      })
      .then([&] {
        EXPECT_TRUE(popupShows(1)) << "Left wraps to the last popup and opens it";
        // F10 ends the whole menu even with a popup open, unlike Escape, which would need two
        // presses.
        press(VK_F10);
      });
  script.run();
  EXPECT_FALSE(layer::tracking().active);
  EXPECT_TRUE(commands().empty());
}

TEST_F(MenuTrackingTest, EscapeClosesOneLevelAtATime) {
  Script script;
  script.then([&] { altChord('T', "t"); })
      .then([&] {
        EXPECT_TRUE(popupShows(0)) << "Alt+T opens Things";
        EXPECT_EQ(layer::popupHighlight(popup()), 0);
        // One Escape per step, so that the state between the two levels can be checked.
        press(VK_ESCAPE);
      })
      .then([&] {
        EXPECT_TRUE(layer::tracking().active);
        EXPECT_FALSE(layer::tracking().popupOpen);
        EXPECT_EQ(layer::tracking().barIndex, 0);
        press(VK_ESCAPE);
      });
  script.run();
  EXPECT_FALSE(layer::tracking().active);
  EXPECT_TRUE(commands().empty());
}

TEST_F(MenuTrackingTest, MnemonicLetterInThePopupChooses) {
  Script script;
  // The letter alone chooses "Set&One": neither Alt nor Enter is needed once the popup is open.
  script.then([&] { altChord('T', "t"); }).then([&] { press('O'); });
  script.run();
  EXPECT_EQ(commands(), std::vector<WPARAM>{MAKEWPARAM(kSetOne, 0)});
}

TEST_F(MenuTrackingTest, AltAgainClosesTheMenuWithoutReopeningIt) {
  Script script;
  script.then([&] { press(VK_MENU); }).then([&] { press(VK_MENU); });
  script.run();
  EXPECT_FALSE(layer::tracking().active);
  // A single WM_ENTERMENULOOP shows that the second Alt did not start another menu, and the
  // absence of WM_INITMENUPOPUP that no popup opened.
  const std::vector<UINT> expected{WM_ENTERMENULOOP, WM_INITMENU, WM_EXITMENULOOP};
  EXPECT_EQ(menuMessages(), expected);
}

TEST_F(MenuTrackingTest, MenuSelectReportsEachNewHighlightAndTheClose) {
  constexpr UINT kHilite = 0x0080;
  Script script;
  script.then([&] { press(VK_MENU); }).then([&] { press(VK_DOWN); }).then([&] { press(VK_DOWN); }).then([&] {
    press(VK_ESCAPE);
    press(VK_ESCAPE);
  });
  script.run();
  const LPARAM bar = reinterpret_cast<LPARAM>(menu_);
  const LPARAM things = reinterpret_cast<LPARAM>(GetSubMenu(menu_, 0));
  // The low word is the position for an item with a popup and the command id otherwise; the high
  // word holds the flags. For kSetZero, 40002 or 0x9C42, that makes 0x00809C42. The last entry,
  // flags 0xFFFF with no menu, reports the close. Comparing the whole list also rules out repeated
  // reports.
  const std::vector<std::pair<WPARAM, LPARAM>> expected{
      {MAKEWPARAM(0, MF_POPUP | kHilite), bar},   // Alt: the bar's first item
      {MAKEWPARAM(kResetLock, kHilite), things},  // Down opens it: its first item
      {MAKEWPARAM(kSetZero, kHilite), things},    // over the separator
      {MAKEWPARAM(0, MF_POPUP | kHilite), bar},   // Escape: back on the bar
      {MAKEWPARAM(0, 0xFFFF), 0},                 // closed
  };
  EXPECT_EQ(selections(), expected);
}

TEST_F(MenuTrackingTest, AnOwnerDestroyedBeforeItsMenuLoopRanLeavesNoMenuOpen) {
  // No script is running yet, so the owner is destroyed before a loop has worked on this press.
  pointer(owner_, PointerAction::Press, barItemCentre(0));
  DestroyWindow(owner_);
  // Stored in owner_ so that the keys below go to the new window and TearDown destroys it. menu_
  // keeps the handle attached to the earlier owner and is not used here.
  owner_ = makeOwner();
  attachMenu();
  Script script;
  script.then([&] { press(VK_MENU); }).then([&] {
    EXPECT_TRUE(layer::tracking().active);
    // Tracking state left from the destroyed window would show up here as the wrong owner.
    EXPECT_EQ(layer::tracking().owner, owner_);
    press(VK_ESCAPE);
  });
  script.run();
  EXPECT_FALSE(layer::tracking().active);
}

TEST_F(MenuTrackingTest, QuitEndsTheMenuAndReachesTheProgramsLoop) {
  Script script;
  // The second step runs from a timer tick inside the menu loop, so that loop is the first to meet
  // WM_QUIT.
  script.then([&] { press(VK_MENU); }).then([&] { PostQuitMessage(3); });
  script.run();
  EXPECT_FALSE(layer::tracking().active);
  // The script's own GetMessageA must still receive WM_QUIT to record the 3. If the menu loop kept
  // the message, the script would end normally and the code would stay -1.
  EXPECT_EQ(script.quitCode(), 3) << "the menu loop put WM_QUIT back";
}

}  // namespace
}  // namespace menu_test
