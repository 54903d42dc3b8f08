// Every window of the process, by handle, and the simple geometry questions
// the rest of the layer asks about the window tree.
//
// Windows are freed late on purpose: a window procedure may destroy its own
// window (or its dialog) and keep running for a while, and the code that
// called it still holds the object. So a destroyed window only loses its
// handle at once; the object waits in a list until the outermost message
// loop asks for its next message, when nothing can be using it any more.
#include <windows.h>
#include <commctrl.h>

#include <unordered_map>

#include "base/settings.h"
#include "display/display.h"
#include "user/window_manager.h"

namespace layer {
namespace {

struct Registry {
  std::unordered_map<uintptr_t, std::unique_ptr<Window>> live;
  // Painting one control asks for its window a dozen times (its style, its
  // font, its state, the DC's window) and for its parent's between them,
  // so the windows found last are kept beside the map, by the low bits of
  // their handles (handles are numbered in turn). An entry is forgotten
  // when its handle goes or comes.
  struct Recent {
    uintptr_t key = 0;
    Window* window = nullptr;
  };
  static constexpr uintptr_t kRecentSlots = 16;
  Recent recent[kRecentSlots];
  Recent& recentFor(uintptr_t key) { return recent[key % kRecentSlots]; }
  void forget(uintptr_t key) {
    if (recentFor(key).key == key) recentFor(key) = Recent{};
  }
  std::vector<std::unique_ptr<Window>> retired;
  std::vector<Window*> topLevels;
};

Registry& registry() {
  static Registry* instance = new Registry;  // kept to the end: handles outlive statics
  return *instance;
}

uintptr_t keyOf(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }

}  // namespace

Window* findLocalWindow(HWND hwnd) {
  Registry& r = registry();
  const uintptr_t key = keyOf(hwnd);
  Registry::Recent& recent = r.recentFor(key);
  if (recent.key == key && recent.window != nullptr) return recent.window;
  auto it = r.live.find(key);
  if (it == r.live.end()) return nullptr;
  recent = {key, it->second.get()};
  return recent.window;
}

void adoptWindow(std::unique_ptr<Window> window) {
  Registry& r = registry();
  uintptr_t key = keyOf(window->handle);
  r.forget(key);
  r.live[key] = std::move(window);
}

void retireWindow(Window& window) {
  Registry& r = registry();
  auto& live = r.live;
  auto it = live.find(keyOf(window.handle));
  if (it == live.end()) return;
  r.forget(it->first);
  registry().retired.push_back(std::move(it->second));
  live.erase(it);
}

void collectDeadWindows() {
  if (dispatchDepth() == 0) registry().retired.clear();
}

const std::vector<Window*>& topLevelWindows() { return registry().topLevels; }

void addTopLevel(Window& window) { registry().topLevels.push_back(&window); }

void removeTopLevel(Window& window) { std::erase(registry().topLevels, &window); }

Rect clientRectOf(const Window& window) {
  int height = window.rect.height();
  if (window.top) height -= window.menuBarHeight;
  return Rect{0, 0, window.rect.width(), std::max(height, 0)};
}

Point clientOriginOnSurface(const Window& window) {
  if (window.parent == nullptr) return Point{0, window.top ? window.menuBarHeight : 0};
  Point origin = clientOriginOnSurface(*window.parent);
  return Point{origin.x + window.rect.left, origin.y + window.rect.top};
}

Window* topLevelOf(Window& window) {
  Window* w = &window;
  while (w->parent != nullptr) w = w->parent;
  return w;
}

int currentDpi() {
  int dpi = display().dpi();
  return dpi > 0 ? dpi : kReferenceDpi;
}

bool isEnabledChain(const Window& window) {
  for (const Window* w = &window; w != nullptr; w = w->parent) {
    if (w->style & WS_DISABLED) return false;
  }
  return true;
}

bool isVisibleChain(const Window& window) {
  for (const Window* w = &window; w != nullptr; w = w->parent) {
    if (!(w->style & WS_VISIBLE)) return false;
  }
  return true;
}

WindowRole roleOf(const Window& window) {
  const std::string& name = window.windowClass->name;
  if (equalsIgnoringCase(name, kMenuPopupClassName)) return WindowRole::Menu;
  if (equalsIgnoringCase(name, TOOLTIPS_CLASSA)) return WindowRole::Tooltip;
  bool dialog = equalsIgnoringCase(name, kDialogClassName);
  if (window.owner != nullptr) return dialog ? WindowRole::ModalDialog : WindowRole::Dialog;
  // A dialog without an owner (an About box) that opens beside the
  // program's main window is still one of that program's dialogs.
  if (!dialog) return WindowRole::Normal;
  for (const Window* other : topLevelWindows()) {
    if (other == &window || other->destroying) continue;
    const std::string& otherName = other->windowClass->name;
    if (!equalsIgnoringCase(otherName, kMenuPopupClassName) && !equalsIgnoringCase(otherName, TOOLTIPS_CLASSA)) {
      return WindowRole::Dialog;
    }
  }
  return WindowRole::Normal;
}

}  // namespace layer
