// A canvas draws on a Surface through an origin and a clip.
//
// The origin is where the window's client (0,0) lands on the surface; every
// coordinate a primitive takes is in client space. The clip is in surface
// coordinates and every primitive honours it, so a control can never paint
// outside the rectangle its window manager gave it. Nothing here allocates.
#pragma once

#include "gdi/color.h"
#include "gdi/geometry.h"
#include "gdi/surface.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace layer {

class Font;
struct Glyph;

// DrawText's format flags, with DrawText's values.
struct TextFormat {
  static constexpr unsigned Left = 0x0;
  static constexpr unsigned Center = 0x1;
  static constexpr unsigned Right = 0x2;
  static constexpr unsigned VCenter = 0x4;
  static constexpr unsigned Bottom = 0x8;
  static constexpr unsigned WordBreak = 0x10;
  static constexpr unsigned SingleLine = 0x20;
  static constexpr unsigned ExpandTabs = 0x40;
  static constexpr unsigned NoClip = 0x100;
  static constexpr unsigned CalcRect = 0x400;
  static constexpr unsigned NoPrefix = 0x800;
  static constexpr unsigned HidePrefix = 0x100000;
};

// How text is inked: Disabled is the classic embossed grey (white offset by
// 1,1 under grey) and ignores the colour given.
enum class TextLook { Normal, Disabled };

// The size the text needs under those flags: the widest line and the sum of
// the line heights. wrapWidth is the box width that WordBreak wraps at.
Size measureText(std::string_view text, const Font& font, unsigned format, int wrapWidth = 0);
// measureText's height alone, which needs no widths: what placing text
// vertically asks for while painting.
int measureTextHeight(std::string_view text, const Font& font, unsigned format, int wrapWidth = 0);

// DT_CALCRECT: box with right/bottom moved to fit the text, left/top kept.
Rect calcTextRect(Rect box, std::string_view text, const Font& font, unsigned format);

// One ring of a 1-pixel frame: its top and left sides in one colour, its
// bottom and right sides in the other, which also owns the top-right and
// bottom-left corners (the classic bevel; both alike for a flat frame).
struct FrameRing {
  Color topLeft;
  Color bottomRight;
};

class Canvas {
 public:
  // Whole surface, origin at its top-left.
  explicit Canvas(Surface& surface);
  Canvas(Surface& surface, Point origin, Rect clip);

  Surface& surface() const { return *surface_; }
  Point origin() const { return origin_; }
  void setOrigin(Point origin) { origin_ = origin; }
  // The clip in surface coordinates, always inside the surface.
  Rect clip() const { return clip_; }
  void setClip(Rect surfaceRect);
  // Narrows the clip to a rectangle in client coordinates; returns the old clip
  // so the caller can put it back with setClip().
  Rect intersectClip(Rect clientRect);
  // The clip expressed in client coordinates.
  Rect clientClip() const { return clip_.translated(-origin_.x, -origin_.y); }

  void fillRect(Rect r, Color color);
  // The rings from r inwards, the first outermost, and what is left inside
  // them filled: the pixels of filling r and drawing each ring over it in
  // turn, but with no pixel filled that a ring covers. Controls draw their
  // bevels, frames and faces with it.
  void fillFramed(Rect r, std::span<const FrameRing> rings, Color fill);
  // A 1-pixel frame just inside r.
  void frameRect(Rect r, Color color);
  // Pixels x0 .. x1-1 on row y, and y0 .. y1-1 in column x.
  void drawHLine(int x0, int x1, int y, Color color);
  void drawVLine(int x, int y0, int y1, Color color);
  void setPixel(Point p, Color color);
  // Mixes color over the pixel by coverage (0 keeps it, 255 replaces it).
  void blendPixel(Point p, Color color, uint8_t coverage);
  Color pixel(Point p) const;  // black outside the surface
  // Inverts every pixel r covers (selection in an edit, caret).
  void invertRect(Rect r);

  // The classic dotted focus rectangle: every other pixel of the frame is
  // inverted, so drawing it twice erases it.
  void drawFocusRect(Rect r);

  // Copies src's srcRect (source coordinates) with its top-left at dst.
  void blit(const Surface& src, Rect srcRect, Point dst);

  // DrawText: lays the Windows-1252 text out in box and inks it. Returns the
  // height of the text; with TextFormat::CalcRect nothing is drawn. Unless
  // NoClip is given, ink stays inside box as well as inside the clip.
  int drawText(Rect box, std::string_view text, const Font& font, Color color, unsigned format,
               TextLook look = TextLook::Normal);
  // Shorthand for drawText(..., TextLook::Disabled).
  int drawDisabledText(Rect box, std::string_view text, const Font& font, unsigned format) {
    return drawText(box, text, font, colors::grayText, format, TextLook::Disabled);
  }
  // One run of text, no formatting at all, the cell's top-left at topLeft
  // (edit controls position their text and caret themselves with this).
  void drawString(Point topLeft, std::string_view text, const Font& font, Color color);

 private:
  // Inks one glyph with its pen position (baseline) at pen, client coordinates.
  void drawGlyph(const Glyph& glyph, Point pen, Color color);
  void drawTextLines(Rect box, std::string_view text, const Font& font, Color color, unsigned format, int top);
  Rect toSurface(Rect r) const { return r.translated(origin_.x, origin_.y).intersected(clip_); }

  Surface* surface_;
  Point origin_;
  Rect clip_;
};

}  // namespace layer
