// A calculator built without the About picture: start-up warns exactly once,
// before the window is shown, and the About box still opens and closes.
#include <string>
#include <vector>

#include "calculator_dialog.h"
#include "calculator_fixture.h"
#include "modal_script.h"
#include "resource.h"

namespace {

using NoPictureTest = CalculatorDialogTest;

TEST_F(NoPictureTest, StartUpWarnsOnceBeforeTheWindowIsShown) {
  ASSERT_EQ(seenBoxes, (std::vector<SeenBox>{{"Error", "Load of resource BALLBMP failed."}}));
  ASSERT_EQ(seenOrigins.size(), 1u);
  EXPECT_EQ(seenOrigins[0].owner, dialog);
  EXPECT_FALSE(seenOrigins[0].ownerVisible);
  EXPECT_EQ(aboutBitmap, nullptr);
  // Start-up went on after the box: the menu is attached.
  EXPECT_NE(GetMenu(dialog), nullptr);
}

TEST_F(NoPictureTest, TheAboutBoxOpensAndClosesWithoutAPicture) {
  takeBoxes();
  startModalScript(
      [] {
        HWND box = FindWindowA("#32770", "Tarvok2.1 by Kestrum: tarvok@example.org");
        if (!box || !IsWindowVisible(box)) return StepResult::again;
        UpdateWindow(box);
        SendDlgItemMessageA(box, IDC_ABOUT_OK, BM_CLICK, 0, 0);
        return StepResult::done;
      },
      [] {
        ADD_FAILURE() << "the About box never appeared";
        if (HWND box = FindWindowA("#32770", "Tarvok2.1 by Kestrum: tarvok@example.org")) EndDialog(box, 0);
      });
  command(IDM_ABOUT);
  stopModalScript();
  EXPECT_TRUE(modalScriptDone());
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
}

}  // namespace
