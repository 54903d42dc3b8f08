// Small questions about the system: cursors, metrics, colours, the double-
// click time. Sizes scale with the display's DPI from their 96-DPI values.
#include "base/settings.h"
#include "display/display.h"
#include "gdi/color.h"
#include "gdi/dc.h"
#include "user/window_manager.h"

namespace layer {
namespace {

constexpr UINT kDoubleClickTimeMs = 500;

// The 96-DPI values of the metrics the layer knows.
struct Metric {
  int index;
  int value;
  bool scales;
};
constexpr Metric kMetrics[] = {
    {SM_CYCAPTION, 18, true},   {SM_CXBORDER, 1, false},    {SM_CYBORDER, 1, false}, {SM_CXDLGFRAME, 3, false},
    {SM_CYDLGFRAME, 3, false},  {SM_CXICON, 32, true},      {SM_CYICON, 32, true},   {SM_CYMENU, 19, true},
    {SM_CXDOUBLECLK, 4, false}, {SM_CYDOUBLECLK, 4, false},
};

// One static cursor per system cursor id; the display shows an arrow anyway.
struct CursorRecord {
  uintptr_t id;
};
constexpr CursorRecord kCursors[] = {{32512}, {32513}, {32514}};

HCURSOR currentCursor = nullptr;

}  // namespace
}  // namespace layer

using namespace layer;

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (instance != nullptr || !IS_INTRESOURCE(name)) return nullptr;  // no cursor resources
  for (const CursorRecord& cursor : kCursors) {
    if (cursor.id == reinterpret_cast<uintptr_t>(name)) {
      return reinterpret_cast<HCURSOR>(const_cast<CursorRecord*>(&cursor));
    }
  }
  return nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  HCURSOR previous = currentCursor;
  currentCursor = cursor;
  return previous;
}

int WINAPI GetSystemMetrics(int index) {
  if (index == SM_CXSCREEN) return display().screenSize().cx;
  if (index == SM_CYSCREEN) return display().screenSize().cy;
  for (const Metric& metric : kMetrics) {
    if (metric.index == index) return metric.scales ? MulDiv(metric.value, currentDpi(), kReferenceDpi) : metric.value;
  }
  return 0;
}

DWORD WINAPI GetSysColor(int index) { return colorrefFromColor(sysColor(index)); }

HBRUSH WINAPI GetSysColorBrush(int index) { return sysColorBrush(index); }

UINT WINAPI GetDoubleClickTime(void) { return kDoubleClickTimeMs; }

BOOL WINAPI MessageBeep(UINT) { return TRUE; }
