// The slow way to a font, which the cache saves: fontconfig finds the file,
// FreeType sizes the face and renders every Windows-1252 glyph once.
#pragma once

#include "gdi/font.h"
#include "gdi/font_fit.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace layer {

// Face names compare without regard to case.
std::string loweredFaceName(std::string_view face);

// `face` as asked for; pointSize and dpi already defaulted.
FontData renderFont(std::string_view face, int pointSize, int dpi, FontWeight weight);

// What fontconfig read and scans to answer: its configuration files and
// directories and its font directories, each once (fontconfig is started
// if it is not yet). Empty when fontconfig cannot start.
std::vector<std::string> fontconfigInputs();

// Runs `use` with a probe on the face that would stand in for the dialog
// font of that weight; false when there is none. For checking the fit.
bool probeDialogFace(FontWeight weight, const std::function<void(SizeProbe&)>& use);

// Whether fontconfig has been started (and so read its configuration).
bool fontconfigStarted();

// Closes FreeType and fontconfig.
void releaseFontRenderer();

}  // namespace layer
