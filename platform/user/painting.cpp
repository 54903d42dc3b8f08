// Painting. Each window keeps an update rectangle in its client coordinates;
// invalidating a window also marks the children it overlaps, since a parent
// paints first and then every child paints over it. WM_PAINT comes out of
// the queue parents before children; BeginPaint hands out a DC clipped to
// the update rectangle and to what the ancestors let through; EndPaint adds
// what was painted to the top-level window's damage, which is shown on the
// display once per burst, when the queue runs dry.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "display/display.h"
#include "gdi/canvas.h"
#include "gdi/dc.h"
#include "gdi/png.h"
#include "user/window_manager.h"

namespace layer {
namespace {

// DCs from GetDC, so ReleaseDC knows which window they drew on.
std::unordered_map<HDC, HWND>& windowDCs() {
  static std::unordered_map<HDC, HWND> all;
  return all;
}

Rect toRect(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }
RECT toRECT(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

Rect clientAreaOnSurface(const Window& window) {
  Point origin = clientOriginOnSurface(window);
  Rect client = clientRectOf(window);
  return client.translated(origin.x, origin.y);
}

// Nothing to repaint in the window nor anywhere below it.
bool isCleanSubtree(const Window& window) {
  return window.invalid.isEmpty() && std::min(window.cleanChildrenFrom, window.children.size()) == 0;
}

// The first window in paint order with something to repaint: the window
// itself, then its children from the top of the z order down.
//
// Children are painted one WM_PAINT at a time, and the search runs again
// for each, so a dialog of many controls would pass every control painted
// so far again each time. Instead each window remembers from which child
// on everything is clean, and the search starts below that. Only a window
// that was invalidated can make it dirty again, and invalidating moves the
// mark back up (markForRepaint below).
Window* findInTree(Window& window, HWND filter) {
  if (!(window.style & WS_VISIBLE)) return nullptr;
  if (!window.invalid.isEmpty() && (filter == nullptr || window.handle == filter)) return &window;
  // Siblings paint from the bottom of the z order up (the last created
  // first), so where two overlap the upper one, the one hit-testing finds,
  // is the one left showing: a label reaching into the edit below it must
  // not cover the edit's border.
  size_t cleanFrom = std::min(window.cleanChildrenFrom, window.children.size());
  for (size_t i = cleanFrom; i-- > 0;) {
    Window& child = *window.children[i];
    Window* found = findInTree(child, filter);
    if (found == nullptr && cleanFrom == i + 1 && isCleanSubtree(child)) cleanFrom = i;
    if (found != nullptr) {
      window.cleanChildrenFrom = cleanFrom;
      return found;
    }
  }
  window.cleanChildrenFrom = cleanFrom;
  return nullptr;
}

// A window about to be invalidated: each ancestor's search must reach the
// child it lies under again.
void markForRepaint(Window& window) {
  for (Window* w = &window; w->parent != nullptr; w = w->parent) {
    Window& parent = *w->parent;
    const size_t count = parent.children.size();
    if (parent.cleanChildrenFrom >= count) continue;
    for (size_t i = count; i-- > parent.cleanChildrenFrom;) {
      if (parent.children[i] == w) {
        parent.cleanChildrenFrom = i + 1;
        break;
      }
    }
  }
}

// Whether the child will paint every pixel of `area` (its parent's client
// coordinates) later in this same pass: a built-in control that paints all
// of itself, not subclassed (a program's procedure may paint less), shown,
// and waiting to be painted over all of that area. A parent without
// WS_CLIPCHILDREN paints under its children in Win32 as well, but there
// only the children's paint ever shows, so it is left out here.
bool willPaintOver(const Window& child, Rect area) {
  if (!(child.style & WS_VISIBLE) || child.windowClass == nullptr) return false;
  if (!child.windowClass->paintsEveryPixel || child.proc != child.windowClass->proc) return false;
  const Rect inChild = area.translated(-child.rect.left, -child.rect.top);
  return child.invalid.intersected(inChild) == inChild;
}

}  // namespace

void invalidateWindow(Window& window, const Rect* clientArea, bool erase) {
  Rect client = clientRectOf(window);
  Rect area = clientArea ? clientArea->intersected(client) : client;
  if (area.isEmpty()) return;
  markForRepaint(window);
  window.invalid = window.invalid.united(area);
  window.erasePending = window.erasePending || erase;
  // The children below may be marked too; the search looks at all of them.
  window.cleanChildrenFrom = window.children.size();
  for (Window* child : window.children) {
    Rect overlap = area.intersected(child->rect);
    if (overlap.isEmpty()) continue;
    Rect inChild = overlap.translated(-child->rect.left, -child->rect.top);
    invalidateWindow(*child, &inChild, erase);
  }
}

Canvas canvasForWindow(Window& window, Rect clientClip) {
  Window* top = topLevelOf(window);
  Point origin = clientOriginOnSurface(window);
  Rect clip = clientClip.translated(origin.x, origin.y);
  for (Window* w = &window; w != nullptr; w = w->parent) clip = clip.intersected(clientAreaOnSurface(*w));
  return Canvas(top->top->surface, origin, clip);
}

void addDamage(Window& window, Rect clientArea) {
  Window* top = topLevelOf(window);
  if (!top->top) return;
  Point origin = clientOriginOnSurface(window);
  Rect area = clientArea.translated(origin.x, origin.y).intersected(top->top->surface.bounds());
  top->top->damage.add(area);
}

void redrawMenuBar(Window& window) {
  if (!window.top || window.menuBarHeight <= 0) return;
  Surface& surface = window.top->surface;
  Rect bar{0, 0, surface.width(), std::min(window.menuBarHeight, surface.height())};
  Canvas canvas(surface, Point{0, 0}, bar);
  paintMenuBar(window, canvas);
  window.top->damage.add(bar);
}

Window* findWindowToPaint(HWND filter) {
  for (Window* top : topLevelWindows()) {
    if (Window* found = findInTree(*top, filter)) return found;
  }
  return nullptr;
}

void fillBackground(const Window& window, Canvas& canvas, Color color) {
  const Rect area = canvas.clientClip();
  // Kept between calls, so painting allocates nothing once it has run.
  static std::vector<Rect> holes;
  static std::vector<Rect> across;
  holes.clear();
  for (const Window* child : window.children) {
    const Rect covered = child->rect.intersected(area);
    if (!covered.isEmpty() && willPaintOver(*child, covered)) holes.push_back(covered);
  }
  if (holes.empty()) {
    canvas.fillRect(area, color);
    return;
  }
  // Bands of rows between the holes' edges: within one, every hole covers
  // all rows or none, so a band is filled as the gaps between its holes.
  // The bands are walked top down with the holes that cross the band at
  // hand, sorted by their left edge; a band ends where the next hole
  // starts or one at hand ends.
  std::sort(holes.begin(), holes.end(), [](const Rect& a, const Rect& b) { return a.top < b.top; });
  across.clear();
  size_t nextHole = 0;
  for (int top = area.top; top < area.bottom;) {
    for (; nextHole < holes.size() && holes[nextHole].top <= top; ++nextHole) {
      const Rect& hole = holes[nextHole];
      auto at = std::upper_bound(across.begin(), across.end(), hole.left,
                                 [](int left, const Rect& other) { return left < other.left; });
      across.insert(at, hole);
    }
    int bottom = nextHole < holes.size() ? holes[nextHole].top : area.bottom;
    for (const Rect& hole : across) bottom = std::min(bottom, hole.bottom);
    int x = area.left;
    for (const Rect& hole : across) {
      if (hole.left > x) canvas.fillRect({x, top, hole.left, bottom}, color);
      x = std::max(x, hole.right);
    }
    if (x < area.right) canvas.fillRect({x, top, area.right, bottom}, color);
    top = bottom;
    std::erase_if(across, [top](const Rect& hole) { return hole.bottom <= top; });
  }
}

void presentAllDamage() {
  for (Window* top : topLevelWindows()) {
    if (!top->top || top->top->damage.isEmpty()) continue;
    if (top->style & WS_VISIBLE) presentSurfaceOf(*top);
    top->top->damage.clear();
  }
}

void invalidateForVisibilityChange(Window& window, const Rect& oldRectInParent) {
  if (window.parent == nullptr) {
    invalidateWindow(window, nullptr, true);
    redrawMenuBar(window);
    return;
  }
  invalidateWindow(*window.parent, &oldRectInParent, true);
  invalidateWindow(*window.parent, &window.rect, true);
}

void forgetPaintState(Window& window) {
  window.invalid = Rect{};
  window.erasePending = false;
  std::erase_if(windowDCs(), [&window](const auto& entry) { return entry.second == window.handle; });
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

using namespace layer;

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (hwnd == nullptr) {
    for (Window* top : topLevelWindows()) invalidateWindow(*top, nullptr, erase != FALSE);
    return TRUE;
  }
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return FALSE;
  Rect area = rect ? toRect(*rect) : Rect{};
  invalidateWindow(*window, rect ? &area : nullptr, erase != FALSE);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return FALSE;
  // The update region is a bounding box: it goes when the rectangle covers it.
  if (rect == nullptr || toRect(*rect).intersected(window->invalid) == window->invalid) {
    window->invalid = Rect{};
    window->erasePending = false;
  }
  return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return FALSE;
  if (!window->invalid.isEmpty() && isVisibleChain(*window)) sendToWindow(*window, WM_PAINT, 0, 0);
  return TRUE;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr || ps == nullptr) return nullptr;
  Rect area = isVisibleChain(*window) ? window->invalid : Rect{};
  bool erase = window->erasePending;
  window->invalid = Rect{};
  window->erasePending = false;
  HDC hdc = createPaintDC(canvasForWindow(*window, area));
  *ps = PAINTSTRUCT{};
  ps->hdc = hdc;
  ps->rcPaint = toRECT(area);
  // fErase tells the procedure that the background still needs erasing.
  if (erase && !area.isEmpty()) {
    ps->fErase = sendToWindow(*window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
  }
  return hdc;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps == nullptr) return FALSE;
  releasePaintDC(ps->hdc);
  if (Window* window = findLocalWindow(hwnd)) addDamage(*window, toRect(ps->rcPaint));
  return TRUE;
}

HDC WINAPI GetDC(HWND hwnd) {
  Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return nullptr;
  HDC hdc = createPaintDC(canvasForWindow(*window, clientRectOf(*window)));
  if (hdc) windowDCs()[hdc] = hwnd;
  return hdc;
}

int WINAPI ReleaseDC(HWND, HDC hdc) {
  auto it = windowDCs().find(hdc);
  if (it == windowDCs().end()) return 0;
  // What was drawn through it is not tracked; the whole client area counts.
  if (Window* window = findLocalWindow(it->second)) addDamage(*window, clientRectOf(*window));
  windowDCs().erase(it);
  releasePaintDC(hdc);
  return 1;
}
