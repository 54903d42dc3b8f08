#include "display/x11/keys.h"

#include "kernel/codepage.h"

namespace layer::x11 {
namespace {

constexpr size_t kLookupBuffer = 64;
constexpr char kDeleteCharacter = 0x7F;

KeySym unshiftedKeysym(XKeyEvent& event) {
  return XkbKeycodeToKeysym(event.display, static_cast<KeyCode>(event.keycode), 0, 0);
}

// Delete produces DEL as text in X; on Windows it types nothing.
void dropDelete(std::string& text) { std::erase(text, kDeleteCharacter); }

}  // namespace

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
