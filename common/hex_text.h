// The hexadecimal texts both programs share: the parser for field texts with
// its three Italian refusals, the display form every value is written in,
// and the bit row from which the flags panel and the bit grid are painted.
#pragma once

#include <windows.h>

// Every field is read into a buffer of this size, so at most 14 characters
// reach the parser.
constexpr int kFieldBufferSize = 15;

// A value in the display form is at most eight digits and a terminator.
constexpr int kDisplayFormSize = 9;

// The bit row: position i is bit i for i up to 31, and position 32 is always
// '0'. The row has no terminating zero.
constexpr int kBitRowLength = 33;

// The result of the last successful parseHexDword in this program (0 before
// the first one). A refused text leaves it untouched; callers copy it at once.
extern DWORD parsedValue;

// Parses `count` characters of `text` as one to eight hexadecimal digits,
// most significant first. Returns 1 and sets parsedValue, or shows exactly
// one message box owned by the program's dialog and returns 0.
BOOL parseHexDword(UINT count, LPCSTR text);

// Writes `value` in the display form ("%X": upper case, no leading zeros,
// "0" for zero) into `text`, which holds at least kDisplayFormSize bytes.
// Returns the number of characters written.
int writeDisplayForm(DWORD value, LPSTR text);

// Writes the kBitRowLength characters of the bit row of `value` into `row`.
void BitString(DWORD value, LPSTR row);
