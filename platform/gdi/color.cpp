#include "gdi/color.h"

#include <array>
#include <cstddef>

namespace layer {

namespace {
// Indexed by COLOR_* value; 25 is unassigned and stays black.
constexpr std::array<Color, 31> kSchemeByIndex = {
    colors::scrollBar,
    colors::desktop,
    colors::activeCaption,
    colors::inactiveCaption,
    colors::menu,
    colors::window,
    colors::windowFrame,
    colors::menuText,
    colors::windowText,
    colors::captionText,
    colors::activeBorder,
    colors::inactiveBorder,
    colors::appWorkspace,
    colors::highlight,
    colors::highlightText,
    colors::buttonFace,
    colors::buttonShadow,
    colors::grayText,
    colors::buttonText,
    colors::inactiveCaptionText,
    colors::buttonHighlight,
    colors::buttonDarkShadow,
    colors::buttonLight,
    colors::infoText,
    colors::infoBackground,
    colors::black,
    colors::hotLight,
    colors::activeCaptionGradient,
    colors::inactiveCaptionGradient,
    colors::highlight,
    colors::menu,
};
}  // namespace

Color sysColor(int index) {
  if (index < 0 || index >= static_cast<int>(kSchemeByIndex.size())) return colors::black;
  return kSchemeByIndex[static_cast<size_t>(index)];
}

}  // namespace layer
