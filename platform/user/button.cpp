// The "Button" class: push buttons (default and BS_MULTILINE), check boxes
// and radio buttons (auto or not, BS_PUSHLIKE), and group boxes. The press
// logic is ButtonBase's; this file holds the check state, the click rules
// and the painting of each kind.

#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/settings.h"
#include "gdi/font.h"
#include "gdi/style.h"
#include "user/access_hub.h"
#include "user/button_base.h"
#include "user/control_base.h"

namespace layer {

namespace {

enum class ButtonKind { Push, CheckBox, Radio, GroupBox };

// Between a check box's or radio button's glyph and its text, at 96 DPI.
constexpr int kGlyphTextGap = 4;
// A group box's caption starts this far in from its frame's left end, with
// this much face colour left and right of it.
constexpr int kGroupTextIndent = 8;
constexpr int kGroupTextPadding = 2;

ButtonKind kindOf(DWORD style) {
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return ButtonKind::CheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return ButtonKind::Radio;
    case BS_GROUPBOX: return ButtonKind::GroupBox;
    default: return ButtonKind::Push;
  }
}

bool looksPushed(DWORD style) { return kindOf(style) == ButtonKind::Push || (style & BS_PUSHLIKE); }

LRESULT CALLBACK buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

bool isRadioWindow(const Window& window) {
  return window.windowClass && window.windowClass->proc == buttonProc && kindOf(window.style) == ButtonKind::Radio;
}

class Button final : public ButtonBase {
 public:
  UINT checkState = BST_UNCHECKED;

  void setCheck(HWND hwnd, UINT state) {
    if (checkState == state) return;
    checkState = state;
    repaint(hwnd);
    reportAccess(access::Change::CheckChanged, hwnd, static_cast<LPARAM>(state));
  }

 protected:
  void onClick(HWND hwnd) override;
};

// A click on an auto radio button clears the other radio buttons of its
// group: back to the nearest sibling with WS_GROUP (inclusive), forward to
// the next one (exclusive). Other controls in the range are left alone.
void clearRadioGroup(HWND hwnd) {
  Window* self = findLocalWindow(hwnd);
  if (!self || !self->parent) return;
  const auto& siblings = self->parent->children;
  size_t index = 0;
  while (index < siblings.size() && siblings[index] != self) ++index;
  if (index == siblings.size()) return;
  size_t first = index;
  while (first > 0 && !(siblings[first]->style & WS_GROUP)) --first;
  size_t last = index + 1;
  while (last < siblings.size() && !(siblings[last]->style & WS_GROUP)) ++last;
  // Collect first: BM_SETCHECK repaints, which must not see a changing list.
  std::vector<HWND> others;
  for (size_t i = first; i < last; ++i) {
    if (siblings[i] != self && isRadioWindow(*siblings[i])) others.push_back(siblings[i]->handle);
  }
  for (HWND other : others) SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
}

// Auto buttons change their own check before telling the parent; the
// others leave that to the parent.
void Button::onClick(HWND hwnd) {
  switch (styleOf(hwnd) & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX: setCheck(hwnd, checkState == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
    case BS_AUTO3STATE: setCheck(hwnd, (checkState + 1) % (BST_INDETERMINATE + 1)); break;
    case BS_AUTORADIOBUTTON:
      setCheck(hwnd, BST_CHECKED);
      clearRadioGroup(hwnd);
      break;
    default: break;
  }
  notifyParent(hwnd, BN_CLICKED);
}

ButtonLook lookOf(HWND hwnd, const Button& button) {
  const DWORD style = styleOf(hwnd);
  ButtonLook look = ButtonLook::Normal;
  if (button.isPushed()) look = look | ButtonLook::Pressed;
  if (button.checkState != BST_UNCHECKED) look = look | ButtonLook::Checked;
  if (!IsWindowEnabled(hwnd)) look = look | ButtonLook::Disabled;
  if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) look = look | ButtonLook::Default;
  if (hasFocus(hwnd)) look = look | ButtonLook::Focused;
  return look;
}

void drawCaption(Canvas& canvas, Rect box, std::string_view text, const Font& font, unsigned format, ButtonLook look) {
  if (hasLook(look, ButtonLook::Disabled)) {
    canvas.drawDisabledText(box, text, font, format);
  } else {
    canvas.drawText(box, text, font, colors::buttonText, format);
  }
}

// Where a (possibly wrapped) caption sits when centred vertically in box.
Rect captionRect(Rect box, std::string_view text, const Font& font, unsigned format) {
  const int height = measureTextHeight(text, font, format, box.width());
  const int top = box.top + (box.height() - height) / 2;
  return {box.left, top, box.right, top + height};
}

void paintPushButton(Canvas& canvas, Rect client, HWND hwnd, const Button& button) {
  const Window* window = findLocalWindow(hwnd);
  const DWORD style = window->style;
  // A push-like check box or radio button shows its check as the button
  // held in; while the mouse holds it, it looks pressed like any button.
  ButtonLook look = lookOf(hwnd, button);
  const bool showsCheck = kindOf(style) != ButtonKind::Push && !button.isPushed();
  if (!showsCheck) look = ButtonLook(unsigned(look) & ~unsigned(ButtonLook::Checked));
  const Rect inside = drawButtonFace(canvas, client, look);
  const Font& font = controlFont(hwnd);
  const unsigned format = (style & BS_MULTILINE) ? TextFormat::Center | TextFormat::WordBreak
                                                 : TextFormat::Center | TextFormat::VCenter | TextFormat::SingleLine;
  drawCaption(canvas, captionRect(inside, window->text, font, format), window->text, font, format, look);
}

void paintCheckOrRadio(Canvas& canvas, Rect client, HWND hwnd, const Button& button) {
  const Window* window = findLocalWindow(hwnd);
  const DWORD style = window->style;
  const ButtonLook look = lookOf(hwnd, button);
  canvas.fillRect(client, colors::buttonFace);
  // The glyph and its gap grow with the DPI; the style painter draws the
  // glyph for whatever size it gets.
  const int dpi = currentDpi();
  const int glyphSize = MulDiv(style::checkBoxSize, dpi, kReferenceDpi);
  const int gap = MulDiv(kGlyphTextGap, dpi, kReferenceDpi);
  const bool glyphRight = style & BS_LEFTTEXT;
  const int glyphLeft = glyphRight ? client.right - glyphSize : client.left;
  const Rect glyph =
      Rect::fromPointSize({glyphLeft, client.top + (client.height() - glyphSize) / 2}, {glyphSize, glyphSize});
  if (kindOf(style) == ButtonKind::Radio) {
    drawRadioButton(canvas, glyph, look);
  } else {
    drawCheckBox(canvas, glyph, look);
  }
  const Rect textBox = glyphRight ? Rect{client.left, client.top, glyph.left - gap, client.bottom}
                                  : Rect{glyph.right + gap, client.top, client.right, client.bottom};
  const Font& font = controlFont(hwnd);
  const unsigned format = (style & BS_MULTILINE) ? TextFormat::Left | TextFormat::WordBreak
                                                 : TextFormat::Left | TextFormat::VCenter | TextFormat::SingleLine;
  const Rect caption = captionRect(textBox, window->text, font, format);
  if (!window->text.empty()) drawCaption(canvas, caption, window->text, font, format, look);
  if (!hasLook(look, ButtonLook::Focused)) return;
  // The focus rectangle surrounds the caption, or the glyph when there is none.
  Rect focus = glyph.inflated(1, 1);
  if (!window->text.empty() && !textBox.isEmpty()) {
    const Size size = measureText(window->text, font, format, textBox.width());
    focus = Rect{caption.left, caption.top, caption.left + std::min(size.cx, textBox.width()), caption.bottom}.inflated(
        1, 1);
  }
  canvas.drawFocusRect(focus.intersected(client));
}

// An etched frame with the caption cut into its top edge.
void paintGroupBox(Canvas& canvas, Rect client, HWND hwnd) {
  const Window* window = findLocalWindow(hwnd);
  const Font& font = controlFont(hwnd);
  canvas.fillRect(client, colors::buttonFace);
  const Rect frame{client.left, client.top + font.height() / 2, client.right, client.bottom};
  canvas.frameRect({frame.left, frame.top, frame.right - 1, frame.bottom - 1}, colors::buttonShadow);
  canvas.frameRect({frame.left + 1, frame.top + 1, frame.right, frame.bottom}, colors::buttonHighlight);
  if (window->text.empty()) return;
  const unsigned format = TextFormat::Left | TextFormat::SingleLine;
  const Size size = measureText(window->text, font, format);
  const int left = client.left + kGroupTextIndent;
  canvas.fillRect(
      {left - kGroupTextPadding, client.top, left + size.cx + kGroupTextPadding, client.top + font.height()},
      colors::buttonFace);
  drawCaption(canvas, {left, client.top, client.right, client.top + font.height()}, window->text, font, format,
              !IsWindowEnabled(hwnd) ? ButtonLook::Disabled : ButtonLook::Normal);
}

void paintButton(HWND hwnd, const Button& button) {
  paintControl(hwnd, [&](Canvas& canvas, Rect client) {
    const DWORD style = styleOf(hwnd);
    if (kindOf(style) == ButtonKind::GroupBox) {
      paintGroupBox(canvas, client, hwnd);
    } else if (looksPushed(style)) {
      paintPushButton(canvas, client, hwnd, button);
    } else {
      paintCheckOrRadio(canvas, client, hwnd, button);
    }
  });
}

LRESULT dialogCodeOf(DWORD style) {
  switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

LRESULT stateOf(HWND hwnd, const Button& button) {
  LRESULT state = button.checkState;
  if (button.isPushed()) state |= BST_PUSHED;
  if (hasFocus(hwnd)) state |= BST_FOCUS;
  return state;
}

// BM_SETSTYLE changes the button's type (push or default push, mostly) and
// keeps its other styles.
void setButtonStyle(HWND hwnd, WPARAM newStyle, LPARAM redraw) {
  Window* window = findLocalWindow(hwnd);
  if (!window) return;
  window->style = (window->style & ~DWORD(BS_TYPEMASK)) | (DWORD(newStyle) & BS_TYPEMASK);
  if (LOWORD(redraw)) repaint(hwnd);
}

LRESULT CALLBACK buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) attachWindowState<Button>(hwnd);
  Button* button = windowStateOf<Button>(hwnd);
  if (!button || message == WM_NCDESTROY) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (auto result = handleFontMessage(hwnd, message, wParam, lParam)) return *result;
  // Group boxes only frame other controls: they take no input.
  if (kindOf(styleOf(hwnd)) != ButtonKind::GroupBox) {
    if (auto result = button->handlePressMessage(hwnd, message, wParam, lParam)) return *result;
  }
  switch (message) {
    case WM_PAINT: paintButton(hwnd, *button); return 0;
    case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
    case WM_GETDLGCODE: return dialogCodeOf(styleOf(hwnd));
    case WM_NCHITTEST:
      if (kindOf(styleOf(hwnd)) == ButtonKind::GroupBox) return HTTRANSPARENT;
      break;
    case BM_GETCHECK: return button->checkState;
    case BM_SETCHECK: {
      // Only check boxes and radio buttons hold a check; no notification and
      // no sibling is cleared.
      const ButtonKind kind = kindOf(styleOf(hwnd));
      if (kind == ButtonKind::CheckBox || kind == ButtonKind::Radio) button->setCheck(hwnd, UINT(wParam) & 3);
      return 0;
    }
    case BM_GETSTATE: return stateOf(hwnd, *button);
    case BM_SETSTYLE: setButtonStyle(hwnd, wParam, lParam); return 0;
    case WM_SETTEXT: return setTextAndRepaint(hwnd, wParam, lParam);
    default: break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

void registerButtonClass() {
  WindowClass windowClass;
  windowClass.name = "Button";
  windowClass.style = kClassStyleDoubleClicks;
  windowClass.proc = buttonProc;
  windowClass.paintsEveryPixel = true;
  windowClass.systemClass = true;
  registerSystemClass(windowClass);
}

// Measured as the painter lays it out: the text on one line beside the box.
bool buttonCaptionFits(HWND hwnd) {
  const Window* window = findLocalWindow(hwnd);
  if (window == nullptr) return false;
  const ButtonKind kind = kindOf(window->style);
  if ((kind != ButtonKind::CheckBox && kind != ButtonKind::Radio) || looksPushed(window->style)) return true;
  if (window->style & BS_MULTILINE) return true;
  const int scale = std::max(1, currentDpi() / kReferenceDpi);
  const int room = window->rect.width() - (style::checkBoxSize + kGlyphTextGap) * scale;
  std::string shown;
  for (char c : window->text) {
    if (c != '&') shown += c;
  }
  return room > 0 && controlFont(hwnd).textWidth(shown) <= room;
}

}  // namespace layer
