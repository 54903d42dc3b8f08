// The built-in window classes that more than one layer knows by name: the
// window manager registers and recognises them, the desktop lets a waiting
// automation client go when a dialog box shows, and the client finds message
// boxes and tooltips by them.
#pragma once

namespace layer {

inline constexpr const char* kDialogClassName = "#32770";
inline constexpr const char* kMenuPopupClassName = "#32768";
inline constexpr const char* kTooltipClassName = "tooltips_class32";

}  // namespace layer
