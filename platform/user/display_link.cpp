// The window manager's side of the display seam (display/display.h). Going
// down, it tells the display in plain terms what each top-level window
// looks like: its surface's size and role, whom a dialog stays with, what
// its frame allows, the program's icon, its title, place, visibility and
// damaged pixels. Coming up, it takes the display's reports and decides
// what they mean for windows: input goes to the input code, and the
// keyboard arriving at a window that a modal box disables passes on to the
// box. Every call here does nothing for a window without a surface yet, so
// a surface may be made as late as the window's first show.
#include <algorithm>

#include "display/display.h"
#include "kernel/resources.h"
#include "user/window_manager.h"
#include "user/access_hub.h"

namespace layer {
namespace {

// The sizes a task bar, a window list and Alt+Tab pick from; the program's
// icon is its first icon group, as the desktop shell takes it.
constexpr int kIconSizes[] = {16, 32, 48, 256};

// Decoded afresh for each window that shows it, which takes a fraction of
// a millisecond, rather than kept: the largest picture alone holds a
// quarter of a megabyte that the program would carry to its end.
std::vector<IconImage> programIcon() {
  std::vector<IconImage> found;
  const ResourceEntry* group = findFirstResourceOfType(kResourceTypeGroupIcon);
  if (group == nullptr) return found;
  for (int size : kIconSizes) {
    DecodedImage image;
    if (!decodeIconGroup(*group, size, image)) continue;
    const bool taken = std::any_of(found.begin(), found.end(), [&](const auto& f) { return f.width == image.width; });
    if (!taken) found.push_back(IconImage{image.width, image.height, std::move(image.pixels)});
  }
  return found;
}

// Menus and tooltips are left alone by the desktop's window manager, which
// never shows an icon for them.
bool showsIcon(WindowRole role) { return role != WindowRole::Menu && role != WindowRole::Tooltip; }

SurfaceId surfaceOf(const Window& window) { return window.top ? window.top->surfaceId : 0; }

// The window a dialog stays with: its owner, or for a dialog opened without
// one (an About box) the program's first normal window, so that the
// desktop's window manager still keeps it with the program and above its
// main window.
SurfaceId belongsTo(const Window& window, WindowRole role) {
  if (window.owner != nullptr && surfaceOf(*window.owner) != 0) return surfaceOf(*window.owner);
  if (role != WindowRole::Dialog) return 0;
  for (const Window* other : topLevelWindows()) {
    if (other != &window && surfaceOf(*other) != 0 && other->top->role == WindowRole::Normal) return surfaceOf(*other);
  }
  return 0;
}

FrameControls frameControlsOf(const Window& window) {
  FrameControls frame;
  frame.minimize = (window.style & WS_MINIMIZEBOX) != 0;
  frame.maximize = (window.style & WS_MAXIMIZEBOX) != 0;
  frame.resize = (window.style & WS_THICKFRAME) != 0;
  return frame;
}

Window* windowOn(SurfaceId surface) {
  for (Window* window : topLevelWindows()) {
    if (surfaceOf(*window) == surface) return window;
  }
  return nullptr;
}

class WindowManagerSink final : public DisplaySink {
 public:
  void pointer(SurfaceId surface, const PointerEvent& event) override {
    if (Window* window = windowOn(surface)) deliverPointerEvent(window->handle, event);
  }
  void key(SurfaceId surface, const KeyEvent& event) override {
    if (Window* window = windowOn(surface)) deliverKeyEvent(window->handle, event);
  }
  void closeRequested(SurfaceId surface) override {
    if (Window* window = windowOn(surface)) deliverCloseRequest(window->handle);
  }
  void moved(SurfaceId surface, Point screenPosition) override {
    if (Window* window = windowOn(surface)) deliverMoved(window->handle, screenPosition);
  }
  void exposed(SurfaceId surface, Rect area) override {
    if (Window* window = windowOn(surface)) deliverExposed(window->handle, area);
  }
  void focusGained(SurfaceId surface) override {
    if (Window* window = windowOn(surface)) deliverFocusGained(*window);
  }
  void focusLeftProgram(SurfaceId surface) override {
    if (Window* window = windowOn(surface)) deliverDeactivated(window->handle);
  }
  void raised(SurfaceId surface) override {
    if (Window* window = windowOn(surface)) raiseOnDesktop(*window);
  }

 private:
  // The keyboard came to a window: it becomes the active window, unless a
  // modal box disables it, which then gets the keyboard instead.
  static void deliverFocusGained(Window& window) {
    if (window.style & WS_DISABLED) {
      for (Window* owned : topLevelWindows()) {
        if (owned->owner == &window && (owned->style & WS_VISIBLE) && !(owned->style & WS_DISABLED) &&
            surfaceOf(*owned) != 0) {
          display().focus(surfaceOf(*owned));
          return;
        }
      }
      return;
    }
    if (GetActiveWindow() != window.handle) SetActiveWindow(window.handle);
  }
};

// The display, with the window manager listening to it.
Display& listenedDisplay() {
  static WindowManagerSink sink;
  Display& screen = display();
  if (screen.sink() != &sink) screen.setSink(&sink);
  return screen;
}

}  // namespace

void createSurfaceFor(Window& window) {
  if (!window.top || window.top->surfaceId != 0) return;
  SurfaceSpec spec;
  spec.role = roleOf(window);
  spec.rect = window.rect;
  spec.title = window.text;
  spec.belongsTo = belongsTo(window, spec.role);
  spec.frame = frameControlsOf(window);
  spec.placement = window.top->placement;
  Display& screen = listenedDisplay();
  window.top->role = spec.role;
  window.top->surfaceId = screen.createSurface(spec);
  if (showsIcon(spec.role)) screen.setIcon(window.top->surfaceId, programIcon());
}

void destroySurfaceOf(Window& window) {
  if (surfaceOf(window) == 0) return;
  display().destroySurface(surfaceOf(window));
  window.top->surfaceId = 0;
}

void showSurfaceOf(Window& window, bool visible) {
  if (!window.top) return;
  if (visible) createSurfaceFor(window);
  if (surfaceOf(window) == 0) return;
  if (visible) noteWindowShownForAccess();
  display().showSurface(surfaceOf(window), visible);
  window.top->mapped = visible;
}

void retitleSurfaceOf(const Window& window) {
  if (surfaceOf(window) != 0) display().setTitle(surfaceOf(window), window.text);
}

void placeSurfaceOf(const Window& window) {
  if (surfaceOf(window) != 0) display().placeSurface(surfaceOf(window), window.rect);
}

void presentSurfaceOf(const Window& window) {
  if (surfaceOf(window) != 0) display().present(surfaceOf(window), window.top->surface, window.top->damage.rects());
}

void setPlacementOf(Window& window, Placement placement) {
  if (!window.top || window.top->placement == placement) return;
  window.top->placement = placement;
  if (surfaceOf(window) != 0) display().setPlacement(surfaceOf(window), placement);
}

void focusSurfaceOf(const Window& window) {
  if (surfaceOf(window) != 0) display().focus(surfaceOf(window));
}

}  // namespace layer
