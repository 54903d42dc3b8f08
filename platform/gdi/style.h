// The style painter: the one place that knows the classic (Windows 2000)
// look. Controls, menus, message boxes and window frames call these and never
// pick a bevel colour themselves. Bevels stay 1 pixel per ring at every DPI,
// as the classic look does; boxes (check, radio, icon) scale by whole pixels
// when given a bigger rectangle.
#pragma once

#include "gdi/canvas.h"
#include "gdi/color.h"
#include "gdi/geometry.h"

#include <string_view>

namespace layer {

class Font;

// States of a button-like thing, combinable: Default | Focused, Pressed | Checked...
enum class ButtonLook : unsigned {
  Normal = 0,
  Pressed = 1u << 0,  // mouse or space held down on it
  Default = 1u << 1,  // the dialog's default push button: extra black frame
  Focused = 1u << 2,  // draws the focus rectangle (push buttons only)
  Disabled = 1u << 3,
  Checked = 1u << 4,  // a check box's tick, a radio's dot, a push-like button held in
};
constexpr ButtonLook operator|(ButtonLook a, ButtonLook b) { return ButtonLook(unsigned(a) | unsigned(b)); }
constexpr ButtonLook operator&(ButtonLook a, ButtonLook b) { return ButtonLook(unsigned(a) & unsigned(b)); }
constexpr bool hasLook(ButtonLook look, ButtonLook flag) { return (unsigned(look) & unsigned(flag)) != 0; }

enum class MenuItemLook { Normal, Highlighted, Disabled };
enum class CaptionLook { Active, Inactive };

namespace style {
constexpr int bevelWidth = 2;       // a push button's raised bevel, a sunken edit edge
constexpr int staticEdgeWidth = 1;  // SS_SUNKEN
constexpr int borderWidth = 1;      // WS_BORDER
constexpr int focusInset = 3;       // focus rectangle inside a push button's edge
constexpr int checkBoxSize = 13;    // classic check box and radio well
constexpr int warningIconSize = 32;
constexpr int windowFrameWidth = 3;     // a dialog's non-client frame (DLGFRAME)
constexpr int menuItemTextIndent = 17;  // room left of a popup item's text for a check
constexpr int menuBarItemPadding = 6;   // left and right of a bar item's text
}  // namespace style

// A push button: face, bevel (raised; pressed and default push buttons get the
// black outer frame, pressed draws the flat shadow frame), and the focus
// rectangle when Focused. Returns the rectangle the caption goes in, already
// offset by 1,1 when pressed.
Rect drawButtonFace(Canvas& canvas, Rect r, ButtonLook look);

// A check box well (13 x 13 at 96 DPI, drawn for any size): sunken, white
// (face when pressed or disabled), tick when Checked (grey when Disabled).
void drawCheckBox(Canvas& canvas, Rect box, ButtonLook look);
// A radio button: the round sunken well and, when Checked, the dot.
void drawRadioButton(Canvas& canvas, Rect box, ButtonLook look);

// Edges: each draws the frame inside r and returns the rectangle inside it.
Rect drawSunkenEdge(Canvas& canvas, Rect r);  // edit client edge, 2 px
Rect drawRaisedEdge(Canvas& canvas, Rect r);  // button / popup bevel, 2 px
Rect drawStaticEdge(Canvas& canvas, Rect r);  // SS_SUNKEN, 1 px
Rect drawBorder(Canvas& canvas, Rect r);      // WS_BORDER, 1 px black

// The 32 x 32 warning sign (yellow triangle, black "!") at topLeft.
void drawWarningIcon(Canvas& canvas, Point topLeft);

// Menus. Bar items: text with mnemonic, centred in r; popup items: text left
// at the indent, a "\t" part right-aligned (accelerator). Highlighted is the
// navy selection with white text; Disabled is embossed grey.
void drawMenuBarItem(Canvas& canvas, Rect r, std::string_view text, const Font& font, MenuItemLook look);
void drawMenuItem(Canvas& canvas, Rect r, std::string_view text, const Font& font, MenuItemLook look);
void drawMenuSeparator(Canvas& canvas, Rect r);
// Width a bar item needs for that text (padding included).
int menuBarItemWidth(std::string_view text, const Font& font);
// A popup menu's raised frame with the menu colour inside; returns the inside.
Rect drawPopupFrame(Canvas& canvas, Rect r);

// A tooltip: black 1-px border on the info colour; returns the inside.
Rect drawTooltipFrame(Canvas& canvas, Rect r);

// Window non-client parts for the window manager.
Rect drawWindowFrame(Canvas& canvas, Rect r);  // raised 3-px dialog frame; returns the inside
// Caption bar with its gradient and the title (left, vertically centred).
void drawCaption(Canvas& canvas, Rect r, std::string_view title, const Font& font, CaptionLook look);
// The caption's close box ("x" glyph drawn with lines).
void drawCloseButton(Canvas& canvas, Rect r, ButtonLook look);

}  // namespace layer
