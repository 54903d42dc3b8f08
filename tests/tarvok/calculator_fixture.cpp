#include "calculator_fixture.h"

#include <stdlib.h>

#include <cstring>

#include "calculator_dialog.h"
#include "calculator_link.h"
#include "dialog_shell.h"
#include "flags_panel.h"
#include "hex_text.h"
#include "memory_slots.h"
#include "private_desktop.h"
#include "register_file.h"
#include "resource.h"
#include "slot_tooltips.h"
#include "user/window.h"

namespace {

constexpr char kDesktopPrefix[] = "tarvok-test";

struct FlagColumn {
  int id;
  char letter;
};
constexpr FlagColumn kFlagColumns[] = {{IDC_FLAG_C, 'C'}, {IDC_FLAG_P, 'P'}, {IDC_FLAG_Z, 'Z'},
                                       {IDC_FLAG_S, 'S'}, {IDC_FLAG_O, 'O'}, {IDC_FLAG_A, 'A'}};

}  // namespace

FakeViewer::FakeViewer(const char* caption) : FakePartner(caption, requestMessageId, operatorMessageId) {}

void prepareHeadlessDesktop(std::string& directory) {
  makePrivateDesktop(kDesktopPrefix, directory);
  setenv("DLG_DRIVE_C", TARVOK_TEST_DRIVE_C, 1);
}

void resetCalculatorState() {
  if (relayHook) UnhookWindowsHookEx(relayHook);
  relayHook = nullptr;
  tooltipWindow = nullptr;
  tipText[0] = '\0';
  if (aboutBitmap) DeleteObject(aboutBitmap);
  aboutBitmap = nullptr;
  operationsLibrary = nullptr;
  for (FARPROC& entry : procedureTable) entry = nullptr;
  flagsWord = 0;
  parsedValue = 0;
  selectionCode = 0;
  for (OperandRegister& operand : operandRegisters) operand = {};
  recivedText[0] = '\0';
  for (MemorySlot& slot : slotTable) {
    for (char* cell : slot.cells) std::strcpy(cell, "0");
  }
  linkState = Unlinked;
  partnerWindow = nullptr;
  dialogHandle = nullptr;
  tooltipOwnerHandle = nullptr;
  instanceHandle = GetModuleHandleA(nullptr);
}

void CalculatorDialogTest::SetUp() {
  prepareHeadlessDesktop(desktopDirectory);
  resetCalculatorState();
  if (createOnSetUp) createDialog();
}

void CalculatorDialogTest::createDialog() {
  // The watcher runs before the dialog exists, so a start-up box is seen
  // too, and it confirms the boxes of any owner: one shows before the
  // dialog is visible, and the calculator's own dialog is told from a box
  // by its lack of an OK button.
  startBoxWatcher(kAnyOwner);
  dialog =
      CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TARVOK), nullptr, calculatorDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  test_input::pump(dialog);
}

void CalculatorDialogTest::TearDown() {
  ModelessDialogTest::TearDown();
  resetCalculatorState();
  removePrivateDesktop(desktopDirectory);
}

void CalculatorDialogTest::setRegisters(std::initializer_list<std::pair<int, const char*>> fields) {
  for (const auto& [id, value] : fields) setText(id, value);
}

void CalculatorDialogTest::tick(int boxId, bool ticked) {
  SendDlgItemMessageA(dialog, boxId, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CalculatorDialogTest::tickOnly(std::initializer_list<int> boxIds) {
  for (int box = IDC_EAX_BOX; box <= IDC_AUX2_BOX; box += 2) tick(box, false);
  for (int box : boxIds) tick(box);
}

void CalculatorDialogTest::sendControl(HWND sender, LPARAM code) {
  SendMessageA(dialog, requestMessageId, reinterpret_cast<WPARAM>(sender), code);
}

void CalculatorDialogTest::sendValue(HWND sender, DWORD value) {
  SendMessageA(dialog, operatorMessageId, reinterpret_cast<WPARAM>(sender), static_cast<LPARAM>(value));
}

std::string CalculatorDialogTest::shownFlags() {
  std::string letters;
  for (const FlagColumn& column : kFlagColumns) {
    const std::string shown = text(column.id);
    if (shown == "X") {
      letters += column.letter;
    } else if (!shown.empty()) {
      letters += '?';  // an indicator holds only "X" or nothing
    }
  }
  return letters;
}
