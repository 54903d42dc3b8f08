// The one key table of the real displays. X11 and xkbcommon (Wayland) name
// keys with the same keysym numbers, so both displays turn a key into a
// virtual key here and type the same Windows virtual keys for the same
// keyboard. The keysyms are written as numbers, so this file needs neither
// system's headers and builds whichever display the build has.
#pragma once

#include <windows.h>

#include <cstdint>

namespace layer {

using Keysym = uint32_t;

// The virtual key for a keysym as the keyboard produced it (shift and Num
// Lock applied), given the keysym of the same key without modifiers, which
// names letters, digits and punctuation the way Windows codes them; 0 for a
// key Windows has no code for. `unshifted` may be 0 when it is unknown.
UINT virtualKeyFor(Keysym produced, Keysym unshifted);

}  // namespace layer
