// The viewer's pixels, byte for byte, against pictures kept in the sources:
// as it starts, and showing a value with some bit boxes ticked. As for the
// calculator, each state is compared as painted and again after a whole
// repaint, with the focus on a push button so no caret blinks.
#include <string>

#include "reference_pictures.h"
#include "resource.h"
#include "viewer_fixture.h"

namespace {

class ViewerPicturesTest : public ViewerDialogTest {
 protected:
  void SetUp() override {
    ViewerDialogTest::SetUp();
    std::string why;
    if (!referencePicturesApply(why)) GTEST_SKIP() << why;
  }

  void expectBothWays(const std::string& name) {
    SetFocus(GetDlgItem(dialog, IDC_SEND));
    test_input::pump(dialog);
    expectSameAsReference(dialog, name);
    InvalidateRect(dialog, nullptr, TRUE);
    test_input::pump(dialog);
    expectSameAsReference(dialog, name);
  }
};

TEST_F(ViewerPicturesTest, AsItStarts) { expectBothWays("pellix-idle"); }

TEST_F(ViewerPicturesTest, ShowingAValue) {
  setText(IDC_ARRIVED, "20080001");
  setText(IDC_AUXILIARY, "ff");
  click(IDC_ARRIVED_RADIO);
  click(IDC_BIN_CONVERT);
  click(IDC_BIT3);
  expectBothWays("pellix-value");
}

}  // namespace
