// MessageBoxA: a modal dialog of the standard dialog class, built in code
// and sized to its text. The text is one static (id 0xFFFF) that breaks
// lines at "\n" and wraps lines that are too long; the buttons carry the
// ids the call returns and stand centred below it; the warning icon, when
// asked for, sits at the top left with the text to its right. The box runs
// the same modal loop as every dialog: its owner is disabled while it is
// up, and WM_QUIT ends it as it ends any modal loop.
#include <string>
#include <vector>

#include "gdi/canvas.h"
#include "gdi/dc.h"
#include "gdi/font.h"
#include "gdi/style.h"
#include "user/access_hub.h"
#include "user/dialog.h"
#include "user/window.h"

namespace layer {
namespace {

constexpr WORD kTextControlId = 0xFFFF;
constexpr const char* kDefaultCaption = "Error";
constexpr unsigned kTextFormat =
    TextFormat::Left | TextFormat::WordBreak | TextFormat::ExpandTabs | TextFormat::NoPrefix;

// The box's measures in dialog units, so it grows with the DPI as dialogs do.
constexpr int kMarginUnits = 7;
constexpr int kIconGapUnits = 7;
constexpr int kButtonWidthUnits = 50;
constexpr int kButtonHeightUnits = 14;
constexpr int kButtonGapUnits = 4;
constexpr int kMaxTextWidthUnits = 240;  // longer lines wrap
// The caption font of the classic look: captions are drawn bold, and wider
// than the dialog font, whose stand-in keeps the original's narrow metrics.
constexpr const char* kCaptionFace = "Tahoma";
constexpr int kCaptionPointSize = 8;
// Beside the caption's text a desktop's frame draws the system menu's icon
// and the minimize, maximize and close buttons. Not every window manager
// leaves out the buttons a window's styles do not allow (openbox keeps its
// minimize button whatever it is told), so the box leaves room for all
// four, each as wide as the caption is high, as caption buttons are square.
constexpr int kCaptionButtons = 4;
// The frame centres the text with about a button's width free on each
// side, and keeps a small gap at both ends of the row.
constexpr int kCaptionAirButtons = 2;
constexpr int kCaptionGapUnits = 2;

struct ButtonSpec {
  WORD id;
  const char* text;
};

// What the box's dialog procedure needs, handed over as the init parameter.
struct MessageBoxSpec {
  std::vector<ButtonSpec> buttons;
  bool warningIcon = false;
  Point iconPosition;
};

std::vector<ButtonSpec> buttonsFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    default: return {{IDOK, "OK"}};
  }
}

bool hasButton(const MessageBoxSpec& spec, WORD id) {
  for (const ButtonSpec& button : spec.buttons) {
    if (button.id == id) return true;
  }
  return false;
}

// Escape and the close box mean Cancel when there is one, OK when OK is
// the only button, and nothing for a question that needs an answer.
void answerCancel(HWND box, const MessageBoxSpec& spec) {
  if (hasButton(spec, IDCANCEL)) {
    EndDialog(box, IDCANCEL);
  } else if (spec.buttons.size() == 1 && spec.buttons.front().id == IDOK) {
    EndDialog(box, IDOK);
  }
}

void paintIcon(HWND box, const MessageBoxSpec& spec) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(box, &paint);
  if (Canvas* canvas = dc ? canvasOfDC(dc) : nullptr; canvas != nullptr && spec.warningIcon) {
    drawWarningIcon(*canvas, spec.iconPosition);
  }
  EndPaint(box, &paint);
}

INT_PTR CALLBACK messageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* spec = reinterpret_cast<const MessageBoxSpec*>(GetWindowLongPtrA(box, GWLP_USERDATA));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(box, GWLP_USERDATA, lParam);
      return TRUE;  // the focus goes to the first button, the default one
    case WM_PAINT:
      if (spec == nullptr) return FALSE;
      paintIcon(box, *spec);
      return TRUE;
    case WM_COMMAND:
      if (spec == nullptr) return FALSE;
      if (LOWORD(wParam) == IDCANCEL) {
        answerCancel(box, *spec);
      } else if (hasButton(*spec, LOWORD(wParam))) {
        EndDialog(box, LOWORD(wParam));
      }
      return TRUE;
    default: return FALSE;
  }
}

struct BoxMetrics {
  Size baseUnits;
  int x(int units) const { return MulDiv(units, baseUnits.cx, 4); }
  int y(int units) const { return MulDiv(units, baseUnits.cy, 8); }
};

DialogItemLayout textItem(const std::string& text, Rect rect) {
  return DialogItemLayout{"Static", text, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX,
                          0,        rect, kTextControlId};
}

DialogItemLayout buttonItem(const ButtonSpec& button, Rect rect, bool isDefault) {
  const DWORD kind = isDefault ? (BS_DEFPUSHBUTTON | WS_GROUP) : BS_PUSHBUTTON;
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind;
  return DialogItemLayout{"Button", button.text, style, 0, rect, button.id};
}

// How wide the box must be so that a frame shows its caption: the text in
// the caption font, the caption buttons, and the air around them.
// Narrower, a window manager drops the caption's text to make room for its
// buttons, and a box's caption is often what the message is about.
int captionWidth(const std::string& caption, const Font& font, const BoxMetrics& m) {
  const Font& captionFont = Font::get(kCaptionFace, kCaptionPointSize, font.dpi(), FontWeight::Bold);
  const int buttons = (kCaptionButtons + kCaptionAirButtons) * GetSystemMetrics(SM_CYCAPTION);
  return captionFont.textWidth(caption) + buttons + 2 * m.x(kCaptionGapUnits);
}

// Text first, then the buttons below it, the box as wide as the widest of
// the text, the buttons and the caption.
DialogLayout layoutBox(const std::string& text, const std::string& caption, const Font& font, MessageBoxSpec& spec) {
  const BoxMetrics m{font.dialogBaseUnits()};
  const int iconSize = spec.warningIcon ? style::warningIconSize : 0;
  const int textLeft = m.x(kMarginUnits) + (spec.warningIcon ? iconSize + m.x(kIconGapUnits) : 0);
  Size textSize = measureText(text, font, kTextFormat, m.x(kMaxTextWidthUnits));
  textSize.cx = std::min(textSize.cx, m.x(kMaxTextWidthUnits));
  textSize.cy = std::max(textSize.cy, font.height());
  const int contentHeight = std::max(textSize.cy, iconSize);
  // A short text stands level with the middle of the icon.
  const int textTop = m.y(kMarginUnits) + (contentHeight - textSize.cy) / 2;
  spec.iconPosition = Point{m.x(kMarginUnits), m.y(kMarginUnits)};

  const Size button{m.x(kButtonWidthUnits), m.y(kButtonHeightUnits)};
  const int count = static_cast<int>(spec.buttons.size());
  const int buttonsWidth = count * button.cx + (count - 1) * m.x(kButtonGapUnits);
  const int width = std::max({textLeft + textSize.cx + m.x(kMarginUnits), buttonsWidth + 2 * m.x(kMarginUnits),
                              captionWidth(caption, font, m)});
  const int buttonsTop = m.y(kMarginUnits) + contentHeight + m.y(kMarginUnits);

  DialogLayout layout;
  layout.caption = caption;
  layout.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  layout.centred = true;
  layout.clientSize = Size{width, buttonsTop + button.cy + m.y(kMarginUnits)};
  layout.font = &font;
  layout.sendFont = true;
  layout.items.push_back(textItem(text, Rect::fromPointSize({textLeft, textTop}, textSize)));
  int x = (width - buttonsWidth) / 2;
  for (int i = 0; i < count; ++i) {
    layout.items.push_back(buttonItem(spec.buttons[i], Rect::fromPointSize({x, buttonsTop}, button), i == 0));
    x += button.cx + m.x(kButtonGapUnits);
  }
  return layout;
}

HWND localOwnerOf(HWND window) {
  Window* local = window ? findLocalWindow(window) : nullptr;
  return local ? topLevelOf(*local)->handle : nullptr;
}

}  // namespace
}  // namespace layer

using namespace layer;

int WINAPI MessageBoxA(HWND ownerWindow, LPCSTR text, LPCSTR caption, UINT type) {
  if (!mayOpenModalDialog("a message box")) return 0;
  MessageBoxSpec spec;
  spec.buttons = buttonsFor(type);
  spec.warningIcon = (type & MB_ICONMASK) == MB_ICONWARNING;
  const Font& font = Font::defaultGui(currentDpi());
  const DialogLayout layout = layoutBox(text ? text : "", caption ? caption : kDefaultCaption, font, spec);
  HWND owner = localOwnerOf(ownerWindow);
  HWND box = createDialogWindow(layout, nullptr, owner, messageBoxProc, reinterpret_cast<LPARAM>(&spec));
  if (box == nullptr) return 0;
  return static_cast<int>(runModalDialog(box, owner));
}

namespace layer {

bool isMessageBoxWindow(HWND window) {
  const DialogState* dialog = dialogStateOf(window);
  return dialog != nullptr && dialog->proc == messageBoxProc;
}

}  // namespace layer
