// The calculator's dialog as it starts: its 66 controls where the template
// puts them, the tab order, the menu, the module state the start-up leaves,
// and the keys the dialog ignores.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "calculator_dialog.h"
#include "calculator_fixture.h"
#include "control_table.h"
#include "dialog_shell.h"
#include "resource.h"

namespace {

// "MS Sans Serif" 8 at 96 DPI: 6 by 13 pixels for 4 by 8 dialog units.
constexpr int kBaseX = 6;
constexpr int kBaseY = 13;
constexpr int kUnitsX = 4;
constexpr int kUnitsY = 8;

using StartUpTest = CalculatorDialogTest;

std::vector<HWND> childrenOf(HWND dialog) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

TEST_F(StartUpTest, CreatesTheSixtySixControlsOfTheTemplate) {
  const std::vector<HWND> children = childrenOf(dialog);
  ASSERT_EQ(children.size(), static_cast<size_t>(kExpectedControlCount));
  for (int i = 0; i < kExpectedControlCount; ++i) {
    const ExpectedControl& expected = kExpectedControls[i];
    HWND control = children[i];
    SCOPED_TRACE("control " + std::to_string(i) + " \"" + expected.text + "\"");
    // A label's id -1 is kept in the template as the word 0xFFFF.
    EXPECT_EQ(GetDlgCtrlID(control), static_cast<WORD>(expected.id));
    char className[64] = {};
    GetClassNameA(control, className, sizeof className);
    EXPECT_EQ(lstrcmpiA(className, expected.className), 0) << className;
    // The calculator's bordered fields and flag indicators (edits and
    // statics) wear the sunken client edge in place of the border, as the
    // Windows build reports them.
    const bool bordered = (expected.style & WS_BORDER) != 0;
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)), expected.style & ~WS_BORDER);
    EXPECT_EQ((GetWindowLongA(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0, bordered);
    char caption[64] = {};
    GetWindowTextA(control, caption, sizeof caption);
    EXPECT_STREQ(caption, expected.text);

    RECT rect;
    GetWindowRect(control, &rect);
    POINT topLeft{rect.left, rect.top}, bottomRight{rect.right, rect.bottom};
    ScreenToClient(dialog, &topLeft);
    ScreenToClient(dialog, &bottomRight);
    EXPECT_EQ(topLeft.x, MulDiv(expected.x, kBaseX, kUnitsX));
    EXPECT_EQ(topLeft.y, MulDiv(expected.y, kBaseY, kUnitsY));
    EXPECT_EQ(bottomRight.x, MulDiv(expected.x + expected.cx, kBaseX, kUnitsX));
    EXPECT_EQ(bottomRight.y, MulDiv(expected.y + expected.cy, kBaseY, kUnitsY));
  }
}

TEST_F(StartUpTest, HasTheCaptionAndTheClientSizeOfTheTemplate) {
  char caption[64] = {};
  GetWindowTextA(dialog, caption, sizeof caption);
  EXPECT_STREQ(caption, "Tarvok 2.1");
  char className[64] = {};
  GetClassNameA(dialog, className, sizeof className);
  EXPECT_STREQ(className, "#32770");
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, MulDiv(217, kBaseX, kUnitsX));
  // The menu is attached after the window was made from the template, so,
  // as in Win32, its bar takes its height from the client area.
  const int templateHeight = MulDiv(271, kBaseY, kUnitsY);
  EXPECT_LT(client.bottom, templateHeight);
  EXPECT_GE(client.bottom, templateHeight - 2 * GetSystemMetrics(SM_CYMENU));
  // The lowest controls still fit.
  EXPECT_GE(client.bottom, MulDiv(255, kBaseY, kUnitsY));
}

TEST_F(StartUpTest, FocusStartsInEaxAndTabFollowsTheTemplate) {
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_EAX));
  std::vector<int> expected;
  for (const ExpectedControl& control : kExpectedControls) {
    if (control.style & WS_TABSTOP) expected.push_back(control.id);
  }
  std::vector<int> walked;
  HWND at = GetDlgItem(dialog, IDC_EAX);
  for (size_t i = 0; i < expected.size(); ++i) {
    walked.push_back(GetDlgCtrlID(at));
    at = GetNextDlgTabItem(dialog, at, FALSE);
  }
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(at, GetDlgItem(dialog, IDC_EAX));  // and round again

  // The Tab key itself moves along the same order.
  pressKey(VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_EAX_BOX));
  pressKey(VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_EBX));
}

TEST_F(StartUpTest, StoresTheHandlesLoadsTheLibraryAndAttachesTheMenu) {
  EXPECT_EQ(dialogHandle, dialog);
  EXPECT_EQ(tooltipOwnerHandle, dialog);
  EXPECT_NE(operationsLibrary, nullptr);
  for (int i = 0; i < kOperationCount; ++i) EXPECT_NE(procedureTable[i], nullptr) << "entry " << i;
  EXPECT_NE(operatorMessageId, 0u);
  EXPECT_NE(requestMessageId, 0u);
  EXPECT_NE(operatorMessageId, requestMessageId);
  EXPECT_EQ(operatorMessageId, RegisterWindowMessageA("wm_operator"));
  EXPECT_EQ(requestMessageId, RegisterWindowMessageA("wm_request"));
  EXPECT_NE(aboutBitmap, nullptr);

  HMENU menu = GetMenu(dialog);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 2);
  HMENU tools = GetSubMenu(menu, 0), about = GetSubMenu(menu, 1);
  ASSERT_NE(tools, nullptr);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(GetMenuItemID(tools, 0), 40001u);
  EXPECT_EQ(GetMenuItemID(tools, 1), 40004u);
  EXPECT_EQ(GetMenuItemID(about, 0), 40002u);
  EXPECT_EQ(GetMenuItemID(about, 1), 40003u);
}

TEST_F(StartUpTest, ANormalStartShowsNoBox) { EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{}); }

TEST_F(StartUpTest, EnterAndEscapeDoNothing) {
  setText(IDC_EAX, "5");
  pressKey(VK_RETURN);
  pressKey(VK_ESCAPE);
  command(IDOK);
  command(IDCANCEL);
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(text(IDC_EAX), "5");
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
}

// The router answers only the ids of its table; the procedure is asked
// directly, since a send to a dialog returns the dialog's message result.
TEST_F(StartUpTest, UnknownCommandsAreAnsweredFalse) {
  for (int id : {IDOK, IDCANCEL, IDC_EAX_BOX, IDC_EAX, 1041, 1060, 1084, 40005}) {
    EXPECT_EQ(calculatorDialogProc(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0), FALSE) << id;
  }
  EXPECT_EQ(calculatorDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDC_R1, BN_CLICKED), 0), TRUE);
  EXPECT_EQ(calculatorDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDC_SEND_TO_PELLIX, EN_CHANGE), 0), TRUE);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
}

// The operations library is looked for on the c: drive; without it the
// calculator starts silently and refuses each operation.
class NoLibraryTest : public CalculatorDialogTest {
 protected:
  NoLibraryTest() { createOnSetUp = false; }
  void SetUp() override {
    CalculatorDialogTest::SetUp();
    emptyDrive = desktopDirectory + "/empty-drive";
    std::filesystem::create_directories(emptyDrive + "/windows");
    setenv("DLG_DRIVE_C", emptyDrive.c_str(), 1);
    createDialog();
  }
  std::string emptyDrive;
};

TEST_F(NoLibraryTest, StartsWithoutABoxAndRefusesOperations) {
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
  EXPECT_EQ(operationsLibrary, nullptr);
  for (int i = 0; i < kOperationCount; ++i) EXPECT_EQ(procedureTable[i], nullptr) << "entry " << i;
  setRegisters({{IDC_EAX, "1"}, {IDC_EBX, "2"}});
  tickOnly({IDC_EAX_BOX, IDC_EBX_BOX});
  click(IDC_ADD);
  EXPECT_EQ(takeBoxes(), (std::vector<SeenBox>{{"Error 9", "Operazione non disponibile"}}));
  EXPECT_EQ(text(IDC_EAX), "1");
}

}  // namespace
