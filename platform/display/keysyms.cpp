#include "display/keysyms.h"

#include <array>

namespace layer {
namespace {

// Virtual keys that <windows.h> does not name, with their documented values.
constexpr UINT kVkPause = 0x13;
constexpr UINT kVkCapital = 0x14;
constexpr UINT kVkNumpad0 = 0x60;
constexpr UINT kVkMultiply = 0x6A;
constexpr UINT kVkAdd = 0x6B;
constexpr UINT kVkSubtract = 0x6D;
constexpr UINT kVkDecimal = 0x6E;
constexpr UINT kVkDivide = 0x6F;
constexpr UINT kVkNumLock = 0x90;
constexpr UINT kVkOem1 = 0xBA;       // ;:
constexpr UINT kVkOemPlus = 0xBB;    // =+
constexpr UINT kVkOemComma = 0xBC;   // ,<
constexpr UINT kVkOemMinus = 0xBD;   // -_
constexpr UINT kVkOemPeriod = 0xBE;  // .>
constexpr UINT kVkOem2 = 0xBF;       // /?
constexpr UINT kVkOem3 = 0xC0;       // `~
constexpr UINT kVkOem4 = 0xDB;       // [{
constexpr UINT kVkOem5 = 0xDC;       // backslash |
constexpr UINT kVkOem6 = 0xDD;       // ]}
constexpr UINT kVkOem7 = 0xDE;       // '"

// The keysyms the table names, with the values the X protocol defines.
namespace keysym {
constexpr Keysym kBackSpace = 0xFF08, kTab = 0xFF09, kReturn = 0xFF0D, kPause = 0xFF13, kEscape = 0xFF1B;
constexpr Keysym kHome = 0xFF50, kLeft = 0xFF51, kUp = 0xFF52, kRight = 0xFF53, kDown = 0xFF54;
constexpr Keysym kPrior = 0xFF55, kNext = 0xFF56, kEnd = 0xFF57, kInsert = 0xFF63, kNumLock = 0xFF7F;
constexpr Keysym kMenu = 0xFF67;
constexpr Keysym kIsoLeftTab = 0xFE20;
constexpr Keysym kKpSpace = 0xFF80, kKpEnter = 0xFF8D, kKpHome = 0xFF95, kKpLeft = 0xFF96, kKpUp = 0xFF97;
constexpr Keysym kKpRight = 0xFF98, kKpDown = 0xFF99, kKpPrior = 0xFF9A, kKpNext = 0xFF9B, kKpEnd = 0xFF9C;
constexpr Keysym kKpInsert = 0xFF9E, kKpDelete = 0xFF9F, kKpMultiply = 0xFFAA, kKpAdd = 0xFFAB;
constexpr Keysym kKpSubtract = 0xFFAD, kKpDecimal = 0xFFAE, kKpDivide = 0xFFAF, kKp0 = 0xFFB0, kKp9 = 0xFFB9;
constexpr Keysym kF1 = 0xFFBE;
constexpr Keysym kShiftL = 0xFFE1, kShiftR = 0xFFE2, kControlL = 0xFFE3, kControlR = 0xFFE4;
constexpr Keysym kCapsLock = 0xFFE5, kMetaL = 0xFFE7, kMetaR = 0xFFE8, kAltL = 0xFFE9, kAltR = 0xFFEA;
constexpr Keysym kDelete = 0xFFFF;
constexpr Keysym kSpace = 0x20, kApostrophe = 0x27, kComma = 0x2C, kMinus = 0x2D, kPeriod = 0x2E, kSlash = 0x2F;
constexpr Keysym k0 = 0x30, k9 = 0x39, kSemicolon = 0x3B, kEqual = 0x3D, kA = 0x41, kZ = 0x5A;
constexpr Keysym kBracketLeft = 0x5B, kBackslash = 0x5C, kBracketRight = 0x5D, kGrave = 0x60;
constexpr Keysym kLowerA = 0x61, kLowerZ = 0x7A;
}  // namespace keysym

constexpr int kFunctionKeys = 24;

struct KeyName {
  Keysym keysym;
  UINT virtualKey;
};

// Keys named by what they do, matched on the keysym as produced. AltGr is
// left out: it is a shift for characters, and must not open the menu bar.
constexpr std::array kFunctionalKeys = {
    KeyName{keysym::kBackSpace, VK_BACK},    KeyName{keysym::kTab, VK_TAB},
    KeyName{keysym::kIsoLeftTab, VK_TAB},    KeyName{keysym::kReturn, VK_RETURN},
    KeyName{keysym::kKpEnter, VK_RETURN},    KeyName{keysym::kEscape, VK_ESCAPE},
    KeyName{keysym::kShiftL, VK_SHIFT},      KeyName{keysym::kShiftR, VK_SHIFT},
    KeyName{keysym::kControlL, VK_CONTROL},  KeyName{keysym::kControlR, VK_CONTROL},
    KeyName{keysym::kAltL, VK_MENU},         KeyName{keysym::kAltR, VK_MENU},
    KeyName{keysym::kMetaL, VK_MENU},        KeyName{keysym::kMetaR, VK_MENU},
    KeyName{keysym::kPause, kVkPause},       KeyName{keysym::kCapsLock, kVkCapital},
    KeyName{keysym::kNumLock, kVkNumLock},   KeyName{keysym::kSpace, VK_SPACE},
    KeyName{keysym::kKpSpace, VK_SPACE},     KeyName{keysym::kPrior, VK_PRIOR},
    KeyName{keysym::kKpPrior, VK_PRIOR},     KeyName{keysym::kNext, VK_NEXT},
    KeyName{keysym::kKpNext, VK_NEXT},       KeyName{keysym::kEnd, VK_END},
    KeyName{keysym::kKpEnd, VK_END},         KeyName{keysym::kHome, VK_HOME},
    KeyName{keysym::kKpHome, VK_HOME},       KeyName{keysym::kLeft, VK_LEFT},
    KeyName{keysym::kKpLeft, VK_LEFT},       KeyName{keysym::kUp, VK_UP},
    KeyName{keysym::kKpUp, VK_UP},           KeyName{keysym::kRight, VK_RIGHT},
    KeyName{keysym::kKpRight, VK_RIGHT},     KeyName{keysym::kDown, VK_DOWN},
    KeyName{keysym::kKpDown, VK_DOWN},       KeyName{keysym::kInsert, VK_INSERT},
    KeyName{keysym::kKpInsert, VK_INSERT},   KeyName{keysym::kDelete, VK_DELETE},
    KeyName{keysym::kKpDelete, VK_DELETE},   KeyName{keysym::kKpMultiply, kVkMultiply},
    KeyName{keysym::kKpAdd, kVkAdd},         KeyName{keysym::kKpSubtract, kVkSubtract},
    KeyName{keysym::kKpDecimal, kVkDecimal}, KeyName{keysym::kKpDivide, kVkDivide},
    KeyName{keysym::kMenu, VK_APPS},
};

// Punctuation keys, matched on the unshifted keysym (US positions).
constexpr std::array kPunctuationKeys = {
    KeyName{keysym::kSemicolon, kVkOem1},   KeyName{keysym::kEqual, kVkOemPlus},
    KeyName{keysym::kComma, kVkOemComma},   KeyName{keysym::kMinus, kVkOemMinus},
    KeyName{keysym::kPeriod, kVkOemPeriod}, KeyName{keysym::kSlash, kVkOem2},
    KeyName{keysym::kGrave, kVkOem3},       KeyName{keysym::kBracketLeft, kVkOem4},
    KeyName{keysym::kBackslash, kVkOem5},   KeyName{keysym::kBracketRight, kVkOem6},
    KeyName{keysym::kApostrophe, kVkOem7},
};

template <size_t N>
UINT findKey(const std::array<KeyName, N>& table, Keysym keysym) {
  for (const KeyName& key : table) {
    if (key.keysym == keysym) return key.virtualKey;
  }
  return 0;
}

}  // namespace

UINT virtualKeyFor(Keysym produced, Keysym unshifted) {
  using namespace keysym;
  if (UINT vk = findKey(kFunctionalKeys, produced)) return vk;
  if (produced >= kF1 && produced < kF1 + kFunctionKeys) return VK_F1 + static_cast<UINT>(produced - kF1);
  if (produced >= kKp0 && produced <= kKp9) return kVkNumpad0 + static_cast<UINT>(produced - kKp0);
  Keysym key = unshifted != 0 ? unshifted : produced;
  if (key >= kLowerA && key <= kLowerZ) return 'A' + static_cast<UINT>(key - kLowerA);
  if (key >= kA && key <= kZ) return 'A' + static_cast<UINT>(key - kA);
  if (key >= k0 && key <= k9) return '0' + static_cast<UINT>(key - k0);
  return findKey(kPunctuationKeys, key);
}

}  // namespace layer
