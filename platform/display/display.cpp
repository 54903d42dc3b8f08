// Choosing the display of the process, and saving windows as PNG.
//
// DLG_DISPLAY picks "x11" or "headless"; without it the display is x11 when
// DISPLAY is set, else headless with a one-line notice. The X11 display
// lives in x11/ and provides createX11Display(); until it is in the tree,
// asking for x11 falls back to headless, with a notice.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "display/display.h"
#include "display/headless/headless_display.h"
#include "gdi/png.h"
#include "user/window.h"

#if __has_include("display/x11/CMakeLists.txt")
#define DLG_HAVE_X11_DISPLAY 1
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

}  // namespace

Display& display() {
  // Kept to the very end: windows may still talk to it from static destructors.
  static Display* instance = openDisplay();
  return *instance;
}

bool saveWindowPng(HWND hwnd, const std::string& path) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return false;
  Window* top = topLevelOf(*window);
  if (!top->top) return false;
  if (window == top) return writePng(top->top->surface, path);
  // A child: its own area, cut out of its top-level window's pixels.
  Point origin = clientOriginOnSurface(*window);
  Rect area = clientRectOf(*window).translated(origin.x, origin.y).intersected(top->top->surface.bounds());
  Surface part(area.width(), area.height());
  part.copyFrom(top->top->surface, area, Point{0, 0});
  return writePng(part, path);
}

}  // namespace layer
