// X events into reports to the display's sink, through one table indexed by
// event type. Each handler is small: it finds the surface the event is for
// and reports a pointer event, a key, a close request, a move, an exposure,
// the keyboard coming or going, or a raise by the window manager; what follows from it is the window
// manager's to decide. Events for the helper window are the clipboard's.
#include <windows.h>

#include <array>

#include "display/x11/context.h"
#include "display/x11/keys.h"

namespace layer::x11 {
namespace {

using Handler = void (*)(Context&, XEvent&);

PointerButton buttonOf(unsigned int button) {
  if (button == Button1) return PointerButton::Left;
  if (button == Button2) return PointerButton::Middle;
  if (button == Button3) return PointerButton::Right;
  return PointerButton::None;  // the wheel and extra buttons
}

UINT buttonFlag(PointerButton button) {
  if (button == PointerButton::Left) return MK_LBUTTON;
  if (button == PointerButton::Middle) return MK_MBUTTON;
  if (button == PointerButton::Right) return MK_RBUTTON;
  return 0;
}

// X reports the state before the event; Win32 reports it after.
UINT keyStateOf(unsigned int state, PointerAction action, PointerButton button) {
  UINT flags = 0;
  if (state & Button1Mask) flags |= MK_LBUTTON;
  if (state & Button2Mask) flags |= MK_MBUTTON;
  if (state & Button3Mask) flags |= MK_RBUTTON;
  if (state & ShiftMask) flags |= MK_SHIFT;
  if (state & ControlMask) flags |= MK_CONTROL;
  if (action == PointerAction::Press) flags |= buttonFlag(button);
  if (action == PointerAction::Release) flags &= ~buttonFlag(button);
  return flags;
}

void reportPointer(Context& context, ::Window xid, PointerAction action, PointerButton button, int x, int y,
                   unsigned int state) {
  TopWindow* top = context.find(xid);
  DisplaySink* sink = context.sink();
  if (top == nullptr || sink == nullptr) return;
  PointerEvent pointer;
  pointer.action = action;
  pointer.button = button;
  pointer.position = Point{x, y};
  pointer.keyState = keyStateOf(state, action, button);
  pointer.time = GetTickCount();
  sink->pointer(top->xid, pointer);
}

void onButton(Context& context, XEvent& event) {
  XButtonEvent& e = event.xbutton;
  context.lastInputTime = e.time;
  PointerButton button = buttonOf(e.button);
  if (button == PointerButton::None) return;
  PointerAction action = e.type == ButtonPress ? PointerAction::Press : PointerAction::Release;
  reportPointer(context, e.window, action, button, e.x, e.y, e.state);
}

void onMotion(Context& context, XEvent& event) {
  XMotionEvent& e = event.xmotion;
  // Only the latest of a run of motions matters; a later one is already here.
  if (XEventsQueued(context.connection, QueuedAlready) > 0) {
    XEvent next;
    XPeekEvent(context.connection, &next);
    if (next.type == MotionNotify && next.xmotion.window == e.window) return;
  }
  reportPointer(context, e.window, PointerAction::Move, PointerButton::None, e.x, e.y, e.state);
}

void onLeave(Context& context, XEvent& event) {
  XCrossingEvent& e = event.xcrossing;
  if (e.mode != NotifyNormal) return;
  reportPointer(context, e.window, PointerAction::Leave, PointerButton::None, e.x, e.y, e.state);
}

void onKey(Context& context, XEvent& event) {
  XKeyEvent& e = event.xkey;
  context.lastInputTime = e.time;
  TopWindow* top = context.find(e.window);
  if (top == nullptr) return;
  KeyEvent key;
  key.down = e.type == KeyPress;
  key.alt = (e.state & Mod1Mask) != 0;
  key.time = GetTickCount();
  key.hardwareCode = e.keycode;
  key.symbol = static_cast<unsigned>(
      XkbKeycodeToKeysym(e.display, static_cast<KeyCode>(e.keycode), 0, (e.state & ShiftMask) ? 1 : 0));
  if (key.down) {
    TranslatedKey translated = translateKeyPress(e, top->inputContext);
    key.virtualKey = translated.virtualKey;
    key.text = std::move(translated.text);
  } else {
    key.virtualKey = translateKeyRelease(e);
  }
  if (key.virtualKey == 0 && key.text.empty()) return;
  if (DisplaySink* sink = context.sink()) sink->key(top->xid, key);
}

// The window manager or the user focused one of our windows.
void onFocusIn(Context& context, XEvent& event) {
  XFocusChangeEvent& e = event.xfocus;
  TopWindow* top = context.find(e.window);
  if (top == nullptr || e.mode == NotifyGrab || e.mode == NotifyUngrab || e.detail == NotifyPointer) return;
  if (top->inputContext) XSetICFocus(top->inputContext);
  if (DisplaySink* sink = context.sink()) sink->focusGained(top->xid);
}

void onFocusOut(Context& context, XEvent& event) {
  XFocusChangeEvent& e = event.xfocus;
  TopWindow* top = context.find(e.window);
  if (top == nullptr || e.mode == NotifyGrab || e.mode == NotifyUngrab) return;
  if (top->inputContext) XUnsetICFocus(top->inputContext);
  if (e.detail == NotifyInferior || e.detail == NotifyPointer) return;
  // The focus may have gone on to another window of ours (a message box the
  // layer has already activated, or back to this one): that window's FocusIn
  // settles it. Only a window of another program deactivates this one.
  ::Window focus = kNone;
  int revertTo = 0;
  XGetInputFocus(context.connection, &focus, &revertTo);
  if (context.find(focus) != nullptr) return;
  if (DisplaySink* sink = context.sink()) sink->focusLeftProgram(top->xid);
}

// A window that has its background pixmap was painted again by the server
// from it; only one that has not been presented yet needs the program.
void onExpose(Context& context, XEvent& event) {
  XExposeEvent& e = event.xexpose;
  DisplaySink* sink = context.sink();
  const TopWindow* top = context.find(e.window);
  if (sink != nullptr && top != nullptr && top->backing == kNone) {
    sink->exposed(e.window, Rect::fromPointSize(Point{e.x, e.y}, Size{e.width, e.height}));
  }
}

// With a window manager the window sits in a frame, and the event's
// position is within the frame; the screen position is asked for.
void onConfigure(Context& context, XEvent& event) {
  XConfigureEvent& e = event.xconfigure;
  TopWindow* top = context.find(e.window);
  if (top == nullptr) return;
  Point position{e.x, e.y};
  if (!e.send_event && !e.override_redirect) {
    ::Window child = kNone;
    XTranslateCoordinates(context.connection, e.window, context.root, 0, 0, &position.x, &position.y, &child);
  }
  if (DisplaySink* sink = context.sink()) sink->moved(top->xid, position);
}

void onMap(Context& context, XEvent& event) {
  TopWindow* top = context.find(event.xmap.window);
  if (top == nullptr) return;
  top->viewable = true;
  top->mapOrder = context.nextMapOrder++;
  if (top->focusWanted) focusTopWindow(context, *top);
  if (top->role == WindowRole::Menu) updateMenuGrab(context);
}

void onUnmap(Context& context, XEvent& event) {
  TopWindow* top = context.find(event.xunmap.window);
  if (top == nullptr) return;
  top->viewable = false;
  updateMenuGrab(context);
}

void onClientMessage(Context& context, XEvent& event) {
  XClientMessageEvent& e = event.xclient;
  if (e.message_type != context.atoms.wmProtocols || e.format != 32) return;
  ::Atom protocol = static_cast<::Atom>(e.data.l[0]);
  if (protocol == context.atoms.netWmPing) {
    // Answering shows the window manager that the program is alive.
    e.window = context.root;
    XSendEvent(context.connection, context.root, kXFalse, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return;
  }
  if (protocol != context.atoms.wmDeleteWindow) return;
  DisplaySink* sink = context.sink();
  if (sink != nullptr && context.find(e.window) != nullptr) sink->closeRequested(e.window);
}

void onProperty(Context& context, XEvent& event) {
  const XPropertyEvent& e = event.xproperty;
  if (e.window == context.root && e.atom == context.atoms.netClientListStacking) noteStackingChange(context);
}

Clipboard& selectionOf(Context& context, ::Atom selection) {
  return context.primary->handles(selection) ? *context.primary : *context.clipboard;
}

void onSelectionRequest(Context& context, XEvent& event) {
  selectionOf(context, event.xselectionrequest.selection).answerRequest(event.xselectionrequest);
}

void onSelectionClear(Context& context, XEvent& event) {
  selectionOf(context, event.xselectionclear.selection).loseOwnership(event.xselectionclear);
}

void onMappingChange(Context&, XEvent& event) { XRefreshKeyboardMapping(&event.xmapping); }

constexpr std::array<Handler, LASTEvent> makeTable() {
  std::array<Handler, LASTEvent> table{};
  table[ButtonPress] = onButton;
  table[ButtonRelease] = onButton;
  table[MotionNotify] = onMotion;
  table[LeaveNotify] = onLeave;
  table[KeyPress] = onKey;
  table[KeyRelease] = onKey;
  table[FocusIn] = onFocusIn;
  table[FocusOut] = onFocusOut;
  table[Expose] = onExpose;
  table[ConfigureNotify] = onConfigure;
  table[MapNotify] = onMap;
  table[UnmapNotify] = onUnmap;
  table[ClientMessage] = onClientMessage;
  table[PropertyNotify] = onProperty;
  table[SelectionRequest] = onSelectionRequest;
  table[SelectionClear] = onSelectionClear;
  table[MappingNotify] = onMappingChange;
  return table;
}

constexpr std::array<Handler, LASTEvent> kHandlers = makeTable();

}  // namespace

void dispatchEvent(Context& context, XEvent& event) {
  if (event.type < 0 || event.type >= LASTEvent) return;
  if (Handler handler = kHandlers[event.type]) handler(context, event);
}

}  // namespace layer::x11
