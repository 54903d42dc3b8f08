// Pictures of real dialogs kept in the source tree (tests/pictures), to
// hold the renderer to the same bytes while it is made faster or reworked.
//
// A picture depends on the font fontconfig picks and on the FreeType that
// renders it, so the folder keeps a fingerprint of both beside the
// pictures; where they differ (another distribution, another font) the
// comparison is skipped with a message, since it would show only that the
// glyphs differ. DLG_UPDATE_PICTURES=1 writes the pictures and the
// fingerprint afresh, for a change that means to alter pixels.
#pragma once

#include <windows.h>

#include <string>

// Compares the window's pixels (a top-level window's whole surface) with
// the reference picture `name` ("tarvok-idle"), byte for byte, failing
// with the number of pixels that differ and the first of them. The pixels
// shown are also saved beside the test binary as <name>.png.
void expectSameAsReference(HWND window, const std::string& name);

// Whether the pictures were made with this machine's font and FreeType;
// the cases call GTEST_SKIP() with `why` when not.
bool referencePicturesApply(std::string& why);
