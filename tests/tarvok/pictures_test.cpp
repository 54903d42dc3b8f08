// The calculator's pixels, byte for byte, against pictures kept in the
// sources: as it starts, after an operation that sets flags, with a menu
// open and with a message box up. Each state is compared twice: as the
// controls painted it on their own, and once more after the whole dialog
// was invalidated and painted again, so the partial and the whole repaint
// must both give the same bytes.
//
// The focus stays on a push button, whose look does not blink; a focused
// edit's caret would depend on the clock.
#include <string>

#include "calculator_fixture.h"
#include "user/menu_internal.h"
#include "modal_script.h"
#include "reference_pictures.h"
#include "resource.h"

namespace {

constexpr char kBoxCaption[] = "Error 3";

class CalculatorPicturesTest : public CalculatorDialogTest {
 protected:
  void SetUp() override {
    CalculatorDialogTest::SetUp();
    std::string why;
    if (!referencePicturesApply(why)) GTEST_SKIP() << why;
    SetFocus(GetDlgItem(dialog, IDC_ADD));
    test_input::pump(dialog);
  }
  void TearDown() override {
    stopModalScript();
    CalculatorDialogTest::TearDown();
  }

  void expectBothWays(HWND window, const std::string& name) {
    expectSameAsReference(window, name);
    InvalidateRect(window, nullptr, TRUE);
    test_input::pump(window);
    expectSameAsReference(window, name);
  }
};

TEST_F(CalculatorPicturesTest, AsItStarts) { expectBothWays(dialog, "tarvok-idle"); }

TEST_F(CalculatorPicturesTest, AfterAnOperationThatSetsFlags) {
  setRegisters({{IDC_EAX, "FFFFFFFF"}, {IDC_EBX, "1"}, {IDC_ECX, "DEADBEEF"}, {IDC_RECIVED, "1A"}});
  tickOnly({IDC_EAX_BOX, IDC_EBX_BOX});
  click(IDC_ADD);
  ASSERT_EQ(shownFlags(), "CPZA");
  test_input::pump(dialog);
  expectBothWays(dialog, "tarvok-flags");
}

TEST_F(CalculatorPicturesTest, WithTheFirstMenuOpen) {
  bool shot = false;
  startModalScript(
      [&] {
        HWND popup = layer::popupWindowFor(dialog);
        if (popup == nullptr || !IsWindowVisible(popup)) return StepResult::again;
        test_input::pump();
        expectBothWays(popup, "tarvok-menu-popup");
        expectSameAsReference(dialog, "tarvok-menu-bar");
        shot = true;
        test_input::tap(dialog, VK_ESCAPE);
        test_input::tap(dialog, VK_ESCAPE);
        return StepResult::done;
      },
      [&] {
        ADD_FAILURE() << "the menu never opened";
        test_input::tap(dialog, VK_ESCAPE);
        test_input::tap(dialog, VK_ESCAPE);
      });
  test_input::tap(dialog, VK_F10);
  test_input::tap(dialog, VK_DOWN);
  test_input::pumpUntil([] { return modalScriptDone(); }, std::chrono::seconds(30));
  test_input::pump(dialog);
  EXPECT_TRUE(shot);
}

TEST_F(CalculatorPicturesTest, WithAMessageBoxUp) {
  stopBoxWatcher();
  bool shot = false;
  startModalScript(
      [&] {
        HWND box = FindWindowA("#32770", kBoxCaption);
        if (box == nullptr || !IsWindowVisible(box)) return StepResult::again;
        test_input::pump();
        expectBothWays(box, "tarvok-box");
        shot = true;
        SendDlgItemMessageA(box, IDOK, BM_CLICK, 0, 0);
        return StepResult::done;
      },
      [] {
        ADD_FAILURE() << "the box never appeared";
        if (HWND box = FindWindowA("#32770", kBoxCaption)) SendDlgItemMessageA(box, IDOK, BM_CLICK, 0, 0);
      });
  click(IDC_SEND_TO_REGISTER);
  EXPECT_TRUE(shot);
  EXPECT_EQ(FindWindowA("#32770", kBoxCaption), nullptr);
}

}  // namespace
