// Controls by id: texts (at most N-1 characters copied, the count returned),
// check states, radio ranges.
#include <cstring>

#include "dialogs_fixture.h"

namespace layer::testing {
namespace {

class DialogItemsTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    dialog_ = CreateDialogParamA(instance(), MAKEINTRESOURCEA(IDD_FORM), nullptr, scriptedDialogProc,
                                 reinterpret_cast<LPARAM>(&script_));
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    DialogsTest::TearDown();
  }
  DialogScript script_;
  HWND dialog_ = nullptr;
};

constexpr const char* kTwentyCharacters = "ABCDEFGHIJKLMNOPQRST";

struct TextCase {
  int bufferSize;
  UINT expectedCount;
  const char* expectedText;
};

TEST_F(DialogItemsTest, GetDlgItemTextCopiesAtMostSizeMinusOneAndReturnsTheCount) {
  ASSERT_TRUE(SetDlgItemTextA(dialog_, IDC_NAME, kTwentyCharacters));
  const TextCase cases[] = {
      {15, 14, "ABCDEFGHIJKLMN"},  // the programs' field buffer
      {21, 20, kTwentyCharacters}, {100, 20, kTwentyCharacters}, {2, 1, "A"}, {1, 0, ""},
  };
  for (const TextCase& c : cases) {
    char buffer[128];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetDlgItemTextA(dialog_, IDC_NAME, buffer, c.bufferSize), c.expectedCount) << c.bufferSize;
    EXPECT_STREQ(buffer, c.expectedText) << c.bufferSize;
    EXPECT_EQ(buffer[c.bufferSize], 'x') << "nothing written past the buffer of " << c.bufferSize;
  }
}

TEST_F(DialogItemsTest, MissingControlsAnswerNothing) {
  char buffer[8] = "keep";
  EXPECT_EQ(GetDlgItem(dialog_, 4242), nullptr);
  EXPECT_EQ(GetDlgItemTextA(dialog_, 4242, buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(SetDlgItemTextA(dialog_, 4242, "x"));
  EXPECT_FALSE(CheckDlgButton(dialog_, 4242, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 4242), 0u);
  EXPECT_EQ(SendDlgItemMessageA(dialog_, 4242, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(DialogItemsTest, CheckDlgButtonAndIsDlgButtonCheckedRoundTrip) {
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_CHECK), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_TRUE(CheckDlgButton(dialog_, IDC_CHECK, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_CHECK), static_cast<UINT>(BST_CHECKED));
  EXPECT_TRUE(CheckDlgButton(dialog_, IDC_CHECK, BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_CHECK), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_TRUE(script_.clickedIds().empty()) << "checking from code notifies nobody";
}

TEST_F(DialogItemsTest, CheckRadioButtonChecksOneOfTheRangeAndClearsTheOthers) {
  CheckDlgButton(dialog_, IDC_RADIO_A, BST_CHECKED);
  CheckDlgButton(dialog_, IDC_RADIO_C, BST_CHECKED);
  EXPECT_TRUE(CheckRadioButton(dialog_, IDC_RADIO_A, IDC_RADIO_C, IDC_RADIO_B));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_RADIO_A), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_RADIO_B), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_RADIO_C), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_TRUE(script_.clickedIds().empty());
}

TEST_F(DialogItemsTest, TemplateIdMinusOneIsTheLabelsId) {
  HWND label = GetDlgItem(dialog_, -1);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label, GetDlgItem(dialog_, 0xFFFF));
  EXPECT_EQ(windowText(label), "&Name");
}

}  // namespace
}  // namespace layer::testing

namespace layer::testing {
namespace {

constexpr LRESULT kFakeBrush = 0x1234;
constexpr UINT kHandledWithoutResult = WM_USER + 50;

// Answers the way dialog procedures must: results through DWLP_MSGRESULT,
// except for the few messages whose return value is the result.
INT_PTR CALLBACK answeringProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case DM_GETDEFID: SetWindowLongPtrA(dialog, DWLP_MSGRESULT, MAKELRESULT(77, DC_HASDEFID)); return TRUE;
    case WM_CTLCOLORDLG: return kFakeBrush;
    case kHandledWithoutResult: return TRUE;
    default: return FALSE;
  }
}

TEST_F(DialogsTest, DialogProcedureResultsFollowTheDocumentedRules) {
  HWND dialog = CreateDialogParamA(instance(), MAKEINTRESOURCEA(IDD_PLAIN), nullptr, answeringProc, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(77, DC_HASDEFID));
  EXPECT_EQ(SendMessageA(dialog, WM_CTLCOLORDLG, 0, 0), kFakeBrush);
  EXPECT_EQ(SendMessageA(dialog, kHandledWithoutResult, 0, 0), 0) << "TRUE means handled, not the result";
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace layer::testing
