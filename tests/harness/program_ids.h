// Both programs' resource headers in one place, for the cases that drive the
// calculator and the viewer together: the ids come from the programs' own
// headers, never from copies. The two headers give three menu names values
// of their own (IDM_ABOUT, IDM_EXIT and IDM_PELLIX, which is the
// calculator's command that starts the viewer and the viewer's menu
// resource), so the calculator's three are kept under the names below and,
// past this header, those macros are the viewer's. Include this in place of
// either program's resource.h.
#pragma once

#include "tarvok/resource.h"

namespace program_ids {
inline constexpr int kCalculatorAbout = IDM_ABOUT;
inline constexpr int kCalculatorExit = IDM_EXIT;
inline constexpr int kCalculatorStartViewer = IDM_PELLIX;
}  // namespace program_ids

#undef IDM_ABOUT
#undef IDM_EXIT
#undef IDM_PELLIX

#include "pellix/resource.h"
