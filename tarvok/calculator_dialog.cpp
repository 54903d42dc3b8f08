#include "calculator_dialog.h"

#include "about_box.h"
#include "calculator_link.h"
#include "dialog_shell.h"
#include "flags_panel.h"
#include "launcher.h"
#include "link_codes.h"
#include "memory_slots.h"
#include "register_file.h"
#include "resource.h"
#include "slot_tooltips.h"

HWND tooltipOwnerHandle = NULL;
HMODULE operationsLibrary = NULL;
FARPROC procedureTable[kOperationCount] = {};
UINT operatorMessageId = 0;
UINT requestMessageId = 0;
HBITMAP aboutBitmap = NULL;

namespace {

constexpr char kOperationsLibraryPath[] = "c:\\windows\\kelvane.dll";
constexpr char kAboutPictureName[] = "IDB_BITMAP";
constexpr char kNoPictureText[] = "Load of resource BALLBMP failed.";
constexpr char kNoPictureCaption[] = "Error";
constexpr char kStoreFailedText[] = "Errore in qualche registro";
constexpr char kStoreFailedCaption[] = "Error 3";

// The library's procedures, in the order they are looked up.
struct ProcedureName {
  LPCSTR name;
  OpCode op;
};

constexpr ProcedureName kProcedureNames[kOperationCount] = {
    {"OrProcedure", OpCode::Or},     {"XorProcedure", OpCode::Xor},   {"ShlProcedure", OpCode::Shl},
    {"ShrProcedure", OpCode::Shr},   {"RolProcedure", OpCode::Rol},   {"RorProcedure", OpCode::Ror},
    {"IdivProcedure", OpCode::Idiv}, {"ImulProcedure", OpCode::Imul}, {"TestProcedure", OpCode::Test},
    {"CmpProcedure", OpCode::Cmp},   {"AndProcedure", OpCode::And},   {"NotProcedure", OpCode::Not},
    {"AddProcedure", OpCode::Add},   {"SubProcedure", OpCode::Sub},
};

// Nothing is checked here: a missing library or procedure leaves an empty
// entry, which the dispatcher refuses to call.
void loadOperations() {
  operationsLibrary = LoadLibraryA(kOperationsLibraryPath);
  for (const ProcedureName& procedure : kProcedureNames) {
    procedureTable[procedureIndexOf(procedure.op)] = GetProcAddress(operationsLibrary, procedure.name);
  }
}

INT_PTR onInitDialog(HWND dialog) {
  tooltipOwnerHandle = dialog;
  dialogHandle = dialog;
  loadOperations();
  operatorMessageId = RegisterWindowMessageA(kOperatorMessageName);
  requestMessageId = RegisterWindowMessageA(kRequestMessageName);
  initSlotTooltips();
  aboutBitmap = LoadBitmapA(instanceHandle, kAboutPictureName);
  if (aboutBitmap == NULL) MessageBoxA(dialog, kNoPictureText, kNoPictureCaption, MB_ICONWARNING);
  SetMenu(dialog, LoadMenuA(instanceHandle, MAKEINTRESOURCEA(IDM_TARVOK)));
  // TRUE lets the dialog manager focus the first tab stop, the Eax field.
  return TRUE;
}

INT_PTR onClose(HWND dialog) {
  sendExitNotice();
  return closeDialogProgram(dialog);
}

INT_PTR onExit(HWND dialog) {
  sendExitNotice();
  return quitDialogProgram(dialog);
}

INT_PTR onStoreSlot(int slot) {
  if (!storeSlot(slot)) showMessage(kStoreFailedText, kStoreFailedCaption);
  return TRUE;
}

INT_PTR onRecallSlot(int slot) {
  recallSlot(slot);
  return TRUE;
}

INT_PTR onOperation(OpCode op) {
  runOperation(op);
  return TRUE;
}

// The box has no owner, so the calculator stays usable while it is open.
INT_PTR onAbout() {
  DialogBoxParamA(instanceHandle, MAKEINTRESOURCEA(IDD_ABOUT), NULL, aboutDialogProc, 0);
  return TRUE;
}

INT_PTR onLaunch(ProgramCode code) {
  launchProgram(code);
  return TRUE;
}

// Commands are told apart by their id alone; the notification code is not
// looked at. Unknown ids, Enter's IDOK and Escape's IDCANCEL among them, do
// nothing.
INT_PTR onCommand(HWND dialog, int commandId) {
  switch (commandId) {
    case IDC_M1: return onStoreSlot(1);
    case IDC_M2: return onStoreSlot(2);
    case IDC_M3: return onStoreSlot(3);
    case IDC_M4: return onStoreSlot(4);
    case IDC_R1: return onRecallSlot(1);
    case IDC_R2: return onRecallSlot(2);
    case IDC_R3: return onRecallSlot(3);
    case IDC_R4: return onRecallSlot(4);
    case IDC_OR: return onOperation(OpCode::Or);
    case IDC_XOR: return onOperation(OpCode::Xor);
    case IDC_SHL: return onOperation(OpCode::Shl);
    case IDC_SHR: return onOperation(OpCode::Shr);
    case IDC_ROL: return onOperation(OpCode::Rol);
    case IDC_ROR: return onOperation(OpCode::Ror);
    case IDC_IDIV: return onOperation(OpCode::Idiv);
    case IDC_IMUL: return onOperation(OpCode::Imul);
    case IDC_TEST: return onOperation(OpCode::Test);
    case IDC_CMP: return onOperation(OpCode::Cmp);
    case IDC_ADD: return onOperation(OpCode::Add);
    case IDC_SUB: return onOperation(OpCode::Sub);
    case IDC_AND: return onOperation(OpCode::And);
    case IDC_NOT: return onOperation(OpCode::Not);
    case IDC_SEND_TO_REGISTER: return runSendToRegister();
    case IDC_SEND_TO_PELLIX: return runSendToPellix();
    case IDC_SEND_REQUEST: return runSendRequest();
    case IDC_CLOSE_SESSION: return runCloseSession();
    case IDC_RESET_COMUNICATION: return runCloseSession();
    case IDM_QUORVEX: return onLaunch(QuorvexProgram);
    case IDM_PELLIX: return onLaunch(PellixProgram);
    case IDM_ABOUT: return onAbout();
    case IDM_EXIT: return onExit(dialog);
  }
  return FALSE;
}

// The link messages get ids only at start-up; before that no message is one.
bool isRegistered(UINT id, UINT message) { return id != 0 && message == id; }

}  // namespace

INT_PTR CALLBACK calculatorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The link messages come first and are answered FALSE, like any message
  // that is not handled; no sender looks at the answer.
  if (isRegistered(requestMessageId, message)) {
    handleLinkControl(reinterpret_cast<HWND>(wParam), lParam);
    return FALSE;
  }
  if (isRegistered(operatorMessageId, message)) {
    handleLinkValue(reinterpret_cast<HWND>(wParam), static_cast<DWORD>(lParam));
    return FALSE;
  }
  switch (message) {
    case WM_CLOSE: return onClose(dialog);
    case WM_NOTIFY: onTooltipNeedText(lParam); return TRUE;
    case WM_INITDIALOG: return onInitDialog(dialog);
    case WM_COMMAND: return onCommand(dialog, LOWORD(wParam));
  }
  return FALSE;
}
