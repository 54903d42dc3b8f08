// DrawText's layout: hard line breaks, word wrapping, '&' mnemonics, tabs
// and alignment, computed line by line on the fly so painting allocates nothing.

#include "gdi/canvas.h"

#include "gdi/font.h"

#include <algorithm>

namespace layer {

namespace {

constexpr int kTabStopChars = 8;  // DrawText's tab stops: every eight average characters
constexpr char kPrefix = '&';

bool has(unsigned format, unsigned flag) { return (format & flag) != 0; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Reads a raw line one visible character at a time, taking care of "&x",
// "&&" and tabs, so measuring and drawing agree on every pixel.
class CellReader {
 public:
  CellReader(std::string_view line, const Font& font, unsigned format) : line_(line), font_(font), format_(format) {}

  struct Cell {
    unsigned char ch = 0;
    int advance = 0;  // kern included
    int kern = 0;     // pen correction before the glyph
    bool underlined = false;
  };

  bool atEnd() const { return pos_ >= line_.size(); }
  size_t position() const { return pos_; }

  // The next visible character at pen x (tabs depend on where they start).
  Cell next(int x) {
    Cell cell;
    if (!has(format_, TextFormat::NoPrefix) && line_[pos_] == kPrefix) {
      ++pos_;
      if (pos_ >= line_.size()) return cell;  // a lone trailing '&' shows nothing
      cell.underlined = line_[pos_] != kPrefix && !has(format_, TextFormat::HidePrefix);
    }
    cell.ch = static_cast<unsigned char>(line_[pos_++]);
    if (cell.ch == '\t' && has(format_, TextFormat::ExpandTabs)) {
      const int stop = std::max(1, kTabStopChars * font_.dialogBaseUnits().cx);
      cell.advance = (x / stop + 1) * stop - x;
    } else {
      cell.kern = font_.pairAdjustment(previous_, cell.ch);
      cell.advance = cell.kern + font_.charWidth(cell.ch);
    }
    previous_ = cell.ch;
    return cell;
  }

 private:
  std::string_view line_;
  const Font& font_;
  unsigned format_;
  size_t pos_ = 0;
  unsigned char previous_ = 0;
};

int lineWidth(std::string_view line, const Font& font, unsigned format) {
  CellReader reader(line, font, format);
  int x = 0;
  while (!reader.atEnd()) x += reader.next(x).advance;
  return x;
}

// Where the first line of a paragraph ends when wrapping at wrapWidth:
// at the last blank that fits, else after as many characters as fit (at
// least one, so a long word is broken rather than lost). Returns the end of
// the line and sets resume to where the next line starts (blanks skipped).
size_t wrapPoint(std::string_view para, const Font& font, unsigned format, int wrapWidth, size_t& resume) {
  CellReader reader(para, font, format);
  int x = 0;
  size_t lastBlank = std::string_view::npos;
  while (!reader.atEnd()) {
    const size_t start = reader.position();
    if (isBlank(para[start])) lastBlank = start;
    const CellReader::Cell cell = reader.next(x);
    if (x + cell.advance > wrapWidth && start > 0 && !isBlank(para[start])) {
      size_t end = (lastBlank != std::string_view::npos && lastBlank > 0) ? lastBlank : start;
      resume = end;
      while (resume < para.size() && isBlank(para[resume])) ++resume;
      while (end > 0 && isBlank(para[end - 1])) --end;
      return end;
    }
    x += cell.advance;
  }
  resume = para.size();
  return para.size();
}

// Calls emit(line) for every line the text makes under those flags.
template <typename Emit>
void forEachLine(std::string_view text, const Font& font, unsigned format, int wrapWidth, Emit emit) {
  if (has(format, TextFormat::SingleLine)) {
    emit(text);
    return;
  }
  const bool wrap = has(format, TextFormat::WordBreak) && wrapWidth > 0;
  size_t pos = 0;
  while (true) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view para = text.substr(pos, end - pos);
    while (wrap && !para.empty()) {
      size_t resume = 0;
      const size_t lineEnd = wrapPoint(para, font, format, wrapWidth, resume);
      if (resume >= para.size()) break;
      emit(para.substr(0, lineEnd));
      para = para.substr(resume);
    }
    emit(para);
    if (end >= text.size()) return;
    pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
}

}  // namespace

Size measureText(std::string_view text, const Font& font, unsigned format, int wrapWidth) {
  Size size;
  forEachLine(text, font, format, wrapWidth, [&](std::string_view line) {
    size.cx = std::max(size.cx, lineWidth(line, font, format));
    size.cy += font.height();
  });
  return size;
}

Rect calcTextRect(Rect box, std::string_view text, const Font& font, unsigned format) {
  const Size size = measureText(text, font, format, box.width());
  return {box.left, box.top, box.left + size.cx, box.top + size.cy};
}

int measureTextHeight(std::string_view text, const Font& font, unsigned format, int wrapWidth) {
  // A single line needs no walk through the text at all.
  if (has(format, TextFormat::SingleLine)) return font.height();
  int lines = 0;
  forEachLine(text, font, format, wrapWidth, [&](std::string_view) { ++lines; });
  return lines * font.height();
}

int Canvas::drawText(Rect box, std::string_view text, const Font& font, Color color, unsigned format, TextLook look) {
  const Size size{0, measureTextHeight(text, font, format, box.width())};
  // As DrawText does, vertical centring and bottom alignment apply to single lines only.
  int top = box.top;
  if (has(format, TextFormat::SingleLine)) {
    if (has(format, TextFormat::VCenter))
      top = box.top + (box.height() - size.cy) / 2;
    else if (has(format, TextFormat::Bottom))
      top = box.bottom - size.cy;
  }
  const int result = top == box.top ? size.cy : top - box.top + size.cy;
  if (has(format, TextFormat::CalcRect) || text.empty()) return result;

  const Rect savedClip = has(format, TextFormat::NoClip) ? clip_ : intersectClip(box);
  if (look == TextLook::Disabled) {
    drawTextLines(box.translated(1, 1), text, font, colors::buttonHighlight, format, top + 1);
    drawTextLines(box, text, font, colors::grayText, format, top);
  } else {
    drawTextLines(box, text, font, color, format, top);
  }
  clip_ = savedClip;
  return result;
}

void Canvas::drawTextLines(Rect box, std::string_view text, const Font& font, Color color, unsigned format, int top) {
  int lineTop = top;
  forEachLine(text, font, format, box.width(), [&](std::string_view line) {
    // Left-aligned lines start at the box's edge whatever their width.
    int x = box.left;
    if (has(format, TextFormat::Center))
      x = box.left + (box.width() - lineWidth(line, font, format)) / 2;
    else if (has(format, TextFormat::Right))
      x = box.right - lineWidth(line, font, format);
    const int baseline = lineTop + font.ascent();
    CellReader reader(line, font, format);
    int pen = 0;
    while (!reader.atEnd()) {
      const CellReader::Cell cell = reader.next(pen);
      const int glyphX = x + pen + cell.kern;
      drawGlyph(font.glyph(cell.ch), {glyphX, baseline}, color);
      if (cell.underlined) {
        const int y = baseline + font.underlineOffset();
        fillRect({glyphX, y, x + pen + cell.advance, y + font.underlineThickness()}, color);
      }
      pen += cell.advance;
    }
    lineTop += font.height();
  });
}

void Canvas::drawString(Point topLeft, std::string_view text, const Font& font, Color color) {
  int x = topLeft.x;
  const int baseline = topLeft.y + font.ascent();
  unsigned char previous = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    x += font.pairAdjustment(previous, byte);
    const Glyph& g = font.glyph(byte);
    drawGlyph(g, {x, baseline}, color);
    x += g.advance;
    previous = byte;
  }
}

}  // namespace layer
