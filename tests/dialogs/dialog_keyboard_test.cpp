// The dialog keyboard, driven from inside the modal loop with keys
// delivered as a display delivers them: Tab order, groups and arrows,
// Enter and Escape as commands, Space on buttons, mnemonics.
#include "dialogs_fixture.h"
#include "user/window_manager.h"

namespace layer::testing {
namespace {

// Which of the form's push buttons shows the default look.
int defaultLookId(HWND dialog) {
  for (int id : {IDC_OR, IDC_GO}) {
    if ((GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return id;
  }
  return 0;
}

struct FocusStop {
  int focus;
  int defaultLook;
  friend bool operator==(const FocusStop&, const FocusStop&) = default;
};

std::ostream& operator<<(std::ostream& out, const FocusStop& stop) {
  return out << "{focus " << stop.focus << ", default look " << stop.defaultLook << "}";
}

TEST_F(DialogsTest, TabFollowsTemplateOrderOverVisibleEnabledTabStopsAndWraps) {
  DialogScript script;
  std::vector<FocusStop> stops;
  auto record = [&](HWND dialog) { stops.push_back({focusedId(), defaultLookId(dialog)}); };
  for (int i = 0; i < 6; ++i) {
    script.steps.push_back([&](HWND dialog) {
      record(dialog);
      tap(dialog, VK_TAB);
    });
  }
  script.steps.push_back([&](HWND dialog) {
    record(dialog);
    EndDialog(dialog, 1);
  });
  ASSERT_EQ(runDialog(IDD_FORM, nullptr, script), 1);
  // The disabled "Off" and the hidden edit are skipped; a focused push
  // button takes the default look from "Go" and gives it back.
  const std::vector<FocusStop> expected = {
      {IDC_NAME, IDC_GO}, {IDC_CHECK, IDC_GO}, {IDC_RADIO_A, IDC_GO}, {IDC_OR, IDC_OR},
      {IDC_GO, IDC_GO},   {IDC_NAME, IDC_GO},  {IDC_CHECK, IDC_GO},
  };
  EXPECT_EQ(stops, expected);
}

TEST_F(DialogsTest, ShiftTabWalksBackwardsAndTabbingIntoAnEditSelectsAll) {
  DialogScript script;
  std::vector<int> focus;
  LRESULT selection = 0;
  script.steps.push_back([&](HWND dialog) {
    SetDlgItemTextA(dialog, IDC_NAME, "Hello");
    SendDlgItemMessageA(dialog, IDC_NAME, EM_SETSEL, 2, 2);
    focus.push_back(focusedId());
    key(dialog, VK_SHIFT, true);
    tap(dialog, VK_TAB);
  });
  for (int i = 0; i < 4; ++i) {
    script.steps.push_back([&](HWND dialog) {
      focus.push_back(focusedId());
      tap(dialog, VK_TAB);
    });
  }
  script.steps.push_back([&](HWND dialog) {
    focus.push_back(focusedId());
    selection = SendDlgItemMessageA(dialog, IDC_NAME, EM_GETSEL, 0, 0);
    key(dialog, VK_SHIFT, false);
    EndDialog(dialog, 1);
  });
  ASSERT_EQ(runDialog(IDD_FORM, nullptr, script), 1);
  const std::vector<int> expected = {IDC_NAME, IDC_GO, IDC_OR, IDC_RADIO_A, IDC_CHECK, IDC_NAME};
  EXPECT_EQ(focus, expected);
  EXPECT_EQ(LOWORD(selection), 0);
  EXPECT_EQ(HIWORD(selection), 5) << "tabbing into the edit selects all of its text";
}

TEST_F(DialogsTest, ArrowsMoveInsideTheGroupWrapAndCheckAutoRadioButtons) {
  DialogScript script;
  std::vector<int> focus;
  std::vector<int> checked;
  auto record = [&](HWND dialog) {
    focus.push_back(focusedId());
    int which = 0;
    for (int id : {IDC_RADIO_A, IDC_RADIO_B, IDC_RADIO_C})
      if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) which = which * 10000 + id;
    checked.push_back(which);
  };
  script.steps.push_back([&](HWND dialog) {
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_RADIO_A)), TRUE);
    record(dialog);
    tap(dialog, VK_DOWN);
  });
  for (UINT arrow : {VK_DOWN, VK_DOWN, VK_UP}) {
    script.steps.push_back([&, arrow](HWND dialog) {
      record(dialog);
      tap(dialog, arrow);
    });
  }
  script.steps.push_back([&](HWND dialog) {
    record(dialog);
    EndDialog(dialog, 1);
  });
  ASSERT_EQ(runDialog(IDD_FORM, nullptr, script), 1);
  // The label "Choice" opens the group and never takes the focus; "Or" opens the next group.
  EXPECT_EQ(focus, (std::vector<int>{IDC_RADIO_A, IDC_RADIO_B, IDC_RADIO_C, IDC_RADIO_A, IDC_RADIO_C}));
  EXPECT_EQ(checked, (std::vector<int>{0, IDC_RADIO_B, IDC_RADIO_C, IDC_RADIO_A, IDC_RADIO_C}));
}

TEST_F(DialogsTest, ArrowsStayInAnEditThatWantsThem) {
  DialogScript script;
  int focusAfter = 0;
  script.steps.push_back([&](HWND dialog) { tap(dialog, VK_DOWN); });
  script.steps.push_back([&](HWND dialog) {
    focusAfter = focusedId();
    EndDialog(dialog, 1);
  });
  ASSERT_EQ(runDialog(IDD_FORM, nullptr, script), 1);
  EXPECT_EQ(focusAfter, IDC_NAME);
}

struct CommandKeyCase {
  const char* name;
  int templateId;
  int focusId;  // 0: the focus WM_INITDIALOG gave
  UINT virtualKey;
  const char* text;
  int expectedId;
  bool fromButton;  // lParam is the control with that id
};
void PrintTo(const CommandKeyCase& c, std::ostream* out) { *out << c.name; }

class CommandKeys : public DialogsTest, public ::testing::WithParamInterface<CommandKeyCase> {};

TEST_P(CommandKeys, ReachTheDialogProcedureAsCommands) {
  const CommandKeyCase& c = GetParam();
  DialogScript script;
  script.steps.push_back([&](HWND dialog) {
    if (c.focusId != 0)
      SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, c.focusId)), TRUE);
    tap(dialog, c.virtualKey, c.text);
  });
  script.steps.push_back([&](HWND dialog) { EndDialog(dialog, 100); });
  ASSERT_EQ(runDialog(c.templateId, nullptr, script), 100) << "neither key ends a dialog by itself";
  ASSERT_EQ(script.clickedIds(), std::vector<WORD>{static_cast<WORD>(c.expectedId)});
  for (const Command& command : script.commands) {
    if (command.code != BN_CLICKED) continue;
    EXPECT_EQ(command.control != nullptr, c.fromButton);
  }
}

INSTANTIATE_TEST_SUITE_P(
    DialogKeyboard, CommandKeys,
    ::testing::Values(
        CommandKeyCase{"EnterWithoutDefaultButtonIsIdOk", IDD_PLAIN, 0, VK_RETURN, "\r", IDOK, false},
        CommandKeyCase{"EscapeIsIdCancel", IDD_PLAIN, 0, VK_ESCAPE, "\x1b", IDCANCEL, false},
        CommandKeyCase{"EnterInAnEditPressesTheDefaultButton", IDD_FORM, IDC_NAME, VK_RETURN, "\r", IDC_GO, true},
        CommandKeyCase{"EnterOnAPushButtonPressesThatButton", IDD_FORM, IDC_OR, VK_RETURN, "\r", IDC_OR, true},
        CommandKeyCase{"EscapeInTheForm", IDD_FORM, IDC_CHECK, VK_ESCAPE, "\x1b", IDCANCEL, false},
        CommandKeyCase{"SpaceBelongsToTheFocusedButton", IDD_FORM, IDC_OR, VK_SPACE, " ", IDC_OR, true}),
    [](const ::testing::TestParamInfo<CommandKeyCase>& info) { return std::string(info.param.name); });

// Runs the timers that are due now, and nothing else of the queue.
void runDueTimers() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageA(&msg);
}

// Enter goes to the dialog, not the edit, yet it is a key like any other:
// the edit's resting caret wakes.
TEST_F(DialogsTest, EnterTakenByTheDialogWakesTheFocusedEditsCaret) {
  DialogScript script;
  int armedAfterRest = 0, armedAfterEnter = -1;
  script.steps = {
      [&](HWND) {
        ASSERT_EQ(focusedId(), IDC_NAME);
        advanceTimerClockForTesting(10000);
        runDueTimers();
        armedAfterRest = millisecondsToNextTimer();
      },
      [&](HWND dialog) { tap(dialog, VK_RETURN, "\r"); },
      [&](HWND dialog) {
        armedAfterEnter = millisecondsToNextTimer();
        EndDialog(dialog, 1);
      },
  };
  ASSERT_EQ(runDialog(IDD_FORM, nullptr, script), 1);
  EXPECT_EQ(script.clickedIds(), std::vector<WORD>{IDC_GO});
  EXPECT_EQ(armedAfterRest, -1) << "the caret did not rest";
  EXPECT_GE(armedAfterEnter, 0) << "Enter did not wake the caret";
}

TEST_F(DialogsTest, DefaultIdSetByDmSetDefIdAnswersEnter) {
  DialogScript script;
  LRESULT reported = 0;
  script.steps.push_back([&](HWND dialog) {
    SendMessageA(dialog, DM_SETDEFID, IDC_OR, 0);
    reported = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    tap(dialog, VK_RETURN, "\r");
  });
  script.steps.push_back([&](HWND dialog) { EndDialog(dialog, 1); });
  ASSERT_EQ(runDialog(IDD_FORM, nullptr, script), 1);
  EXPECT_EQ(reported, MAKELRESULT(IDC_OR, DC_HASDEFID));
  EXPECT_EQ(script.clickedIds(), std::vector<WORD>{IDC_OR});
}

TEST_F(DialogsTest, MnemonicsFocusAfterLabelsAndActOnButtons) {
  DialogScript script;
  int focusAfterName = 0;
  UINT checkAfterK = 0;
  script.steps.push_back([&](HWND dialog) {
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_OR)), TRUE);
    altTap(dialog, 'N', "n");  // the label "&Name" hands the focus to the edit after it
  });
  script.steps.push_back([&](HWND dialog) {
    focusAfterName = focusedId();
    altTap(dialog, 'K', "k");  // "Chec&k" toggles the box
  });
  script.steps.push_back([&](HWND dialog) {
    checkAfterK = IsDlgButtonChecked(dialog, IDC_CHECK);
    tap(dialog, 'G', "g");  // a bare letter, as the check box wants no characters: "&Go"
  });
  script.steps.push_back([&](HWND dialog) { EndDialog(dialog, 1); });
  ASSERT_EQ(runDialog(IDD_FORM, nullptr, script), 1);
  EXPECT_EQ(focusAfterName, IDC_NAME);
  EXPECT_EQ(checkAfterK, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(script.clickedIds(), (std::vector<WORD>{IDC_CHECK, IDC_GO}));
}

}  // namespace
}  // namespace layer::testing
