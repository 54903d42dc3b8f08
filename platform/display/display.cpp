// Choosing the display of the process.
//
// DLG_DISPLAY names the display: "x11" or "headless". Without it the
// display is the one the desktop session offers (x11 when DISPLAY is set).
// A display that was chosen but cannot be opened, or no display at all,
// ends the program with a line that says why and status 1, as every X
// program does: a window nobody can see helps nobody. Headless is only
// ever taken when asked for by name, as tests do.
//
// To add a display, give it a DisplayKind, a name in kDisplayNames, a test
// in kindFromSession for the default, and a case in openKind.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "base/program_name.h"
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

// The status of a program that has no display to show its windows on.
constexpr int kNoDisplayExitStatus = 1;

enum class DisplayKind { X11, Headless };

struct DisplayName {
  const char* name;
  DisplayKind kind;
};
constexpr DisplayName kDisplayNames[] = {{"x11", DisplayKind::X11}, {"headless", DisplayKind::Headless}};

std::optional<DisplayKind> kindNamed(const char* name) {
  for (const DisplayName& entry : kDisplayNames) {
    if (std::strcmp(entry.name, name) == 0) return entry.kind;
  }
  return std::nullopt;
}

const char* setting(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value ? value : nullptr;
}

[[noreturn]] void giveUp() {
  std::fflush(stderr);
  std::exit(kNoDisplayExitStatus);
}

// The display the desktop session offers, when DLG_DISPLAY does not say.
DisplayKind kindFromSession() {
  if (setting("DISPLAY")) return DisplayKind::X11;
  printNotice("cannot open display: DISPLAY is not set (DLG_DISPLAY=headless runs without one)");
  giveUp();
}

DisplayKind chosenKind() {
  const char* wanted = setting("DLG_DISPLAY");
  if (wanted == nullptr) return kindFromSession();
  if (std::optional<DisplayKind> kind = kindNamed(wanted)) return *kind;
  printNotice("cannot open display: DLG_DISPLAY \"%s\" is none of x11, headless", wanted);
  giveUp();
}

Display* openKind(DisplayKind kind) {
  switch (kind) {
    case DisplayKind::Headless: return createHeadlessDisplay();
    case DisplayKind::X11:
#ifdef DLG_HAVE_X11_DISPLAY
      if (!setting("DISPLAY")) {
        printNotice("cannot open display: DISPLAY is not set");
        break;
      }
      if (Display* x11 = createX11Display()) return x11;
      printNotice("cannot open display \"%s\"", setting("DISPLAY"));
#else
      printNotice("cannot open display: this build has no X11 display");
#endif
      break;
  }
  giveUp();
}

// Kept to the very end: windows may still talk to it from static destructors.
Display* installed = nullptr;

}  // namespace

Display& display() {
  if (installed == nullptr) installed = openKind(chosenKind());
  return *installed;
}

bool installDisplay(Display* replacement) {
  if (installed != nullptr) return false;
  installed = replacement;
  return true;
}

}  // namespace layer
