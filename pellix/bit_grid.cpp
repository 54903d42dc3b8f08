#include "bit_grid.h"

#include "hex_text.h"
#include "resource.h"

DWORD currentValue = 0;
char renderBuffer[kRenderBufferSize] = "00000000000000000000000000000000";
char binaryString[kBinaryStringLength + 1] = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
char hexString[kHexStringSize] = "";

namespace {

// The box ids, bit 0 first. The lowest six bits do not follow the pattern of
// the others.
const int kBitBoxIds[kBitCount] = {
    IDC_BIT0,  IDC_BIT1,  IDC_BIT2,  IDC_BIT3,  IDC_BIT4,  IDC_BIT5,  IDC_BIT6,  IDC_BIT7,
    IDC_BIT8,  IDC_BIT9,  IDC_BIT10, IDC_BIT11, IDC_BIT12, IDC_BIT13, IDC_BIT14, IDC_BIT15,
    IDC_BIT16, IDC_BIT17, IDC_BIT18, IDC_BIT19, IDC_BIT20, IDC_BIT21, IDC_BIT22, IDC_BIT23,
    IDC_BIT24, IDC_BIT25, IDC_BIT26, IDC_BIT27, IDC_BIT28, IDC_BIT29, IDC_BIT30, IDC_BIT31,
};

constexpr char kAllZeroBits[] = "00000000000000000000000000000000";
constexpr char kAllOneBits[] = "11111111111111111111111111111111";
constexpr char kAllZeroText[] = "0";
constexpr char kAllOneText[] = "FFFFFFFF";
constexpr DWORD kAllOnes = 0xFFFFFFFF;

// Bit k's digit sits at 62 - 2k, so bit 31 comes first.
int binaryPositionOf(int bit) { return kBinaryStringLength - 1 - 2 * bit; }

void renderGrid(HWND dialog) {
  for (int bit = kBitCount - 1; bit >= 0; --bit) {
    const char digit = renderBuffer[bit];
    CheckDlgButton(dialog, kBitBoxIds[bit], digit == '1' ? BST_CHECKED : BST_UNCHECKED);
    binaryString[binaryPositionOf(bit)] = digit;
  }
}

void fillGrid(HWND dialog, LPCSTR bits, LPCSTR hexText, DWORD value) {
  lstrcpyA(renderBuffer, bits);
  renderGrid(dialog);
  SetDlgItemTextA(dialog, IDC_HEX_STRING, hexText);
  currentValue = value;
}

}  // namespace

void updateBitGrid(HWND dialog, BitMode mode) {
  switch (mode) {
    case BitMode::renderGrid: renderGrid(dialog); break;
    case BitMode::setZero: fillGrid(dialog, kAllZeroBits, kAllZeroText, 0); break;
    case BitMode::setOne: fillGrid(dialog, kAllOneBits, kAllOneText, kAllOnes); break;
  }
}

int bitOfBox(int controlId) {
  for (int bit = 0; bit < kBitCount; ++bit) {
    if (kBitBoxIds[bit] == controlId) return bit;
  }
  return -1;
}

int boxOfBit(int bit) { return kBitBoxIds[bit]; }

INT_PTR toggleBit(HWND dialog, int bit) {
  // The box sets or clears exactly its own bit, so a value that differs from
  // the grid keeps its other bits instead of carrying or borrowing into them.
  const DWORD mask = DWORD{1} << bit;
  if (IsDlgButtonChecked(dialog, kBitBoxIds[bit]) == BST_CHECKED) {
    binaryString[binaryPositionOf(bit)] = '1';
    currentValue |= mask;
  } else {
    binaryString[binaryPositionOf(bit)] = '0';
    currentValue &= ~mask;
  }
  showBinaryString(dialog);
  writeDisplayForm(currentValue, hexString);
  SetDlgItemTextA(dialog, IDC_HEX_STRING, hexString);
  return TRUE;
}

void showBinaryString(HWND dialog) { SetDlgItemTextA(dialog, IDC_BINARY_STRING, binaryString); }
