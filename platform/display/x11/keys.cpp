#include "display/x11/keys.h"

#include <array>

#include "kernel/codepage.h"

namespace layer::x11 {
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

constexpr int kFunctionKeys = 24;
constexpr size_t kLookupBuffer = 64;
constexpr char kDeleteCharacter = 0x7F;

struct KeyName {
  KeySym keysym;
  UINT virtualKey;
};

// Keys named by what they do, matched on the keysym as produced. AltGr is
// left out: it is a shift for characters, and must not open the menu bar.
constexpr std::array kFunctionalKeys = {
    KeyName{XK_BackSpace, VK_BACK},     KeyName{XK_Tab, VK_TAB},
    KeyName{XK_ISO_Left_Tab, VK_TAB},   KeyName{XK_Return, VK_RETURN},
    KeyName{XK_KP_Enter, VK_RETURN},    KeyName{XK_Escape, VK_ESCAPE},
    KeyName{XK_Shift_L, VK_SHIFT},      KeyName{XK_Shift_R, VK_SHIFT},
    KeyName{XK_Control_L, VK_CONTROL},  KeyName{XK_Control_R, VK_CONTROL},
    KeyName{XK_Alt_L, VK_MENU},         KeyName{XK_Alt_R, VK_MENU},
    KeyName{XK_Meta_L, VK_MENU},        KeyName{XK_Meta_R, VK_MENU},
    KeyName{XK_Pause, kVkPause},        KeyName{XK_Caps_Lock, kVkCapital},
    KeyName{XK_Num_Lock, kVkNumLock},   KeyName{XK_space, VK_SPACE},
    KeyName{XK_KP_Space, VK_SPACE},     KeyName{XK_Prior, VK_PRIOR},
    KeyName{XK_KP_Prior, VK_PRIOR},     KeyName{XK_Next, VK_NEXT},
    KeyName{XK_KP_Next, VK_NEXT},       KeyName{XK_End, VK_END},
    KeyName{XK_KP_End, VK_END},         KeyName{XK_Home, VK_HOME},
    KeyName{XK_KP_Home, VK_HOME},       KeyName{XK_Left, VK_LEFT},
    KeyName{XK_KP_Left, VK_LEFT},       KeyName{XK_Up, VK_UP},
    KeyName{XK_KP_Up, VK_UP},           KeyName{XK_Right, VK_RIGHT},
    KeyName{XK_KP_Right, VK_RIGHT},     KeyName{XK_Down, VK_DOWN},
    KeyName{XK_KP_Down, VK_DOWN},       KeyName{XK_Insert, VK_INSERT},
    KeyName{XK_KP_Insert, VK_INSERT},   KeyName{XK_Delete, VK_DELETE},
    KeyName{XK_KP_Delete, VK_DELETE},   KeyName{XK_KP_Multiply, kVkMultiply},
    KeyName{XK_KP_Add, kVkAdd},         KeyName{XK_KP_Subtract, kVkSubtract},
    KeyName{XK_KP_Decimal, kVkDecimal}, KeyName{XK_KP_Divide, kVkDivide},
};

// Punctuation keys, matched on the unshifted keysym (US positions).
constexpr std::array kPunctuationKeys = {
    KeyName{XK_semicolon, kVkOem1},    KeyName{XK_equal, kVkOemPlus},    KeyName{XK_comma, kVkOemComma},
    KeyName{XK_minus, kVkOemMinus},    KeyName{XK_period, kVkOemPeriod}, KeyName{XK_slash, kVkOem2},
    KeyName{XK_grave, kVkOem3},        KeyName{XK_bracketleft, kVkOem4}, KeyName{XK_backslash, kVkOem5},
    KeyName{XK_bracketright, kVkOem6}, KeyName{XK_apostrophe, kVkOem7},
};

template <size_t N>
UINT findKey(const std::array<KeyName, N>& table, KeySym keysym) {
  for (const KeyName& key : table) {
    if (key.keysym == keysym) return key.virtualKey;
  }
  return 0;
}

KeySym unshiftedKeysym(XKeyEvent& event) {
  return XkbKeycodeToKeysym(event.display, static_cast<KeyCode>(event.keycode), 0, 0);
}

// Delete produces DEL as text in X; on Windows it types nothing.
void dropDelete(std::string& text) { std::erase(text, kDeleteCharacter); }

}  // namespace

UINT virtualKeyFor(KeySym produced, KeySym unshifted) {
  if (UINT vk = findKey(kFunctionalKeys, produced)) return vk;
  if (produced >= XK_F1 && produced < XK_F1 + kFunctionKeys) return VK_F1 + static_cast<UINT>(produced - XK_F1);
  if (produced >= XK_KP_0 && produced <= XK_KP_9) return kVkNumpad0 + static_cast<UINT>(produced - XK_KP_0);
  KeySym key = unshifted != NoSymbol ? unshifted : produced;
  if (key >= XK_a && key <= XK_z) return 'A' + static_cast<UINT>(key - XK_a);
  if (key >= XK_A && key <= XK_Z) return 'A' + static_cast<UINT>(key - XK_A);
  if (key >= XK_0 && key <= XK_9) return '0' + static_cast<UINT>(key - XK_0);
  return findKey(kPunctuationKeys, key);
}

TranslatedKey translateKeyPress(XKeyEvent& event, XIC inputContext) {
  char buffer[kLookupBuffer];
  KeySym keysym = NoSymbol;
  std::string text;
  if (inputContext != nullptr) {
    int status = 0;
    int length = Xutf8LookupString(inputContext, &event, buffer, sizeof buffer, &keysym, &status);
    if (status == XLookupChars || status == XLookupBoth) text = cp1252FromUtf8(std::string_view(buffer, length));
    if (status != XLookupKeySym && status != XLookupBoth) keysym = NoSymbol;
  } else {
    // Without an input method the text is Latin-1, which 1252 holds as is
    // from 0xA0 up.
    int length = XLookupString(&event, buffer, sizeof buffer, &keysym, nullptr);
    text.assign(buffer, length);
  }
  dropDelete(text);
  if (keysym == NoSymbol) XLookupString(&event, nullptr, 0, &keysym, nullptr);
  return TranslatedKey{virtualKeyFor(keysym, unshiftedKeysym(event)), std::move(text)};
}

UINT translateKeyRelease(XKeyEvent& event) {
  KeySym keysym = NoSymbol;
  XLookupString(&event, nullptr, 0, &keysym, nullptr);
  return virtualKeyFor(keysym, unshiftedKeysym(event));
}

}  // namespace layer::x11
