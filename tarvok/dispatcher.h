// The operation dispatcher: every one of the fourteen operation buttons ends
// in runOperation, which checks the ticked boxes, parses the operands, calls
// the operations library, writes the result back and shows the flags.
#pragma once

#include <windows.h>

// The number of an operation as the router passes it; internal to the
// calculator and never sent anywhere.
enum class OpCode : int {
  Or = 10,
  Xor = 11,
  Shl = 12,
  Shr = 13,
  Rol = 14,
  Ror = 15,
  Idiv = 16,
  Imul = 17,
  Test = 18,
  Cmp = 19,
  Add = 20,
  Sub = 21,
  And = 22,
  Not = 23,
};
constexpr int kFirstOpCode = 10;
constexpr int kOperationCount = 14;

// Where an operation's procedure sits in the procedure table, or -1 for a
// number that is no operation.
int procedureIndexOf(OpCode op);

// The library's two call shapes: two operand words by address, or for Not
// the first by address and the (always 0) second by value. The flags word
// is always written by the procedure.
typedef void(WINAPI* OperationProcedure)(DWORD* first, DWORD* second, DWORD* flags);
typedef void(WINAPI* NotOperationProcedure)(DWORD* first, DWORD second, DWORD* flags);

// Runs one operation. Returns 0 when it was refused with a box of its own
// (Error 3, 4, 5, 7, 8 or 9), 1 when it ran and also when an operand's text
// was refused by the parser.
int runOperation(OpCode op);
