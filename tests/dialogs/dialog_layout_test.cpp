// Templates to windows: the standard class, the controls in template order
// with their classes, styles and ids, and every rectangle mapped from
// dialog units with the font's base units (6 x 13 at 96 DPI).
#include "dialogs_fixture.h"

namespace layer::testing {
namespace {

HWND createForm(DialogScript& script) {
  return CreateDialogParamA(instance(), MAKEINTRESOURCEA(IDD_FORM), nullptr, scriptedDialogProc,
                            reinterpret_cast<LPARAM>(&script));
}

struct ExpectedControl {
  int id;
  const char* className;
};

TEST_F(DialogsTest, TemplateMakesStandardDialogWithControlsInTemplateOrder) {
  DialogScript script;
  HWND dialog = createForm(script);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(classOf(dialog), "#32770");
  EXPECT_EQ(windowText(dialog), "Form");
  EXPECT_FALSE(IsWindowVisible(dialog)) << "a template without WS_VISIBLE stays hidden when modeless";

  const ExpectedControl expected[] = {
      {0xFFFF, "Static"},      {IDC_NAME, "Edit"},      {IDC_CHECK, "Button"},   {0xFFFF, "Static"},
      {IDC_RADIO_A, "Button"}, {IDC_RADIO_B, "Button"}, {IDC_RADIO_C, "Button"}, {IDC_OR, "Button"},
      {IDC_GO, "Button"},      {IDC_OFF, "Button"},     {IDC_HIDDEN, "Edit"},
  };
  HWND child = GetWindow(dialog, GW_CHILD);
  for (const ExpectedControl& control : expected) {
    ASSERT_NE(child, nullptr) << "missing control " << control.id;
    EXPECT_EQ(GetDlgCtrlID(child), control.id);
    EXPECT_EQ(classOf(child), control.className) << control.id;
    child = GetWindow(child, GW_HWNDNEXT);
  }
  EXPECT_EQ(child, nullptr) << "more controls than the template holds";
  DestroyWindow(dialog);
}

TEST_F(DialogsTest, DialogUnitsMapToPixelsWithTheFontsBaseUnits) {
  DialogScript script;
  HWND dialog = createForm(script);
  ASSERT_NE(dialog, nullptr);
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right - client.left, 326);  // 217 units
  EXPECT_EQ(client.bottom - client.top, 440);  // 271 units

  // "Or" at 155, 45, 50 x 14 units: 75 x 23 pixels, each edge mapped on its own.
  const RECT button = rectInParent(GetDlgItem(dialog, IDC_OR));
  EXPECT_EQ(button.left, 233);
  EXPECT_EQ(button.top, 73);
  EXPECT_EQ(button.right - button.left, 75);
  EXPECT_EQ(button.bottom - button.top, 23);

  RECT units{155, 45, 205, 59};
  ASSERT_TRUE(MapDialogRect(dialog, &units));
  EXPECT_EQ(units.left, button.left);
  EXPECT_EQ(units.right, button.right);
  EXPECT_EQ(units.bottom, button.bottom);
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(6, 13));
  DestroyWindow(dialog);
}

TEST_F(DialogsTest, ControlsKeepTheirTemplateStylesAndGetTheDialogFont) {
  DialogScript script;
  HWND dialog = createForm(script);
  ASSERT_NE(dialog, nullptr);
  auto styleOf = [&](int id) { return static_cast<DWORD>(GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE)); };
  const DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
  EXPECT_EQ(styleOf(IDC_NAME) & editStyle, editStyle);
  // The template's WS_BORDER becomes the sunken client edge, as Windows' dialog manager makes it.
  EXPECT_EQ(styleOf(IDC_NAME) & WS_BORDER, 0u);
  EXPECT_NE(GetWindowLongA(GetDlgItem(dialog, IDC_NAME), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(styleOf(IDC_GO) & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(styleOf(IDC_RADIO_B) & (BS_TYPEMASK | WS_TABSTOP), static_cast<DWORD>(BS_AUTORADIOBUTTON));
  EXPECT_NE(styleOf(IDC_OFF) & WS_DISABLED, 0u);
  EXPECT_EQ(styleOf(IDC_HIDDEN) & WS_VISIBLE, 0u);

  const LRESULT dialogFont = SendMessageA(dialog, WM_GETFONT, 0, 0);
  EXPECT_NE(dialogFont, 0);
  for (int id : {IDC_NAME, IDC_CHECK, IDC_OR}) EXPECT_EQ(SendDlgItemMessageA(dialog, id, WM_GETFONT, 0, 0), dialogFont);
  DestroyWindow(dialog);
}

TEST_F(DialogsTest, InitDialogNamesTheFirstTabStopAndCarriesTheParameter) {
  DialogScript script;
  HWND dialog = CreateDialogParamA(instance(), MAKEINTRESOURCEA(IDD_FORM), nullptr, scriptedDialogProc,
                                   reinterpret_cast<LPARAM>(&script));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(script.initFocus, GetDlgItem(dialog, IDC_NAME));
  EXPECT_EQ(script.initParam, reinterpret_cast<LPARAM>(&script));
  DestroyWindow(dialog);
}

TEST_F(DialogsTest, MissingTemplateFailsTheCall) {
  DialogScript script;
  EXPECT_EQ(runDialog(999, nullptr, script), -1);
  EXPECT_EQ(CreateDialogParamA(instance(), MAKEINTRESOURCEA(999), nullptr, scriptedDialogProc, 0), nullptr);
}

}  // namespace
}  // namespace layer::testing
