// Choosing the display of the process.
//
// DLG_DISPLAY picks "x11" or "headless"; without it the display is x11 when
// DISPLAY is set, else headless with a one-line notice. The X11 display
// lives in x11/ and provides createX11Display(); a build made without it
// (the build defines DLG_HAVE_X11_DISPLAY when it has one) falls back to
// headless when asked for x11, with a notice.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "display/display.h"
#include "display/headless/headless_display.h"

#ifdef DLG_HAVE_X11_DISPLAY
namespace layer {
// Defined by the X11 display; null when the X server cannot be opened.
Display* createX11Display();
}  // namespace layer
#endif

namespace layer {
namespace {

enum class DisplayKind { X11, Headless };

DisplayKind chosenKind() {
  const char* wanted = std::getenv("DLG_DISPLAY");
  if (wanted && std::strcmp(wanted, "headless") == 0) return DisplayKind::Headless;
  if (wanted && std::strcmp(wanted, "x11") == 0) return DisplayKind::X11;
  if (wanted && *wanted) std::fprintf(stderr, "dlg: unknown DLG_DISPLAY \"%s\", choosing by DISPLAY\n", wanted);
  const char* x = std::getenv("DISPLAY");
  if (x && *x) return DisplayKind::X11;
  std::fprintf(stderr, "dlg: no DISPLAY set, running headless\n");
  return DisplayKind::Headless;
}

Display* openDisplay() {
  if (chosenKind() == DisplayKind::X11) {
#ifdef DLG_HAVE_X11_DISPLAY
    if (Display* x11 = createX11Display()) return x11;
    std::fprintf(stderr, "dlg: cannot open the X display, running headless\n");
#else
    std::fprintf(stderr, "dlg: this build has no X11 display, running headless\n");
#endif
  }
  return createHeadlessDisplay();
}

// Kept to the very end: windows may still talk to it from static destructors.
Display* installed = nullptr;

}  // namespace

Display& display() {
  if (installed == nullptr) installed = openDisplay();
  return *installed;
}

bool installDisplay(Display* replacement) {
  if (installed != nullptr) return false;
  installed = replacement;
  return true;
}

}  // namespace layer
