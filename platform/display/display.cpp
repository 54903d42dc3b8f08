// Choosing the display of the process.
//
// DLG_DISPLAY names the display: "wayland", "x11" or "headless". Without it
// the display is the one the desktop session offers: Wayland when
// WAYLAND_DISPLAY is set and a compositor answers there, else x11 when
// DISPLAY is set. The Wayland display is a module of its own (wayland/),
// opened by wayland_loader.cpp only when it is the one chosen.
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
#include <string>

#include "base/program_name.h"
#include "display/display.h"
#include "display/headless/headless_display.h"

#ifdef DLG_HAVE_X11_DISPLAY
namespace layer {
// Defined by the X11 display; null when the X server cannot be opened.
Display* createX11Display();
}  // namespace layer
#endif
#ifdef DLG_HAVE_WAYLAND_DISPLAY
namespace layer {
// wayland_loader.cpp: null, with `problem` set, when it cannot be opened.
Display* openWaylandDisplay(std::string& problem);
}  // namespace layer
#endif

namespace layer {
namespace {

// The status of a program that has no display to show its windows on.
constexpr int kNoDisplayExitStatus = 1;

enum class DisplayKind { Wayland, X11, Headless };

struct DisplayName {
  const char* name;
  DisplayKind kind;
};
constexpr DisplayName kDisplayNames[] = {
    {"wayland", DisplayKind::Wayland}, {"x11", DisplayKind::X11}, {"headless", DisplayKind::Headless}};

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

// The Wayland display, or null with `problem` saying why not.
Display* openWayland(std::string& problem) {
#ifdef DLG_HAVE_WAYLAND_DISPLAY
  if (Display* wayland = openWaylandDisplay(problem)) return wayland;
  const char* socket = setting("WAYLAND_DISPLAY");
  if (problem.empty())
    problem = "no Wayland compositor answers on \"" + std::string(socket ? socket : "wayland-0") + "\"";
#else
  problem = "this build has no Wayland display";
#endif
  return nullptr;
}

// The display the desktop session offers, when DLG_DISPLAY does not say: a
// Wayland session that does not answer passes on to its X server, if any.
DisplayKind kindFromSession(Display*& opened) {
  if (setting("WAYLAND_DISPLAY")) {
    std::string problem;
    opened = openWayland(problem);
    if (opened != nullptr) return DisplayKind::Wayland;
    if (!setting("DISPLAY")) {
      printNotice("cannot open display: %s", problem.c_str());
      giveUp();
    }
  }
  if (setting("DISPLAY")) return DisplayKind::X11;
  printNotice("cannot open display: DISPLAY is not set (DLG_DISPLAY=headless runs without one)");
  giveUp();
}

DisplayKind chosenKind(Display*& opened) {
  const char* wanted = setting("DLG_DISPLAY");
  if (wanted == nullptr) return kindFromSession(opened);
  if (std::optional<DisplayKind> kind = kindNamed(wanted)) return *kind;
  printNotice("cannot open display: DLG_DISPLAY \"%s\" is none of wayland, x11, headless", wanted);
  giveUp();
}

Display* openKind(DisplayKind kind) {
  switch (kind) {
    case DisplayKind::Headless: return createHeadlessDisplay();
    case DisplayKind::Wayland: {
      std::string problem;
      if (Display* wayland = openWayland(problem)) return wayland;
      printNotice("cannot open display: %s", problem.c_str());
      break;
    }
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
  if (installed == nullptr) {
    Display* opened = nullptr;
    const DisplayKind kind = chosenKind(opened);
    installed = opened != nullptr ? opened : openKind(kind);
  }
  return *installed;
}

bool installDisplay(Display* replacement) {
  if (installed != nullptr) return false;
  installed = replacement;
  return true;
}

}  // namespace layer
