// parseHexDword against a small reference model, on any text and count.
//
// The first byte of an input is the count, the rest is the text; a count
// past the text is cut to its length, since a caller never claims more than
// it holds. The model says whether the text is taken, its value or which
// refusal it earns; the parser must agree on all three, show exactly one
// box for a refusal and none otherwise, leave the earlier value on a
// refusal, and give an accepted value back through the display form and
// the bit row unchanged.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_shell.h"
#include "fuzz_target.h"
#include "hex_text.h"

namespace {

struct Box {
  std::string text;
  std::string caption;
};

std::vector<Box> shownBoxes;

}  // namespace

// Put in place of MessageBoxA by the linker (--wrap), so refusals are
// recorded instead of shown.
extern "C" int __wrap_MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
  shownBoxes.push_back({text, caption});
  return IDOK;
}

namespace {

constexpr size_t kMaxDigits = 8;
constexpr DWORD kEarlierValue = 0xC0FFEE11;

struct Verdict {
  bool accepted = false;
  DWORD value = 0;
  const char* caption = nullptr;
  const char* text = nullptr;
};

// Digits by their place in this string, upper and lower case alike.
constexpr char kDigits[] = "0123456789ABCDEF0123456789abcdef";
constexpr size_t kDigitCount = 32;

Verdict model(const char* text, size_t count) {
  if (count > kMaxDigits) return {false, 0, "Errore 0", "Il valore nel registro selezionato\neccede in lunghezza"};
  if (count == 0) return {false, 0, "Errore 1", "Inserire il valore nel registro selezionato"};
  DWORD value = 0;
  for (size_t i = 0; i < count; ++i) {
    const void* place = std::memchr(kDigits, text[i], kDigitCount);
    if (place == nullptr) return {false, 0, "Errore 2", "Il valore nel registro non \xE8 Esadecimale"};
    value = value * 16 + static_cast<DWORD>((static_cast<const char*>(place) - kDigits) % 16);
  }
  return {true, value, nullptr, nullptr};
}

void checkRoundTrip(DWORD value) {
  char display[kDisplayFormSize + 1];
  display[kDisplayFormSize] = '#';
  int length = writeDisplayForm(value, display);
  FUZZ_CHECK(display[kDisplayFormSize] == '#');
  char expected[kDisplayFormSize];
  std::snprintf(expected, sizeof expected, "%lX", static_cast<unsigned long>(value));
  FUZZ_CHECK(std::string(display, length) == expected);
  FUZZ_CHECK(parseHexDword(static_cast<UINT>(length), display) == 1 && parsedValue == value);

  char row[kBitRowLength + 1];
  row[kBitRowLength] = '#';
  BitString(value, row);
  FUZZ_CHECK(row[kBitRowLength] == '#' && row[kBitRowLength - 1] == '0');
  for (int bit = 0; bit < kBitRowLength - 1; ++bit) FUZZ_CHECK(row[bit] == (((value >> bit) & 1) ? '1' : '0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t count = std::min<size_t>(data[0], size - 1);
  // A copy of exactly the counted bytes: reading one more is a finding.
  std::vector<char> text(data + 1, data + 1 + count);
  const Verdict expected = model(text.data(), count);
  shownBoxes.clear();
  parsedValue = kEarlierValue;
  BOOL result = parseHexDword(static_cast<UINT>(count), text.data());
  FUZZ_CHECK(result == (expected.accepted ? 1 : 0));
  if (expected.accepted) {
    FUZZ_CHECK(shownBoxes.empty());
    FUZZ_CHECK(parsedValue == expected.value);
    checkRoundTrip(expected.value);
  } else {
    FUZZ_CHECK(shownBoxes.size() == 1);
    FUZZ_CHECK(shownBoxes[0].caption == expected.caption && shownBoxes[0].text == expected.text);
    FUZZ_CHECK(parsedValue == kEarlierValue);
  }
  return 0;
}
