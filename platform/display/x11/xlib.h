// Xlib, included the one way the layer can live with. Xlib defines macros
// with everyday names (None, Bool, Status, True, False) that would rewrite
// the layer's own enumerators, so every X11 file of the display includes the
// layer's headers first and this one last, and uses the constants below in
// place of the macros it takes away.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

#undef None
#undef Bool
#undef Status
#undef True
#undef False

namespace layer::x11 {

// X's "no resource" and "no atom" value.
inline constexpr unsigned long kNone = 0L;
inline constexpr int kXTrue = 1;
inline constexpr int kXFalse = 0;

}  // namespace layer::x11
