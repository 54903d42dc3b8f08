// The built-in module "comctl32.dll". Programs load it by name and call its
// InitCommonControls, which registers the common control classes this layer
// offers: the tooltip. The module's table is filled before main runs; the
// CMake file keeps this object in every program, since no program refers
// to it by a symbol the linker could follow.
#include <windows.h>

#include "comctl/tooltip.h"
#include "kernel/modules.h"

extern "C" void WINAPI InitCommonControls(void) { layer::registerTooltipClass(); }

namespace layer {
namespace {

const bool registered = [] {
  registerBuiltInModule("comctl32.dll", {{"InitCommonControls", reinterpret_cast<FARPROC>(&InitCommonControls)}});
  return true;
}();

}  // namespace
}  // namespace layer
