#include "register_file.h"

#include "dialog_shell.h"
#include "resource.h"

SelectionCode selectionCode = 0;
OperandRegister operandRegisters[kOperandRegisterCount] = {};
char recivedText[kFieldBufferSize] = {};

namespace {

constexpr int kFieldIdStep = 2;
constexpr SelectionCode kSelectionWeights[kOperandRegisterCount] = {1, 2, 10, 20, 100, 200, 1000, 2000};
// A text this long can no longer be a 32-bit value in the display form.
constexpr UINT kLongestDwordText = 8;

constexpr char kNoOperandText[] = "Checkkare l'operando da spedire";
constexpr char kNoOperandCaption[] = "Error 3";
constexpr char kSeveralOperandsText[] = "Checkkare solo l'operando\nche si vuole utilizzare";
constexpr char kSeveralOperandsCaption[] = "Error 5";
constexpr char kTooLongText[] = "Il valore eccede la Dword";
constexpr char kTooLongCaption[] = "Error 3";

// The one ticked register, found from the code of a single box.
int singleRegisterOf(SelectionCode code) {
  for (int reg = Eax; reg <= Aux2; ++reg) {
    if (kSelectionWeights[reg] == code) return reg;
  }
  return -1;
}

}  // namespace

int fieldIdOf(RegisterId reg) { return IDC_EAX + kFieldIdStep * reg; }

int boxIdOf(RegisterId reg) { return fieldIdOf(reg) + 1; }

SelectionCode selectionWeightOf(RegisterId reg) { return kSelectionWeights[reg]; }

UINT readOperandSelection() {
  selectionCode = 0;
  UINT count = 0;
  for (int reg = Eax; reg <= Aux2; ++reg) {
    OperandRegister& operand = operandRegisters[reg];
    // Only a plain tick counts; anything else IsDlgButtonChecked might
    // report is taken as not ticked.
    if (IsDlgButtonChecked(dialogHandle, boxIdOf(RegisterId(reg))) == BST_CHECKED) {
      operand.mark = 1;
      ++count;
      selectionCode += kSelectionWeights[reg];
    } else {
      operand.mark = 0;
    }
  }
  return count;
}

BOOL parseCheckedOperands() {
  for (int reg = Eax; reg <= Aux2; ++reg) {
    OperandRegister& operand = operandRegisters[reg];
    if (operand.mark != 1) continue;
    const UINT count = GetDlgItemTextA(dialogHandle, fieldIdOf(RegisterId(reg)), operand.text, kFieldBufferSize);
    // An empty ticked register is refused here; it does not count as 0.
    if (!parseHexDword(count, operand.text)) return 0;
    operand.value = parsedValue;
  }
  return 1;
}

INT_PTR runSendToRegister() {
  const UINT count = readOperandSelection();
  if (count == 0) {
    showMessage(kNoOperandText, kNoOperandCaption);
    return TRUE;
  }
  if (count >= 2) {
    showMessage(kSeveralOperandsText, kSeveralOperandsCaption);
    return TRUE;
  }
  const UINT length = GetDlgItemTextA(dialogHandle, IDC_RECIVED, recivedText, kFieldBufferSize);
  if (length > kLongestDwordText) {
    showMessage(kTooLongText, kTooLongCaption);
    return TRUE;
  }
  // Recived is an ordinary field: its text is copied as it stands, not
  // checked as hexadecimal, and an empty one empties the destination.
  const int destination = singleRegisterOf(selectionCode);
  if (destination >= 0) SetDlgItemTextA(dialogHandle, fieldIdOf(RegisterId(destination)), recivedText);
  return TRUE;
}
