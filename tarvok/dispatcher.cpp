#include "dispatcher.h"

#include "calculator_dialog.h"
#include "dialog_shell.h"
#include "flags_panel.h"
#include "hex_text.h"
#include "register_file.h"
#include "resource.h"

namespace {

constexpr int kNoSecond = -1;

// One row of the selection decode: the code of one or two ticked boxes and
// the two operands it stands for, the first being the one that comes first
// in register order.
struct SelectionDecode {
  SelectionCode code;
  int first;
  int second;  // kNoSecond: the second operand word is 0
};

constexpr SelectionDecode kSelectionDecode[] = {
    {1, Eax, kNoSecond},     {3, Eax, Ebx},         {11, Eax, Ecx},    {21, Eax, Edx},          {101, Eax, Edi},
    {201, Eax, Esi},         {1001, Eax, Aux1},     {2001, Eax, Aux2}, {2, Ebx, kNoSecond},     {12, Ebx, Ecx},
    {22, Ebx, Edx},          {102, Ebx, Edi},       {202, Ebx, Esi},   {1002, Ebx, Aux1},       {2002, Ebx, Aux2},
    {10, Ecx, kNoSecond},    {30, Ecx, Edx},        {110, Ecx, Edi},   {210, Ecx, Esi},         {1010, Ecx, Aux1},
    {2010, Ecx, Aux2},       {20, Edx, kNoSecond},  {120, Edx, Edi},   {220, Edx, Esi},         {1020, Edx, Aux1},
    {2020, Edx, Aux2},       {100, Edi, kNoSecond}, {300, Edi, Esi},   {1100, Edi, Aux1},       {2100, Edi, Aux2},
    {200, Esi, kNoSecond},   {1200, Esi, Aux1},     {2200, Esi, Aux2}, {1000, Aux1, kNoSecond}, {3000, Aux1, Aux2},
    {2000, Aux2, kNoSecond},
};

// The signed quotient that the x86 divide cannot hold: the smallest 32-bit
// number divided by -1.
constexpr DWORD kSmallestSigned = 0x80000000;
constexpr DWORD kMinusOne = 0xFFFFFFFF;

constexpr char kNoOperandsText[] = "Checkkare gli operandi";
constexpr char kNoOperandsCaption[] = "Error 3";
constexpr char kOneOperandText[] = "Checkkare un'altro operando";
constexpr char kOneOperandCaption[] = "Error 4";
constexpr char kTooManyText[] = "Checkkare solo gli operandi\nche si vogliono utilizzare";
constexpr char kTooManyCaption[] = "Error 5";
constexpr char kOnlyOneText[] = "Checkkare solo un operando";
constexpr char kOnlyOneCaption[] = "Error 5";
constexpr char kDivideByZeroText[] = "Divisione per zero";
constexpr char kQuotientTooBigText[] = "Il quoziente eccede la Dword";
constexpr char kDivideCaption[] = "Error 7";
constexpr char kMissText[] = "ERRORE";
constexpr char kMissCaption[] = "Error 8";
constexpr char kUnavailableText[] = "Operazione non disponibile";
constexpr char kUnavailableCaption[] = "Error 9";

int refuse(LPCSTR text, LPCSTR caption) {
  showMessage(text, caption);
  return 0;
}

// The operand words of one run. The library gets their addresses, never
// those of the operand record or of the flags word.
struct OperandPair {
  DWORD first;
  DWORD second;
  DWORD resultFlags;
  int firstRegister;
};

bool decodeSelection(OperandPair& pair) {
  for (const SelectionDecode& row : kSelectionDecode) {
    if (row.code != selectionCode) continue;
    pair.firstRegister = row.first;
    pair.first = operandRegisters[row.first].value;
    pair.second = row.second == kNoSecond ? 0 : operandRegisters[row.second].value;
    return true;
  }
  return false;
}

// The box count each operation needs is checked in a fixed order, so the
// first check that applies decides the message.
int checkOperandCount(OpCode op, UINT count) {
  if (count == 0) return refuse(kNoOperandsText, kNoOperandsCaption);
  if (count == 1 && op != OpCode::Not) return refuse(kOneOperandText, kOneOperandCaption);
  if (count >= 3) return refuse(kTooManyText, kTooManyCaption);
  if (count == 2 && op == OpCode::Not) return refuse(kOnlyOneText, kOnlyOneCaption);
  return 1;
}

// The x86 divide faults where the quotient cannot be held, so such a
// division is refused before the library sees it.
int checkDivision(const OperandPair& pair) {
  if (pair.second == 0) return refuse(kDivideByZeroText, kDivideCaption);
  if (pair.first == kSmallestSigned && pair.second == kMinusOne) {
    return refuse(kQuotientTooBigText, kDivideCaption);
  }
  return 1;
}

// Casting through the generic procedure type keeps the compiler from
// comparing the real argument list with FARPROC's empty one.
template <typename Procedure>
Procedure procedureAs(FARPROC address) {
  return reinterpret_cast<Procedure>(reinterpret_cast<void (*)(void)>(address));
}

void callProcedure(OpCode op, FARPROC address, OperandPair& pair) {
  if (op == OpCode::Not) {
    procedureAs<NotOperationProcedure>(address)(&pair.first, pair.second, &pair.resultFlags);
  } else {
    procedureAs<OperationProcedure>(address)(&pair.first, &pair.second, &pair.resultFlags);
  }
}

void writeRegister(int fieldId, DWORD value) {
  char text[kDisplayFormSize];
  writeDisplayForm(value, text);
  SetDlgItemTextA(dialogHandle, fieldId, text);
}

// Idiv and Imul leave their two halves in Eax and Edx, whichever registers
// were ticked; every other operation writes only the first operand's field.
void writeBack(OpCode op, const OperandPair& pair) {
  if (op == OpCode::Idiv || op == OpCode::Imul) {
    writeRegister(IDC_EAX, pair.first);
    writeRegister(IDC_EDX, pair.second);
    return;
  }
  writeRegister(fieldIdOf(RegisterId(pair.firstRegister)), pair.first);
}

}  // namespace

int procedureIndexOf(OpCode op) {
  const int index = static_cast<int>(op) - kFirstOpCode;
  return (index >= 0 && index < kOperationCount) ? index : -1;
}

int runOperation(OpCode op) {
  const UINT count = readOperandSelection();
  if (!checkOperandCount(op, count)) return 0;
  // A refused text has shown the parser's box; nothing more happens.
  if (!parseCheckedOperands()) return 1;

  OperandPair pair = {};
  if (!decodeSelection(pair)) return refuse(kMissText, kMissCaption);
  const int index = procedureIndexOf(op);
  if (index < 0) return refuse(kMissText, kMissCaption);
  // Start-up records a missing library or procedure without a word; the
  // operation is refused here instead of calling an empty entry.
  const FARPROC procedure = procedureTable[index];
  if (procedure == NULL) return refuse(kUnavailableText, kUnavailableCaption);
  if (op == OpCode::Idiv && !checkDivision(pair)) return 0;

  callProcedure(op, procedure, pair);
  // Not changes no flag, whatever the procedure stored.
  flagsWord = (op == OpCode::Not) ? 0 : pair.resultFlags;
  clearFlags();
  writeBack(op, pair);
  showFlags();
  return 1;
}
