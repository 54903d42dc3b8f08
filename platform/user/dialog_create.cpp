// Dialogs from templates: the template is found among the program's
// resources, laid out in pixels with its font's base units, and made into a
// top-level window with one child per control, in template order (which is
// also the tab order). DialogBoxParamA then runs the modal loop;
// CreateDialogParamA hands the window back at once.
#include "base/case_fold.h"
#include "base/class_names.h"
#include "gdi/font.h"
#include "user/dialog.h"
#include "user/window.h"
#include "user/window_manager.h"

namespace layer {
namespace {

// The button that Enter presses when no push button has the focus: the
// template's first BS_DEFPUSHBUTTON, as the dialog manager finds it.
WORD templateDefaultId(const DialogLayout& layout) {
  for (const DialogItemLayout& item : layout.items) {
    if (equalsIgnoringCase(item.className, "Button") && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      return item.id;
    }
  }
  return 0;
}

// Centred on the owner, or on the screen without one, and kept on the screen.
Point centredPosition(Size size, HWND owner) {
  const Size screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  Rect area{0, 0, screen.cx, screen.cy};
  RECT ownerRect;
  if (owner != nullptr && GetWindowRect(owner, &ownerRect)) {
    area = Rect{ownerRect.left, ownerRect.top, ownerRect.right, ownerRect.bottom};
  }
  Point position{area.left + (area.width() - size.cx) / 2, area.top + (area.height() - size.cy) / 2};
  position.x = std::max(0, std::min(position.x, screen.cx - size.cx));
  position.y = std::max(0, std::min(position.y, screen.cy - size.cy));
  return position;
}

// Where a dialog stands and who chose it. Owned dialogs, boxes and DS_CENTER
// are centred on their owner (or the screen), as Windows does; a main dialog
// whose template names a place stands there; one whose template gives none
// is left to the desktop's window manager, which cascades or places it
// smartly (the centred place is only where it starts without one).
struct DialogPlace {
  Point position;
  Placement placement;
};

DialogPlace placeFor(const DialogLayout& layout, HWND owner) {
  const bool centred = layout.centred || owner != nullptr || (layout.style & DS_CENTER) != 0;
  if (!centred && layout.position != Point{0, 0}) return {layout.position, Placement::ByProgram};
  const Point position = centredPosition(layout.clientSize, owner);
  return {position, centred ? Placement::ByProgram : Placement::ByWindowManager};
}

// The classic 3-D look that Windows gives every dialog of a program made for
// Windows 95 or later: a bordered edit or static gets the sunken client edge
// in place of the flat border, and reports its styles so (a sunken static
// keeps its own SS_SUNKEN edge inside the client edge).
void applyThreeDimensionalLook(const DialogItemLayout& item, DWORD& style, DWORD& exStyle) {
  if (!(style & WS_BORDER)) return;
  if (!equalsIgnoringCase(item.className, "Edit") && !equalsIgnoringCase(item.className, "Static")) return;
  style &= ~WS_BORDER;
  exStyle |= WS_EX_CLIENTEDGE;
}

bool createControls(HWND dialog, const DialogLayout& layout, HINSTANCE instance, HFONT font) {
  for (const DialogItemLayout& item : layout.items) {
    const Rect& r = item.rect;
    DWORD style = item.style, exStyle = item.exStyle;
    applyThreeDimensionalLook(item, style, exStyle);
    HWND control =
        CreateWindowExA(exStyle, item.className.c_str(), item.text.c_str(), style, r.left, r.top, r.width(), r.height(),
                        dialog, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance, nullptr);
    if (control == nullptr) {
      if ((layout.style & DS_NOFAILCREATE) != 0) continue;
      return false;
    }
    if (layout.sendFont) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  return true;
}

// WM_INITDIALOG names the first tab stop; TRUE asks for the focus to go there.
void initialiseDialog(HWND dialog, LPARAM initParam) {
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  const LRESULT giveFocus = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
  if (giveFocus && first != nullptr && IsWindow(first) && dialogStateOf(dialog) != nullptr) {
    setDialogFocus(dialog, first, TextSelection::SelectAll);
  }
}

// A dialog is owned by the top-level window of the window it was given.
HWND ownerFor(HWND parent) {
  Window* window = parent ? findLocalWindow(parent) : nullptr;
  return window ? topLevelOf(*window)->handle : nullptr;
}

HMENU loadTemplateMenu(const DialogTemplate& dialogTemplate, HINSTANCE instance) {
  if (dialogTemplate.menuOrdinal != 0) return LoadMenuA(instance, MAKEINTRESOURCEA(dialogTemplate.menuOrdinal));
  if (!dialogTemplate.menu.empty()) return LoadMenuA(instance, dialogTemplate.menu.c_str());
  return nullptr;
}

HWND createFromResource(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM initParam,
                        DWORD& templateStyle) {
  const ResourceEntry* entry = findResource(name, RT_DIALOG);
  if (entry == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  DialogTemplate dialogTemplate;
  if (!parseDialogTemplate(entry->data, entry->size, dialogTemplate)) {
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  templateStyle = dialogTemplate.style;
  DialogLayout layout = layoutFromTemplate(dialogTemplate, fontForTemplate(dialogTemplate));
  layout.menu = loadTemplateMenu(dialogTemplate, instance);
  return createDialogWindow(layout, instance, owner, proc, initParam);
}

}  // namespace

HWND createDialogWindow(const DialogLayout& layout, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM initParam) {
  const char* className = layout.className.empty() ? kDialogClassName : layout.className.c_str();
  const DialogPlace place = placeFor(layout, owner);
  // The window is shown only once it is complete and initialised.
  HWND dialog =
      CreateWindowExA(layout.exStyle, className, layout.caption.c_str(), layout.style & ~WS_VISIBLE, place.position.x,
                      place.position.y, layout.clientSize.cx, layout.clientSize.cy, owner, nullptr, instance, nullptr);
  if (dialog == nullptr) return nullptr;
  if (Window* window = findLocalWindow(dialog)) setPlacementOf(*window, place.placement);
  const Font& font = layout.font ? *layout.font : Font::defaultGui(currentDpi());
  DialogState* state = attachWindowState<DialogState>(dialog);
  if (state == nullptr) return nullptr;
  state->proc = proc;
  state->defaultId = templateDefaultId(layout);
  state->font = fontHandleFor(font);
  state->baseUnits = font.dialogBaseUnits();
  const HFONT fontHandle = state->font;
  if (layout.sendFont) SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle), FALSE);
  if (layout.menu != nullptr) SetMenu(dialog, layout.menu);
  if (!createControls(dialog, layout, instance, fontHandle)) {
    DestroyWindow(dialog);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  initialiseDialog(dialog, initParam);
  return IsWindow(dialog) ? dialog : nullptr;
}

}  // namespace layer

using namespace layer;

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam) {
  // -1 is the documented answer when the dialog could not be made.
  if (!mayOpenModalDialog("a dialog box")) return -1;
  HWND owner = ownerFor(parent);
  DWORD templateStyle = 0;
  HWND dialog = createFromResource(instance, templateName, owner, proc, initParam, templateStyle);
  if (dialog == nullptr) return -1;
  return runModalDialog(dialog, owner);
}

HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam) {
  DWORD templateStyle = 0;
  HWND dialog = createFromResource(instance, templateName, ownerFor(parent), proc, initParam, templateStyle);
  // A modeless dialog appears by itself only when its template says WS_VISIBLE.
  if (dialog != nullptr && (templateStyle & WS_VISIBLE) != 0) ShowWindow(dialog, SW_SHOW);
  return dialog;
}
