#include "hex_text.h"

#include "dialog_shell.h"

DWORD parsedValue = 0;

namespace {

constexpr UINT kMaxDigits = 8;
constexpr int kNotADigit = -1;
// A digit place no hexadecimal digit can fill.
constexpr int kEmptyPlace = 99;
constexpr int kDigitBits = 4;
constexpr DWORD kFirstMultiplier = 16;

constexpr char kTooLongCaption[] = "Errore 0";
constexpr char kTooLongText[] = "Il valore nel registro selezionato\neccede in lunghezza";
constexpr char kEmptyCaption[] = "Errore 1";
constexpr char kEmptyText[] = "Inserire il valore nel registro selezionato";
constexpr char kNotHexCaption[] = "Errore 2";
constexpr char kNotHexText[] = "Il valore nel registro non \xE8 Esadecimale";

// The digit value of one byte, taken unsigned, or kNotADigit.
int digitValueOf(char character) {
  const unsigned char byte = static_cast<unsigned char>(character);
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  return kNotADigit;
}

}  // namespace

BOOL parseHexDword(UINT count, LPCSTR text) {
  // The length is judged first, whatever the characters are.
  if (count > kMaxDigits) {
    showMessage(kTooLongText, kTooLongCaption);
    return 0;
  }
  if (count == 0) {
    showMessage(kEmptyText, kEmptyCaption);
    return 0;
  }

  int places[kMaxDigits];
  for (int& place : places) place = kEmptyPlace;

  // The scan stops at the first byte that is not a digit, so a text with
  // several bad characters still gives only one box.
  for (UINT position = 0; position < count; ++position) {
    const int digit = digitValueOf(text[position]);
    if (digit == kNotADigit) {
      showMessage(kNotHexText, kNotHexCaption);
      return 0;
    }
    places[position] = digit;
  }

  int digitCount = 0;
  for (int place : places) {
    if (place != kEmptyPlace) ++digitCount;
  }

  // The last place is the least significant digit; each place before it is
  // worth sixteen times the one after it.
  DWORD value = static_cast<DWORD>(places[digitCount - 1]);
  DWORD multiplier = kFirstMultiplier;
  for (int place = digitCount - 2; place >= 0; --place) {
    value += static_cast<DWORD>(places[place]) * multiplier;
    multiplier <<= kDigitBits;
  }

  parsedValue = value;
  return 1;
}

int writeDisplayForm(DWORD value, LPSTR text) { return wsprintfA(text, "%X", value); }

void BitString(DWORD value, LPSTR row) {
  // 33 rounds: after 32 halvings the value is 0, so the last place is '0'.
  for (int position = 0; position < kBitRowLength; ++position) {
    row[position] = (value % 2 == 1) ? '1' : '0';
    value /= 2;
  }
}
