// The edit's pixels: layout, scrolling, hit testing and painting.

#include "user/edit_view.h"

#include <algorithm>

#include "gdi/font.h"
#include "gdi/style.h"
#include "user/control_base.h"

namespace layer {

namespace {

// Blank pixels between the edge and the text on either side.
constexpr int kTextMargin = 1;
// The caret is a 1-pixel line as tall as the font.
constexpr int kCaretWidth = 1;

enum class Alignment { Left, Center, Right };

Alignment alignmentOf(DWORD style) {
  if (style & ES_CENTER) return Alignment::Center;
  if (style & ES_RIGHT) return Alignment::Right;
  return Alignment::Left;
}

// Usable width: the caret needs one pixel after the last character.
int usableWidth(Rect area) { return std::max(0, area.width() - kCaretWidth); }

// Client x where the text's first character starts.
int textOriginX(HWND hwnd, const EditState& state) {
  const Rect area = editTextArea(hwnd);
  const int width = controlFont(hwnd).textWidth(state.model.text());
  const int room = usableWidth(area);
  // Alignment applies while the text fits; scrolled text is always left-aligned.
  if (width <= room && state.scroll == 0) {
    switch (alignmentOf(styleOf(hwnd))) {
      case Alignment::Center: return area.left + (room - width) / 2;
      case Alignment::Right: return area.left + room - width;
      case Alignment::Left: break;
    }
  }
  return area.left - state.scroll;
}

int textTop(HWND hwnd) {
  const Rect area = editTextArea(hwnd);
  return area.top + (area.height() - controlFont(hwnd).height()) / 2;
}

}  // namespace

Rect editTextArea(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  Rect area{client.left, client.top, client.right, client.bottom};
  area = frameInside(area, hwnd);
  area.left += kTextMargin;
  area.right -= kTextMargin;
  return area;
}

int editPositionX(HWND hwnd, const EditState& state, size_t position) {
  const std::string_view text = state.model.text();
  return textOriginX(hwnd, state) + controlFont(hwnd).textWidth(text.substr(0, position));
}

size_t editPositionAt(HWND hwnd, const EditState& state, int x, HitMode mode) {
  const Font& font = controlFont(hwnd);
  const std::string& text = state.model.text();
  const int relative = x - textOriginX(hwnd, state);
  int left = 0;
  unsigned char previous = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const int right = left + font.pairAdjustment(previous, byte) + font.charWidth(byte);
    const int boundary = mode == HitMode::NearestGap ? (left + right) / 2 : right;
    if (relative < boundary) return i;
    left = right;
    previous = byte;
  }
  return text.size();
}

bool editTextFits(HWND hwnd, std::string_view text) {
  return controlFont(hwnd).textWidth(text) <= usableWidth(editTextArea(hwnd));
}

void scrollEditToCaret(HWND hwnd, EditState& state) {
  const Font& font = controlFont(hwnd);
  const std::string_view text = state.model.text();
  const int room = usableWidth(editTextArea(hwnd));
  const int caret = font.textWidth(text.substr(0, state.model.caret()));
  const int total = font.textWidth(text);
  if (caret - state.scroll > room) state.scroll = caret - room;
  if (caret < state.scroll) state.scroll = caret;
  // After a deletion, bring hidden text back in rather than show blank space.
  state.scroll = std::clamp(state.scroll, 0, std::max(0, total - room));
}

void paintEdit(HWND hwnd, const EditState& state) {
  paintControl(hwnd, [&](Canvas& canvas, Rect client) {
    const DWORD style = styleOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    // Read-only and disabled edits show the face colour, as the classic ones do.
    const Color background = enabled && !(style & ES_READONLY) ? colors::window : colors::buttonFace;
    Rect inside = client;
    inside = drawControlFrame(canvas, inside, hwnd);
    canvas.fillRect(inside, background);

    const Font& font = controlFont(hwnd);
    const Rect area = editTextArea(hwnd);
    const Rect saved = canvas.intersectClip(area);
    const int top = textTop(hwnd);
    const Point origin{textOriginX(hwnd, state), top};
    const std::string& text = state.model.text();
    canvas.drawString(origin, text, font, enabled ? colors::windowText : colors::grayText);

    const bool focused = hasFocus(hwnd);
    if (focused && state.model.hasSelection()) {
      // The selected part is the same string drawn again, clipped to the
      // highlight, so kerning and positions match the plain text exactly.
      const int left = editPositionX(hwnd, state, state.model.selectionStart());
      const int right = editPositionX(hwnd, state, state.model.selectionEnd());
      const Rect highlight{left, top, right, top + font.height()};
      canvas.fillRect(highlight, colors::highlight);
      const Rect outer = canvas.intersectClip(highlight);
      canvas.drawString(origin, text, font, colors::highlightText);
      canvas.setClip(outer);
    }
    if (focused && state.caretShown) {
      const int x = editPositionX(hwnd, state, state.model.caret());
      canvas.invertRect({x, top, x + kCaretWidth, top + font.height()});
    }
    canvas.setClip(saved);
  });
}

}  // namespace layer
