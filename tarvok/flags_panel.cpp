#include "flags_panel.h"

#include "dialog_shell.h"
#include "hex_text.h"
#include "resource.h"

DWORD flagsWord = 0;

namespace {

// One indicator and the EFLAGS bit it shows. The columns run C, P, Z, S, O,
// A from left to right, so the bits are not in ascending order.
struct FlagIndicator {
  int bit;
  int indicatorId;
};

constexpr FlagIndicator kIndicators[] = {
    {0, IDC_FLAG_C},   // carry
    {2, IDC_FLAG_P},   // parity
    {6, IDC_FLAG_Z},   // zero
    {7, IDC_FLAG_S},   // sign
    {11, IDC_FLAG_O},  // overflow
    {4, IDC_FLAG_A},   // auxiliary carry
};

constexpr char kSetMark[] = "X";
constexpr char kClearText[] = "";

}  // namespace

void clearFlags() {
  for (const FlagIndicator& indicator : kIndicators) {
    SetDlgItemTextA(dialogHandle, indicator.indicatorId, kClearText);
  }
}

void showFlags() {
  char row[kBitRowLength];
  for (char& place : row) place = '0';
  BitString(flagsWord, row);
  for (const FlagIndicator& indicator : kIndicators) {
    if (row[indicator.bit] == '1') SetDlgItemTextA(dialogHandle, indicator.indicatorId, kSetMark);
  }
}
