// The two hexadecimal fields, Arrived and Auxiliary, each picked with its
// radio button, and the two conversions between them and the bit grid.
//
// The radio buttons are one-shot choices: every read of a field and every
// Hex Convert into it clears its radio button, so each conversion needs a
// fresh click.
#pragma once

#include <windows.h>

#include "hex_text.h"

struct HexField {
  const int editId;
  const int radioId;
  char text[kFieldBufferSize + 1];  // the text last read, or formatted for an arriving value
  DWORD value;                      // what the last read of this field produced
  int chosen;                       // 1 when the last read or Hex Convert found the radio checked
};

extern HexField arrivedField;
extern HexField auxiliaryField;

// Reads the fields whose radio buttons are checked, Arrived first, and
// leaves currentValue at the value read last. Shows `noSelectionText` when
// neither is checked. Returns TRUE when at least one field was chosen and
// every chosen field parsed.
BOOL readChosenFields(HWND dialog, LPCSTR noSelectionText);

// Bin Convert: the chosen field's value into the grid and both displays.
INT_PTR runBinConvert(HWND dialog);

// Hex Convert: currentValue into the chosen field or fields.
INT_PTR runHexConvert(HWND dialog);
