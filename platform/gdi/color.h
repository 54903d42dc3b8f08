// Colours of the renderer and the classic system colour scheme.
//
// A Color is 0x00RRGGBB, the order of the surfaces' pixels. Win32's COLORREF
// is 0x00BBGGRR; convert at the API boundary with colorFromColorref().
#pragma once

#include <cstdint>

namespace layer {

using Color = uint32_t;

constexpr Color makeColor(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}
constexpr unsigned redOf(Color c) { return (c >> 16) & 0xFF; }
constexpr unsigned greenOf(Color c) { return (c >> 8) & 0xFF; }
constexpr unsigned blueOf(Color c) { return c & 0xFF; }
// COLORREF (0x00BBGGRR) <-> Color (0x00RRGGBB); the swap is its own inverse.
constexpr Color colorFromColorref(uint32_t ref) { return makeColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }
constexpr uint32_t colorrefFromColor(Color c) { return colorFromColorref(c); }

// The classic scheme (Windows 2000 grey face, Windows 95 navy selection).
namespace colors {
constexpr Color black = 0x000000;
constexpr Color white = 0xFFFFFF;
constexpr Color buttonFace = 0xD4D0C8;
constexpr Color buttonLight = 0xD4D0C8;      // 3-D light: inner top-left of a raised bevel
constexpr Color buttonHighlight = 0xFFFFFF;  // outer top-left of a raised bevel
constexpr Color buttonShadow = 0x808080;
constexpr Color buttonDarkShadow = 0x000000;
constexpr Color buttonText = 0x000000;
constexpr Color window = 0xFFFFFF;
constexpr Color windowText = 0x000000;
constexpr Color windowFrame = 0x000000;
constexpr Color highlight = 0x000080;
constexpr Color highlightText = 0xFFFFFF;
constexpr Color grayText = 0x808080;
constexpr Color infoBackground = 0xFFFFE1;
constexpr Color infoText = 0x000000;
constexpr Color menu = 0xD4D0C8;
constexpr Color menuText = 0x000000;
constexpr Color activeCaption = 0x0A246A;
constexpr Color activeCaptionGradient = 0xA6CAF0;
constexpr Color inactiveCaption = 0x808080;
constexpr Color inactiveCaptionGradient = 0xC0C0C0;
constexpr Color captionText = 0xFFFFFF;
constexpr Color inactiveCaptionText = 0xD4D0C8;
constexpr Color activeBorder = 0xD4D0C8;
constexpr Color inactiveBorder = 0xD4D0C8;
constexpr Color appWorkspace = 0x808080;
constexpr Color desktop = 0x3A6EA5;
constexpr Color scrollBar = 0xD4D0C8;
constexpr Color hotLight = 0x0000FF;
constexpr Color warningYellow = 0xFFFF00;
}  // namespace colors

// The COLOR_* indexes of GetSysColor, by their documented numbers.
enum class SysColor : int {
  ScrollBar = 0,
  Background = 1,
  ActiveCaption = 2,
  InactiveCaption = 3,
  Menu = 4,
  Window = 5,
  WindowFrame = 6,
  MenuText = 7,
  WindowText = 8,
  CaptionText = 9,
  ActiveBorder = 10,
  InactiveBorder = 11,
  AppWorkspace = 12,
  Highlight = 13,
  HighlightText = 14,
  ButtonFace = 15,
  ButtonShadow = 16,
  GrayText = 17,
  ButtonText = 18,
  InactiveCaptionText = 19,
  ButtonHighlight = 20,
  DarkShadow3d = 21,
  Light3d = 22,
  InfoText = 23,
  InfoBackground = 24,
  HotLight = 26,
  GradientActiveCaption = 27,
  GradientInactiveCaption = 28,
  MenuHighlight = 29,
  MenuBar = 30,
};

// The colour of a COLOR_* index as 0x00RRGGBB; unknown indexes give black.
Color sysColor(int index);
inline Color sysColor(SysColor index) { return sysColor(static_cast<int>(index)); }

}  // namespace layer
