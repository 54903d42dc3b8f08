// The tip itself: its text, asked for through TTN_NEEDTEXTA each time it is
// about to show, its size and place near the pointer, and its paint in the
// classic look (the info colour inside a black line). With a maximum width
// set the text keeps its line breaks and wraps at that width; without one it
// is a single line.
#include <algorithm>
#include <cstring>

#include "comctl/tooltip.h"
#include "display/display.h"
#include "gdi/canvas.h"
#include "gdi/color.h"
#include "gdi/dc.h"
#include "gdi/font.h"
#include "gdi/style.h"
#include "user/window.h"

namespace layer {
namespace {

// The text sits this far inside the border; the tip stands below the
// pointer by the height of the arrow cursor and a little to its right.
constexpr int kPaddingX = 3;
constexpr int kPaddingY = 2;
constexpr int kBorder = 1;
constexpr int kOffsetX = 2;
constexpr int kCursorHeight = 20;
// A text handed back by a program is read up to its terminator, within reason.
constexpr size_t kLongestText = 4096;

const Font& tipFont() { return Font::defaultGui(currentDpi()); }

unsigned tipFormat(const TooltipState& state) {
  unsigned format = (state.style & TTS_NOPREFIX) ? TextFormat::NoPrefix : TextFormat::HidePrefix;
  format |= state.maxTipWidth >= 0 ? TextFormat::WordBreak : TextFormat::SingleLine;
  return format;
}

// The box the text is laid out in; its width is the wrap width.
Rect textBox(const TooltipState& state, Size text) {
  const int width = state.maxTipWidth >= 0 ? std::max(state.maxTipWidth, text.cx) : text.cx;
  const int inset = kBorder + kPaddingX;
  return Rect{inset, kBorder + kPaddingY, inset + width, kBorder + kPaddingY + text.cy};
}

Size measureTip(const TooltipState& state, const std::string& text) {
  return measureText(text, tipFont(), tipFormat(state), state.maxTipWidth >= 0 ? state.maxTipWidth : 0);
}

// Below right of the pointer; moved left or above it when the screen ends.
Point placeTip(Point pointer, Size tip) {
  const Size screen = display().screenSize();
  int x = pointer.x + kOffsetX;
  int y = pointer.y + kCursorHeight;
  if (x + tip.cx > screen.cx) x = screen.cx - tip.cx;
  if (y + tip.cy > screen.cy) y = pointer.y - tip.cy;
  return Point{std::max(x, 0), std::max(y, 0)};
}

std::string textFromAnswer(const NMTTDISPINFOA& answer) {
  const char* text = answer.lpszText;
  if (text == nullptr) text = answer.szText;
  // A callback answered with the callback marker, or a string resource
  // number: there is no text to show.
  if (text == LPSTR_TEXTCALLBACKA || IS_INTRESOURCE(text)) return std::string();
  if (text == answer.szText) return std::string(text, strnlen(text, sizeof answer.szText));
  return std::string(text, strnlen(text, kLongestText));
}

}  // namespace

std::string fetchTipText(HWND tooltip, const Tool& tool) {
  if (!tool.askForText) return tool.text;
  if (findLocalWindow(tool.hwnd) == nullptr) return std::string();
  NMTTDISPINFOA request{};
  request.hdr.hwndFrom = tooltip;
  request.hdr.idFrom = tool.id;
  request.hdr.code = TTN_NEEDTEXTA;
  request.szText[0] = '\0';
  request.lpszText = request.szText;
  request.hinst = tool.instance;
  request.uFlags = tool.flags;
  request.lParam = tool.lParam;
  SendMessageA(tool.hwnd, WM_NOTIFY, static_cast<WPARAM>(tool.id), reinterpret_cast<LPARAM>(&request));
  return textFromAnswer(request);
}

void showTip(TooltipState& state, const std::string& text) {
  const Size textSize = measureTip(state, text);
  const Rect box = textBox(state, textSize);
  const Size tip{textSize.cx + 2 * (kBorder + kPaddingX), box.bottom + kPaddingY + kBorder};
  const Point at = placeTip(state.pointer, tip);
  state.shownText = text;
  state.shownTextBox = box;
  state.shownFormat = tipFormat(state);
  // The window's text is the tip's, so automation can read what shows.
  SetWindowTextA(state.self, text.c_str());
  SetWindowPos(state.self, nullptr, at.x, at.y, tip.cx, tip.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(state.self, nullptr, FALSE);
  ShowWindow(state.self, SW_SHOWNA);
}

void hideTip(TooltipState& state) {
  KillTimer(state.self, kPopTimer);
  if (state.shownText.empty() && !IsWindowVisible(state.self)) return;
  state.shownText.clear();
  ShowWindow(state.self, SW_HIDE);
  SetWindowTextA(state.self, "");
}

void paintTip(TooltipState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(state.self, &paint);
  Canvas* canvas = canvasOfDC(dc);
  RECT client{};
  GetClientRect(state.self, &client);
  if (canvas != nullptr) {
    drawTooltipFrame(*canvas, Rect{0, 0, client.right, client.bottom});
    canvas->drawText(state.shownTextBox, state.shownText, tipFont(), colors::infoText, state.shownFormat);
  }
  EndPaint(state.self, &paint);
}

}  // namespace layer
