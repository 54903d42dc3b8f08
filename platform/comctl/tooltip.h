// The tooltip control ("tooltips_class32") inside the layer.
//
// Where to start reading: comctl32.cpp makes the built-in module
// "comctl32.dll" whose InitCommonControls registers the class;
// tooltip_control.cpp is the window procedure: the TTM_ messages and the
// relayed mouse messages that move the control between waiting, showing and
// staying quiet; tooltip_tip.cpp asks for a tip's text, sizes and places the
// tip window near the pointer and paints it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "gdi/geometry.h"

namespace layer {

struct Tool {
  UINT flags = 0;       // TTF_*
  HWND hwnd = nullptr;  // the window that gets TTN_NEEDTEXTA
  UINT_PTR id = 0;      // with TTF_IDISHWND the tool's own window
  Rect rect;            // the area in hwnd's client coordinates, without TTF_IDISHWND
  HINSTANCE instance = nullptr;
  bool askForText = false;  // LPSTR_TEXTCALLBACKA: asked afresh each time
  std::string text;         // the copied text otherwise
  LPARAM lParam = 0;
};

// Where the control stands with the tool under the pointer.
enum class TipPhase {
  Idle,     // the pointer is on no tool
  Waiting,  // a delay runs; the tip shows when it ends
  Shown,    // the tip is on the screen
  Quiet,    // no tip on this tool until the pointer leaves it (clicked, popped, no text)
};

struct TooltipState {
  HWND self = nullptr;
  DWORD style = 0;  // TTS_*
  std::vector<Tool> tools;
  bool active = true;
  UINT initialDelay = 0;
  UINT reshowDelay = 0;
  UINT autopopDelay = 0;
  UINT pendingDelay = 0;  // the delay the running wait uses
  int maxTipWidth = -1;   // -1: one line, as wide as the text
  int current = -1;       // the tool under the pointer
  TipPhase phase = TipPhase::Idle;
  Point pointer{0, 0};  // last relayed pointer position, on the screen
  std::string shownText;
  Rect shownTextBox;         // where the text was laid out, client coordinates
  unsigned shownFormat = 0;  // and with which TextFormat flags
};

// The timers of a tooltip window.
inline constexpr UINT_PTR kShowTimer = 1;
inline constexpr UINT_PTR kPopTimer = 2;

void registerTooltipClass();

// Asks the tool's window for the text (TTN_NEEDTEXTA) or takes the stored
// one; the tooltip may be gone when this returns, so callers look their
// state up again.
std::string fetchTipText(HWND tooltip, const Tool& tool);
// Shows `text` near the pointer, sized for the text and the width limit.
void showTip(TooltipState& state, const std::string& text);
void hideTip(TooltipState& state);
void paintTip(TooltipState& state);

}  // namespace layer
