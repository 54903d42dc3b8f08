// The tooltip control's window procedure. The control is a top-level popup
// owned by the window given as its parent, hidden until it shows a tip. It
// learns where the pointer is only from TTM_RELAYEVENT: a move onto a tool
// starts the initial delay (and a move on it restarts it, so the tip comes
// when the pointer rests); moving on to another tool while a tip shows
// switches after the shorter reshow delay; a button hides the tip until the
// pointer leaves the tool; leaving every tool, or coming onto the tip itself,
// hides it; and a shown tip goes by itself after the auto-pop delay.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <string>

#include "comctl/tooltip.h"
#include "user/access_hub.h"
#include "user/window.h"
#include "user/window_manager.h"

namespace layer {
namespace {

// The delays follow the double-click time: the initial one equals it, the
// auto-pop one is ten times and the reshow one a fifth of it.
constexpr UINT kAutopopFactor = 10;
constexpr UINT kReshowDivisor = 5;

TooltipState* stateOf(HWND hwnd) { return windowStateOf<TooltipState>(hwnd); }

void setDelays(TooltipState& state, UINT initial) {
  state.initialDelay = initial;
  state.autopopDelay = initial * kAutopopFactor;
  state.reshowDelay = initial / kReshowDivisor;
}

void startWait(TooltipState& state, UINT delay) {
  state.phase = TipPhase::Waiting;
  state.pendingDelay = delay;
  SetTimer(state.self, kShowTimer, delay, nullptr);
}

void leaveTool(TooltipState& state) {
  KillTimer(state.self, kShowTimer);
  hideTip(state);
  state.current = -1;
  state.phase = TipPhase::Idle;
}

bool hitsTool(const Tool& tool, HWND target, Point screen) {
  if (tool.flags & TTF_IDISHWND) {
    HWND toolWindow = reinterpret_cast<HWND>(tool.id);
    RECT area{};
    return toolWindow == target && GetWindowRect(toolWindow, &area) &&
           Rect{area.left, area.top, area.right, area.bottom}.contains(screen);
  }
  POINT client{screen.x, screen.y};
  return tool.hwnd == target && ScreenToClient(target, &client) && tool.rect.contains(Point{client.x, client.y});
}

int toolAt(const TooltipState& state, HWND target, Point screen) {
  for (size_t i = 0; i < state.tools.size(); ++i) {
    if (hitsTool(state.tools[i], target, screen)) return static_cast<int>(i);
  }
  return -1;
}

void onRelayedMove(TooltipState& state, const MSG& msg) {
  POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  if (!ClientToScreen(msg.hwnd, &p)) return;
  const Point screen{p.x, p.y};
  const int tool = toolAt(state, msg.hwnd, screen);
  if (tool < 0) {
    leaveTool(state);
    return;
  }
  if (tool == state.current) {
    if (state.phase == TipPhase::Waiting && screen != state.pointer) startWait(state, state.pendingDelay);
    state.pointer = screen;
    return;
  }
  const bool switching = state.phase == TipPhase::Shown;
  hideTip(state);
  state.current = tool;
  state.pointer = screen;
  startWait(state, switching ? state.reshowDelay : state.initialDelay);
}

void onRelayedButton(TooltipState& state) {
  KillTimer(state.self, kShowTimer);
  hideTip(state);
  if (state.current >= 0) state.phase = TipPhase::Quiet;
}

LRESULT relayEvent(TooltipState& state, const MSG* msg) {
  if (msg == nullptr) return 0;
  switch (msg->message) {
    case WM_MOUSEMOVE: onRelayedMove(state, *msg); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: onRelayedButton(state); break;
    default: break;
  }
  return 0;
}

// The window a tool stands for: itself with TTF_IDISHWND, else the window
// whose area holds it.
HWND toolWindowOf(const Tool& tool) {
  return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
}

// What a screen reader hears as a window's description: the text of the
// tooltip tool that covers the whole window, asked for as the tip would.
int tipTextForWindow(HWND window, char* out, int capacity) {
  struct Search {
    HWND window;
    std::string text;
  } search{window, {}};
  EnumWindows(
      [](HWND candidate, LPARAM param) -> BOOL {
        auto* wanted = reinterpret_cast<Search*>(param);
        TooltipState* state = stateOf(candidate);
        if (state == nullptr) return TRUE;
        for (const Tool& tool : state->tools) {
          if ((tool.flags & TTF_IDISHWND) && toolWindowOf(tool) == wanted->window) {
            wanted->text = fetchTipText(candidate, tool);
            return FALSE;
          }
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (capacity <= 0) return 0;
  const int length = std::min(static_cast<int>(search.text.size()), capacity - 1);
  search.text.copy(out, static_cast<size_t>(length));
  out[length] = '\0';
  return length;
}

bool ownerIsActive(HWND tooltip) {
  const HWND active = GetActiveWindow();
  return active != nullptr && active == GetWindow(tooltip, GW_OWNER);
}

// The show delay ended: ask for the text and show it, or stay quiet.
void onShowTimer(HWND hwnd) {
  KillTimer(hwnd, kShowTimer);
  TooltipState* state = stateOf(hwnd);
  if (state == nullptr || state->phase != TipPhase::Waiting || state->current < 0) return;
  state->phase = TipPhase::Quiet;
  if (!state->active || (!(state->style & TTS_ALWAYSTIP) && !ownerIsActive(hwnd))) return;
  const Tool tool = state->tools[state->current];
  const std::string text = fetchTipText(hwnd, tool);
  // The answer may have removed the tool or the tooltip itself.
  state = stateOf(hwnd);
  if (state == nullptr || state->current < 0 || state->phase != TipPhase::Quiet || text.empty()) return;
  showTip(*state, text);
  state->phase = TipPhase::Shown;
  SetTimer(hwnd, kPopTimer, state->autopopDelay, nullptr);
  reportAccess(access::Change::TooltipShown, toolWindowOf(tool));
}

void onPopTimer(TooltipState& state) {
  hideTip(state);
  if (state.current >= 0) state.phase = TipPhase::Quiet;
}

bool readToolInfo(LPARAM lParam, Tool& tool) {
  const auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
  if (info == nullptr || info->cbSize < TTTOOLINFOA_V2_SIZE) return false;
  tool.flags = info->uFlags;
  tool.hwnd = info->hwnd;
  tool.id = info->uId;
  tool.rect = Rect{info->rect.left, info->rect.top, info->rect.right, info->rect.bottom};
  tool.instance = info->hinst;
  tool.lParam = info->lParam;
  tool.askForText = info->lpszText == LPSTR_TEXTCALLBACKA;
  // A string resource number (with hinst) is not offered here: no text.
  if (!tool.askForText && info->lpszText != nullptr && !IS_INTRESOURCE(info->lpszText)) tool.text = info->lpszText;
  return true;
}

LRESULT deleteTool(TooltipState& state, LPARAM lParam) {
  Tool key;
  if (!readToolInfo(lParam, key)) return 0;
  for (size_t i = 0; i < state.tools.size(); ++i) {
    if (state.tools[i].hwnd != key.hwnd || state.tools[i].id != key.id) continue;
    const int index = static_cast<int>(i);
    if (index == state.current)
      leaveTool(state);
    else if (index < state.current)
      --state.current;
    state.tools.erase(state.tools.begin() + index);
    break;
  }
  return 0;
}

LRESULT setDelayTime(TooltipState& state, WPARAM which, LPARAM lParam) {
  const int given = static_cast<SHORT>(LOWORD(lParam));
  const UINT standard = GetDoubleClickTime();
  switch (which) {
    case TTDT_AUTOMATIC: setDelays(state, given < 0 ? standard : static_cast<UINT>(given)); break;
    case TTDT_INITIAL: state.initialDelay = given < 0 ? standard : static_cast<UINT>(given); break;
    case TTDT_RESHOW: state.reshowDelay = given < 0 ? standard / kReshowDivisor : static_cast<UINT>(given); break;
    case TTDT_AUTOPOP: state.autopopDelay = given < 0 ? standard * kAutopopFactor : static_cast<UINT>(given); break;
    default: break;
  }
  return 0;
}

LRESULT handleToolMessage(TooltipState& state, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case TTM_ADDTOOLA: {
      Tool tool;
      if (!readToolInfo(lParam, tool)) return FALSE;
      state.tools.push_back(std::move(tool));
      return TRUE;
    }
    case TTM_DELTOOLA: return deleteTool(state, lParam);
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(state.tools.size());
    case TTM_RELAYEVENT: return relayEvent(state, reinterpret_cast<const MSG*>(lParam));
    case TTM_ACTIVATE:
      state.active = wParam != 0;
      if (!state.active) leaveTool(state);
      return 0;
    case TTM_SETDELAYTIME: return setDelayTime(state, wParam, lParam);
    case TTM_POP: onPopTimer(state); return 0;
    case TTM_SETMAXTIPWIDTH: {
      const int previous = state.maxTipWidth;
      state.maxTipWidth = static_cast<int>(lParam);
      return previous;
    }
    case TTM_GETMAXTIPWIDTH: return state.maxTipWidth;
    default: return 0;
  }
}

void createState(HWND hwnd, const CREATESTRUCTA* create) {
  Window* window = findLocalWindow(hwnd);
  TooltipState* state = attachWindowState<TooltipState>(hwnd);
  if (window == nullptr || state == nullptr) return;
  state->self = hwnd;
  state->style = create ? static_cast<DWORD>(create->style) : 0;
  setDelays(*state, GetDoubleClickTime());
  // Always a hidden top-level popup, whatever style the program gave, and a
  // tool window that stays above every ordinary window of the desktop, as
  // the control library makes its tips: a tip shows over whatever it
  // describes, also when that is another program's window.
  window->style = (window->style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
  window->exStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  publishWindow(*window);
}

LRESULT CALLBACK tooltipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) createState(hwnd, reinterpret_cast<const CREATESTRUCTA*>(lParam));
  if (msg == WM_NCDESTROY) return DefWindowProcA(hwnd, msg, wParam, lParam);
  TooltipState* state = stateOf(hwnd);
  if (state == nullptr) return DefWindowProcA(hwnd, msg, wParam, lParam);
  if (msg >= TTM_ACTIVATE && msg <= TTM_POP) return handleToolMessage(*state, msg, wParam, lParam);
  switch (msg) {
    case WM_TIMER:
      if (wParam == kShowTimer)
        onShowTimer(hwnd);
      else if (wParam == kPopTimer)
        onPopTimer(*state);
      return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers every pixel
    case WM_PAINT: paintTip(*state); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: onRelayedButton(*state); return 0;
    // A display that routes the pointer to the window under it brings it
    // onto the tip itself, which may cover another tool: the tip gives way as
    // if its tool was left, so the next move reaches the control beneath.
    case WM_MOUSEMOVE: leaveTool(*state); return 0;
    case WM_NCHITTEST: return HTTRANSPARENT;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void registerTooltipClass() {
  WindowClass tooltipClass;
  tooltipClass.name = TOOLTIPS_CLASSA;
  tooltipClass.proc = tooltipProc;
  registerSystemClass(tooltipClass);
  setTooltipTextSource(tipTextForWindow);
}

}  // namespace layer
