// The calculator's nine registers. A register lives only as the text of its
// edit field; commands that need numbers ask which operand boxes are ticked
// and parse exactly those fields into the operand record below.
#pragma once

#include <windows.h>

#include "hex_text.h"

// The registers in their fixed order. Eax to Aux2 can be ticked as operands;
// Recived has no box.
enum RegisterId : int {
  Eax,
  Ebx,
  Ecx,
  Edx,
  Edi,
  Esi,
  Aux1,
  Aux2,
  Recived,
};
constexpr int kRegisterCount = 9;
constexpr int kOperandRegisterCount = 8;

// The sum of the weights of the ticked boxes. The weights fill the four
// decimal places in pairs (1 and 2, 10 and 20, ...), so each set of boxes
// has a code of its own.
using SelectionCode = DWORD;

// Field, box and weight of one register.
int fieldIdOf(RegisterId reg);
int boxIdOf(RegisterId reg);  // only for Eax to Aux2
SelectionCode selectionWeightOf(RegisterId reg);

// What the last reading of one operand register left.
struct OperandRegister {
  int mark;                     // 1 if its box was ticked
  char text[kFieldBufferSize];  // its field's text, at most 14 characters
  DWORD value;                  // its parsed value
};

// The operand record, rebuilt by every command that needs numbers.
extern SelectionCode selectionCode;
extern OperandRegister operandRegisters[kOperandRegisterCount];
extern char recivedText[kFieldBufferSize];

// Reads the eight operand boxes; sets every mark and selectionCode and
// returns how many boxes are ticked.
UINT readOperandSelection();

// Parses the text of every marked register, in register order, into its
// value. Returns 1, or 0 after the first refused text (whose message the
// parser has shown); the registers after it are not read.
BOOL parseCheckedOperands();

// "Send to Register": copies the Recived text into the one ticked register.
INT_PTR runSendToRegister();
