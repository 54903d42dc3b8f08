// Making, showing, placing and focusing the X window behind each surface.
// Everything a window manager reads is set before the first map: who the
// window belongs to, its name, its fixed size, its kind (a normal window, a
// transient dialog, or an override-redirect menu or tooltip that the window
// manager leaves alone); the icon the window manager of the layer hands over
// follows before the map too.
#include <algorithm>

#include "display/x11/context.h"
#include "display/x11/properties.h"

namespace layer::x11 {
namespace {

constexpr long kWindowEvents = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                               ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | FocusChangeMask;
constexpr long kActiveWindowFromApplication = 1;  // _NET_ACTIVE_WINDOW source indication

bool isPopup(WindowRole role) { return role == WindowRole::Menu || role == WindowRole::Tooltip; }

::Window makeXWindow(Context& context, const SurfaceSpec& spec) {
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = kNone;  // until the first present gives it the surface's pixmap
  attributes.bit_gravity = NorthWestGravity;
  attributes.colormap = DefaultColormap(context.connection, context.screen);
  attributes.event_mask = kWindowEvents;
  attributes.override_redirect = isPopup(spec.role) ? kXTrue : kXFalse;
  attributes.save_under = isPopup(spec.role) ? kXTrue : kXFalse;
  unsigned long mask = CWBackPixmap | CWBitGravity | CWColormap | CWEventMask | CWOverrideRedirect | CWSaveUnder;
  Rect r = spec.rect;
  return XCreateWindow(context.connection, context.root, r.left, r.top, std::max(r.width(), 1), std::max(r.height(), 1),
                       0, context.depth, InputOutput, context.visual, mask, &attributes);
}

void describeWindow(Context& context, ::Window xid, const SurfaceSpec& spec) {
  ::Display* c = context.connection;
  setClassHint(c, xid);
  setClientIdentity(c, xid, context.atoms);
  setProtocols(c, xid, context.atoms);
  setTitle(c, xid, context.atoms, spec.title);
  setFixedGeometry(c, xid, spec.rect, spec.placement);
  setFocusHint(c, xid, isPopup(spec.role) ? FocusHint::NeverFocused : FocusHint::TakesFocus);
  setWindowKind(c, xid, context.atoms, spec.role);
  if (!isPopup(spec.role)) setFrameControls(c, xid, context.atoms, spec.frame);
  const ::Window belongsTo = static_cast<::Window>(spec.belongsTo);
  if (belongsTo != kNone && context.find(belongsTo) != nullptr) setTransientFor(c, xid, belongsTo);
}

// The input method needs a context per window, and may want to see some
// events of its own before we do.
XIC makeInputContext(Context& context, ::Window xid) {
  if (context.inputMethod == nullptr) return nullptr;
  XIC ic = XCreateIC(context.inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, xid,
                     XNFocusWindow, xid, nullptr);
  if (ic == nullptr) return nullptr;
  long filtered = 0;
  if (XGetICValues(ic, XNFilterEvents, &filtered, nullptr) == nullptr && filtered != 0) {
    XSelectInput(context.connection, xid, kWindowEvents | filtered);
  }
  return ic;
}

void requestActivation(Context& context, const TopWindow& top) {
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = top.xid;
  message.xclient.message_type = context.atoms.netActiveWindow;
  message.xclient.format = 32;
  message.xclient.data.l[0] = kActiveWindowFromApplication;
  message.xclient.data.l[1] = static_cast<long>(context.lastInputTime);
  XSendEvent(context.connection, context.root, kXFalse, SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

}  // namespace

TopWindow* Context::find(::Window xid) {
  auto it = windows.find(xid);
  return it == windows.end() ? nullptr : &it->second;
}

::Window createTopWindow(Context& context, const SurfaceSpec& spec) {
  ::Window xid = makeXWindow(context, spec);
  describeWindow(context, xid, spec);
  TopWindow top;
  top.xid = xid;
  top.role = spec.role;
  top.placement = spec.placement;
  top.placed = spec.rect;
  if (!isPopup(spec.role)) top.inputContext = makeInputContext(context, xid);
  context.windows[xid] = top;
  return xid;
}

void giveInputContexts(Context& context, ::Window focused) {
  for (auto& [xid, top] : context.windows) {
    if (isPopup(top.role) || top.inputContext != nullptr) continue;
    top.inputContext = makeInputContext(context, xid);
    if (top.inputContext && xid == focused) XSetICFocus(top.inputContext);
  }
}

void destroyTopWindow(Context& context, ::Window xid) {
  TopWindow* top = context.find(xid);
  if (top == nullptr) return;
  if (top->inputContext) XDestroyIC(top->inputContext);
  releaseBacking(context, *top);
  XDestroyWindow(context.connection, top->xid);
  context.windows.erase(xid);
  updateMenuGrab(context);
}

void setTopWindowIcon(Context& context, ::Window xid, const std::vector<IconImage>& images) {
  if (context.find(xid) == nullptr) return;
  setIconProperty(context.connection, xid, context.atoms, images);
}

void setTopWindowPlacement(Context& context, ::Window xid, Placement placement) {
  TopWindow* top = context.find(xid);
  if (top == nullptr || top->placement == placement) return;
  top->placement = placement;
  if (!isPopup(top->role)) setFixedGeometry(context.connection, top->xid, top->placed, placement);
}

void mapTopWindow(Context& context, ::Window xid, bool visible) {
  TopWindow* top = context.find(xid);
  if (top == nullptr) return;
  if (visible) {
    XMapRaised(context.connection, top->xid);
    return;
  }
  top->viewable = false;
  top->focusWanted = false;
  updateMenuGrab(context);
  // A managed window is withdrawn, so that the window manager lets go of it
  // and a later map starts afresh; popups are simply unmapped.
  if (isPopup(top->role)) {
    XUnmapWindow(context.connection, top->xid);
  } else {
    XWithdrawWindow(context.connection, top->xid, context.screen);
  }
}

void updateMenuGrab(Context& context) {
  const TopWindow* newest = nullptr;
  for (const auto& [xid, top] : context.windows) {
    if (top.role == WindowRole::Menu && top.viewable && (newest == nullptr || top.mapOrder > newest->mapOrder)) {
      newest = &top;
    }
  }
  ::Window wanted = newest ? newest->xid : kNone;
  if (wanted == context.pointerGrab) return;
  context.pointerGrab = wanted;
  if (wanted == kNone) {
    XUngrabPointer(context.connection, CurrentTime);
    return;
  }
  // Owner events: our own windows still get their events as usual; only
  // what happens elsewhere is reported to the menu.
  XGrabPointer(context.connection, wanted, kXTrue, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
               GrabModeAsync, GrabModeAsync, kNone, kNone, CurrentTime);
}

void placeTopWindow(Context& context, ::Window xid, Rect r) {
  TopWindow* top = context.find(xid);
  if (top == nullptr) return;
  top->placed = r;
  if (!isPopup(top->role)) setFixedGeometry(context.connection, top->xid, r, top->placement);
  XMoveResizeWindow(context.connection, top->xid, r.left, r.top, std::max(r.width(), 1), std::max(r.height(), 1));
}

void focusTopWindow(Context& context, TopWindow& top) {
  if (isPopup(top.role)) return;
  if (!top.viewable) {
    top.focusWanted = true;
    return;
  }
  top.focusWanted = false;
  requestActivation(context, top);
  // CurrentTime: an older input time would lose against the focus change
  // the window manager made when it mapped the window.
  XSetInputFocus(context.connection, top.xid, RevertToParent, CurrentTime);
}

}  // namespace layer::x11
