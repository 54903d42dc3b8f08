// The X11 display's pure parts: which virtual key a keysym is, and how line
// ends change between the layer's clipboard text and the X side's.
#include <gtest/gtest.h>

#include "display/x11/clipboard.h"
#include "display/x11/keys.h"

namespace layer::x11 {
namespace {

TEST(X11Keys, KeysymsMapToWindowsVirtualKeys) {
  struct Case {
    KeySym produced, unshifted;
    UINT virtualKey;
  };
  const Case cases[] = {
      {XK_a, XK_a, 'A'},
      {XK_A, XK_a, 'A'},
      {XK_exclam, XK_1, '1'},
      {XK_Return, XK_Return, VK_RETURN},
      {XK_KP_Enter, XK_KP_Enter, VK_RETURN},
      {XK_ISO_Left_Tab, XK_Tab, VK_TAB},
      {XK_Alt_L, XK_Alt_L, VK_MENU},
      {XK_F10, XK_F10, VK_F10},
      {XK_KP_1, XK_KP_End, 0x61},
      {XK_KP_End, XK_KP_End, VK_END},
      {XK_Delete, XK_Delete, VK_DELETE},
      {XK_colon, XK_semicolon, 0xBA},
      {XK_egrave, XK_egrave, 0},
      {XK_EuroSign, NoSymbol, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(virtualKeyFor(c.produced, c.unshifted), c.virtualKey) << XKeysymToString(c.produced);
  }
}

TEST(X11Clipboard, LineEndsChangeBetweenTheSides) {
  struct Case {
    const char* crlfText;
    const char* lfText;
  };
  for (Case c : {Case{"a\r\nb", "a\nb"}, Case{"", ""}, Case{"\r\n\r\n", "\n\n"}, Case{"x\r", "x\r"}}) {
    EXPECT_EQ(unixLinesFrom(c.crlfText), c.lfText) << c.crlfText;
    EXPECT_EQ(dosLinesFrom(c.lfText), c.crlfText) << c.lfText;
  }
  EXPECT_EQ(dosLinesFrom("a\r\nb\nc"), "a\r\nb\r\nc");  // an existing CR LF stays one
}

}  // namespace
}  // namespace layer::x11
