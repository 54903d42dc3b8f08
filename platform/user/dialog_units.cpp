// Dialog units: a template measures everything in quarters of the dialog
// font's average character width and eighths of its height, so a layout
// keeps its proportions at every DPI. The base units come from the font
// (6 x 13 for "MS Sans Serif" 8 at 96 DPI, kept when a substitute face is
// drawn), and every edge is mapped on its own, as MapDialogRect does, so
// neighbouring controls never overlap or drift apart by rounding.
#include "gdi/font.h"
#include "user/dialog.h"
#include "user/window.h"

namespace layer {
namespace {

constexpr int kDialogUnitsPerBaseX = 4;
constexpr int kDialogUnitsPerBaseY = 8;

int mapX(int units, Size baseUnits) { return MulDiv(units, baseUnits.cx, kDialogUnitsPerBaseX); }
int mapY(int units, Size baseUnits) { return MulDiv(units, baseUnits.cy, kDialogUnitsPerBaseY); }

DialogItemLayout layoutItem(const DialogItemTemplate& item, Size baseUnits) {
  DialogItemLayout layout;
  layout.className = item.className;
  // A resource ordinal in place of a text names an icon or bitmap; no
  // control of ours shows one, so it starts without text.
  if (item.textOrdinal == 0) layout.text = item.text;
  layout.style = item.style | WS_CHILD;
  layout.exStyle = item.exStyle;
  layout.rect = mapDialogRect(Rect{item.x, item.y, item.x + item.cx, item.y + item.cy}, baseUnits);
  layout.id = item.id;
  return layout;
}

}  // namespace

Rect mapDialogRect(Rect units, Size baseUnits) {
  return Rect{mapX(units.left, baseUnits), mapY(units.top, baseUnits), mapX(units.right, baseUnits),
              mapY(units.bottom, baseUnits)};
}

const Font& fontForTemplate(const DialogTemplate& dialogTemplate) {
  if ((dialogTemplate.style & DS_SETFONT) != 0 && !dialogTemplate.faceName.empty()) {
    return Font::get(dialogTemplate.faceName, dialogTemplate.pointSize, currentDpi());
  }
  return Font::defaultGui(currentDpi());
}

DialogLayout layoutFromTemplate(const DialogTemplate& dialogTemplate, const Font& font) {
  const Size baseUnits = font.dialogBaseUnits();
  DialogLayout layout;
  layout.className = dialogTemplate.className;
  layout.caption = dialogTemplate.caption;
  layout.style = dialogTemplate.style;
  layout.exStyle = dialogTemplate.exStyle;
  layout.clientSize = Size{mapX(dialogTemplate.cx, baseUnits), mapY(dialogTemplate.cy, baseUnits)};
  layout.position = Point{mapX(dialogTemplate.x, baseUnits), mapY(dialogTemplate.y, baseUnits)};
  layout.font = &font;
  layout.sendFont = (dialogTemplate.style & DS_SETFONT) != 0;
  for (const DialogItemTemplate& item : dialogTemplate.items) layout.items.push_back(layoutItem(item, baseUnits));
  return layout;
}

}  // namespace layer

using namespace layer;

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  const DialogState* state = dialogStateOf(dialog);
  if (state == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const Rect mapped = mapDialogRect(Rect{rect->left, rect->top, rect->right, rect->bottom}, state->baseUnits);
  *rect = RECT{mapped.left, mapped.top, mapped.right, mapped.bottom};
  return TRUE;
}

LONG WINAPI GetDialogBaseUnits(void) {
  const Size baseUnits = Font::defaultGui(currentDpi()).dialogBaseUnits();
  return MAKELONG(baseUnits.cx, baseUnits.cy);
}
