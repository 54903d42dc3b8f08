#include "viewer_fixture.h"

#include "bit_grid.h"
#include "dialog_shell.h"
#include "hex_fields.h"
#include "hex_text.h"
#include "private_desktop.h"
#include "resource.h"
#include "viewer_dialog.h"
#include "viewer_link.h"

namespace {

constexpr char kPartnerCaption[] = "calculator";
constexpr char kDesktopPrefix[] = "pellix-test";

}  // namespace

FakeCalculator::FakeCalculator() : FakePartner(kPartnerCaption, requestMessageId, operatorMessageId) {}

void prepareHeadlessDesktop() { ASSERT_FALSE(processDesktop(kDesktopPrefix).empty()); }

void ViewerDialogTest::SetUp() {
  prepareHeadlessDesktop();
  // The parts keep their state for the whole process; each case starts from
  // what a fresh program would hold.
  resetLock();
  parsedValue = 0;
  for (HexField* field : {&arrivedField, &auxiliaryField}) {
    field->text[0] = '\0';
    field->value = 0;
    field->chosen = 0;
  }
  // WinMain would have stored the instance handle before the dialog starts.
  instanceHandle = GetModuleHandleA(nullptr);
  dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PELLIX), nullptr, viewerDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  test_input::pump(dialog);
  startBoxWatcher(dialog);
}

void ViewerDialogTest::requestLink(HWND sender) {
  SendMessageA(dialog, requestMessageId, reinterpret_cast<WPARAM>(sender), LinkRequest);
}

void ViewerDialogTest::sendValue(HWND sender, DWORD value) {
  SendMessageA(dialog, operatorMessageId, reinterpret_cast<WPARAM>(sender), static_cast<LPARAM>(value));
}

bool ViewerDialogTest::checked(int id) { return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

DWORD ViewerDialogTest::gridValue() {
  DWORD value = 0;
  for (int bit = 0; bit < kBitCount; ++bit) {
    if (checked(boxOfBit(bit))) value |= DWORD{1} << bit;
  }
  return value;
}

std::string ViewerDialogTest::binaryTextOf(DWORD value) {
  std::string text;
  for (int bit = kBitCount - 1; bit >= 0; --bit) {
    text += ((value >> bit) & 1) ? '1' : '0';
    if (bit > 0) text += ' ';
  }
  return text;
}
