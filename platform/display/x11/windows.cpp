// Making, showing, placing and focusing the X window behind each top-level
// window. Everything a window manager reads is set before the first map:
// who the window belongs to, its name, its fixed size, its kind (a normal
// window, a transient dialog, or an override-redirect menu or tooltip that
// the window manager leaves alone), and the program's icon.
#include <windows.h>

#include "kernel/resources.h"
#include "user/window.h"
#include "display/x11/context.h"
#include "display/x11/properties.h"

namespace layer::x11 {
namespace {

// The program's icon group, when it has one, and the sizes a task bar and a
// window list pick from.
constexpr uint16_t kProgramIconGroup = 107;
constexpr int kIconSizes[] = {16, 32, 48};

constexpr long kWindowEvents = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                               ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | FocusChangeMask;
constexpr long kActiveWindowFromApplication = 1;  // _NET_ACTIVE_WINDOW source indication

bool isPopup(WindowRole role) { return role == WindowRole::Menu || role == WindowRole::Tooltip; }

const std::vector<unsigned long>& programIcon() {
  static const std::vector<unsigned long> property = [] {
    std::vector<unsigned long> images;
    const ResourceEntry* group = findResourceById(kResourceTypeGroupIcon, kProgramIconGroup);
    if (group == nullptr) return images;
    std::vector<int> taken;
    for (int size : kIconSizes) {
      DecodedImage image;
      if (!decodeIconGroup(*group, size, image) || std::find(taken.begin(), taken.end(), image.width) != taken.end()) {
        continue;
      }
      taken.push_back(image.width);
      appendIconImage(images, image.pixels.data(), image.width, image.height);
    }
    return images;
  }();
  return property;
}

::Window makeXWindow(Context& context, const Window& window, WindowRole role) {
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = kNone;  // the surface covers every pixel
  attributes.bit_gravity = NorthWestGravity;
  attributes.colormap = DefaultColormap(context.connection, context.screen);
  attributes.event_mask = kWindowEvents;
  attributes.override_redirect = isPopup(role) ? kXTrue : kXFalse;
  attributes.save_under = isPopup(role) ? kXTrue : kXFalse;
  unsigned long mask = CWBackPixmap | CWBitGravity | CWColormap | CWEventMask | CWOverrideRedirect | CWSaveUnder;
  Rect r = window.rect;
  return XCreateWindow(context.connection, context.root, r.left, r.top, std::max(r.width(), 1), std::max(r.height(), 1),
                       0, context.depth, InputOutput, context.visual, mask, &attributes);
}

// The window a dialog belongs to: its owner, or for a dialog opened without
// one (an About box) the program's first normal window, so that the window
// manager still keeps it with the program and above its main window.
::Window transientTarget(Context& context, const Window& window, WindowRole role) {
  if (window.owner && window.owner->top && window.owner->top->displayId) {
    return static_cast<::Window>(window.owner->top->displayId);
  }
  if (role != WindowRole::Dialog) return kNone;
  ::Window first = kNone;
  for (const auto& [xid, top] : context.windows) {
    if (top.role == WindowRole::Normal && (first == kNone || xid < first)) first = xid;
  }
  return first;
}

void describeWindow(Context& context, ::Window xid, const Window& window, WindowRole role) {
  ::Display* c = context.connection;
  setClassHint(c, xid);
  setClientIdentity(c, xid, context.atoms);
  setProtocols(c, xid, context.atoms);
  setTitle(c, xid, context.atoms, window.text);
  setFixedGeometry(c, xid, window.rect);
  setFocusHint(c, xid, isPopup(role) ? FocusHint::NeverFocused : FocusHint::TakesFocus);
  setWindowKind(c, xid, context.atoms, role);
  if (::Window target = transientTarget(context, window, role)) setTransientFor(c, xid, target);
  setIconProperty(c, xid, context.atoms, programIcon());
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

TopWindow* Context::find(const Window& window) {
  if (!window.top || window.top->displayId == 0) return nullptr;
  return find(static_cast<::Window>(window.top->displayId));
}

void createTopWindow(Context& context, Window& window, WindowRole role) {
  ::Window xid = makeXWindow(context, window, role);
  describeWindow(context, xid, window, role);
  TopWindow top;
  top.hwnd = window.handle;
  top.xid = xid;
  top.role = role;
  if (!isPopup(role)) top.inputContext = makeInputContext(context, xid);
  context.windows[xid] = top;
  window.top->displayId = xid;
}

void destroyTopWindow(Context& context, Window& window) {
  TopWindow* top = context.find(window);
  if (top == nullptr) return;
  if (top->inputContext) XDestroyIC(top->inputContext);
  XDestroyWindow(context.connection, top->xid);
  context.windows.erase(top->xid);
  window.top->displayId = 0;
  updateMenuGrab(context);
}

void mapTopWindow(Context& context, Window& window, bool visible) {
  TopWindow* top = context.find(window);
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

void placeTopWindow(Context& context, Window& window) {
  TopWindow* top = context.find(window);
  if (top == nullptr) return;
  Rect r = window.rect;
  if (!isPopup(top->role)) setFixedGeometry(context.connection, top->xid, r);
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
