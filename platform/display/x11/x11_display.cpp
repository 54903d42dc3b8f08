// The X11 display: where to start reading in this folder. It opens the
// connection, interns the atoms, makes the helper window and the input
// method, registers the connection with the layer's event loop, and
// implements the Display seam by handing each call to the small part that
// does it (context.h lists them). A surface's id on the seam is its X window.
//
// Xlib keeps its own queue of events it has already read. Anything that
// waits for a reply may fill that queue while the connection's descriptor
// stays quiet, and poll() would then sleep on events that have arrived. So
// every entry point ends by flushing and, when events are queued, waking
// the loop through an eventfd that the loop watches too.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/event_loop.h"
#include "base/program_name.h"
#include "base/settings.h"
#include "display/x11/context.h"
#include "display/x11/properties.h"

namespace layer {
namespace x11 {
namespace {

// DLG_DPI wins (as on the headless display); then the desktop's Xft.dpi.
int chooseDpi(::Display* connection) {
  if (const std::optional<int> forced = dpiSetting()) return *forced;
  const char* resources = XResourceManagerString(connection);
  if (resources == nullptr) return kReferenceDpi;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  char* type = nullptr;
  XrmValue value{};
  int dpi = kReferenceDpi;
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    dpi = parseDpi(value.addr).value_or(kReferenceDpi);
  }
  XrmDestroyDatabase(database);
  return dpi;
}

// Races are part of X: a window may be gone by the time a request about it
// arrives, or not yet viewable for a focus request. Such errors are dropped
// instead of ending the program as Xlib's default handler would.
int ignoreError(::Display*, XErrorEvent*) { return 0; }

int reportLostConnection(::Display*) {
  printNotice("lost the connection to the X display");
  std::_Exit(1);
}

// The built-in input method maps keysyms to text even with no input method
// server; an XMODIFIERS naming a server that is not running falls back to it.
XIM openInputMethod(::Display* connection) {
  XSetLocaleModifiers("");
  XIM im = XOpenIM(connection, nullptr, nullptr, nullptr);
  if (im == nullptr) {
    XSetLocaleModifiers("@im=none");
    im = XOpenIM(connection, nullptr, nullptr, nullptr);
  }
  if (im == nullptr) return nullptr;
  XIMStyles* styles = nullptr;
  bool usable = false;
  if (XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) == nullptr && styles) {
    for (int i = 0; i < styles->count_styles; ++i) {
      usable = usable || styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing);
    }
    XFree(styles);
  }
  if (!usable) {
    XCloseIM(im);
    return nullptr;
  }
  return im;
}

class X11Display final : public Display {
 public:
  explicit X11Display(::Display* connection) {
    Context& c = context_;
    c.display = this;
    c.connection = connection;
    c.screen = DefaultScreen(connection);
    c.root = RootWindow(connection, c.screen);
    c.visual = DefaultVisual(connection, c.screen);
    c.depth = DefaultDepth(connection, c.screen);
    c.gc = XCreateGC(connection, c.root, 0, nullptr);
    internAtoms(connection, c.atoms);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    c.helper =
        XCreateWindow(connection, c.root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
    c.clipboard = std::make_unique<Clipboard>(connection, c.atoms, c.helper, c.atoms.clipboard);
    c.primary = std::make_unique<Clipboard>(connection, c.atoms, c.helper, XA_PRIMARY);
    // The window manager's stacking list lives on the root (stacking.cpp).
    XSelectInput(connection, c.root, PropertyChangeMask);
    c.dpi = chooseDpi(connection);
    // Holding a key sends presses only, as Windows' autorepeat does.
    XkbSetDetectableAutoRepeat(connection, kXTrue, nullptr);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    watchFd(ConnectionNumber(connection), POLLIN, [this](short) { drainEvents(); });
    if (wakeFd_ >= 0) watchFd(wakeFd_, POLLIN, [this](short) { onWake(); });
    settle();
  }

  const char* name() const override { return "x11"; }
  int dpi() const override { return context_.dpi; }
  Size screenSize() const override {
    return Size{DisplayWidth(context_.connection, context_.screen),
                DisplayHeight(context_.connection, context_.screen)};
  }

  SurfaceId createSurface(const SurfaceSpec& spec) override {
    const ::Window xid = createTopWindow(context_, spec);
    settle();
    return xid;
  }
  void destroySurface(SurfaceId surface) override {
    destroyTopWindow(context_, xidOf(surface));
    settle();
  }
  void showSurface(SurfaceId surface, bool visible) override {
    mapTopWindow(context_, xidOf(surface), visible);
    settle();
  }
  void setTitle(SurfaceId surface, const std::string& title) override {
    if (TopWindow* top = context_.find(xidOf(surface)))
      x11::setTitle(context_.connection, top->xid, context_.atoms, title);
    settle();
  }
  void placeSurface(SurfaceId surface, Rect rect) override {
    placeTopWindow(context_, xidOf(surface), rect);
    settle();
  }
  void setPlacement(SurfaceId surface, Placement placement) override {
    setTopWindowPlacement(context_, xidOf(surface), placement);
    settle();
  }
  void setIcon(SurfaceId surface, const std::vector<IconImage>& images) override {
    setTopWindowIcon(context_, xidOf(surface), images);
    settle();
  }
  void present(SurfaceId surface, const Surface& pixels, std::span<const Rect> damage) override {
    // Also a window not yet on the screen takes its pixels: its background
    // then shows them the moment it is mapped.
    if (TopWindow* top = context_.find(xidOf(surface))) presentSurface(context_, *top, pixels, damage);
    settle();
  }
  std::unique_ptr<PixelMemory> pixelMemoryFor(SurfaceId surface, Size size) override {
    if (context_.find(xidOf(surface)) == nullptr) return nullptr;
    std::unique_ptr<PixelMemory> memory = sharedPixelsFor(context_, size);
    settle();  // attaching waited for the server, which may have queued events
    return memory;
  }
  void focus(SurfaceId surface) override {
    if (TopWindow* top = context_.find(xidOf(surface))) focusTopWindow(context_, *top);
    settle();
  }

  void setClipboardText(const std::string& text) override {
    context_.clipboard->own(text, context_.lastInputTime);
    settle();
  }
  bool clipboardText(std::string& text) override {
    bool found = context_.clipboard->read(text, context_.lastInputTime);
    settle();
    return found;
  }
  void setPrimaryText(const std::string& text) override {
    context_.primary->own(text, context_.lastInputTime);
    settle();
  }
  bool primaryText(std::string& text) override {
    bool found = context_.primary->read(text, context_.lastInputTime);
    settle();
    return found;
  }

  bool pointerPosition(Point& position) const override {
    ::Window rootReturn = kNone, child = kNone;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(context_.connection, context_.root, &rootReturn, &child, &x, &y, &windowX, &windowY, &mask)) {
      return false;
    }
    position = Point{x, y};
    return true;
  }

 private:
  // A surface's id on the seam is its X window.
  static ::Window xidOf(SurfaceId surface) { return static_cast<::Window>(surface); }

  void drainEvents() {
    while (XPending(context_.connection) > 0) {
      XEvent event;
      XNextEvent(context_.connection, &event);
      if (event.type == KeyPress && !context_.inputMethodTried) startInputMethod(event.xkey.window);
      // The input method may take key events for itself (composing).
      if (XFilterEvent(&event, kNone)) continue;
      dispatchEvent(context_, event);
    }
    XFlush(context_.connection);
  }

  // Opening the input method reads the locale's compose tables (about a
  // millisecond and a half, and half a megabyte in a UTF-8 locale), which a
  // program that is only looked at never needs: it is opened for the first
  // key, in time to filter that key.
  void startInputMethod(::Window focused) {
    context_.inputMethodTried = true;
    context_.inputMethod = openInputMethod(context_.connection);
    if (context_.inputMethod) giveInputContexts(context_, focused);
  }

  void onWake() {
    uint64_t count = 0;
    while (read(wakeFd_, &count, sizeof count) > 0) {}
    drainEvents();
  }

  void settle() const {
    XFlush(context_.connection);
    if (XQLength(context_.connection) > 0 && wakeFd_ >= 0) {
      uint64_t one = 1;
      [[maybe_unused]] ssize_t written = write(wakeFd_, &one, sizeof one);
    }
  }

  Context context_;
  int wakeFd_ = -1;
};

}  // namespace
}  // namespace x11

Display* createX11Display() {
  ::Display* connection = XOpenDisplay(nullptr);
  if (connection == nullptr) return nullptr;
  XSetErrorHandler(x11::ignoreError);
  XSetIOErrorHandler(x11::reportLostConnection);
  return new x11::X11Display(connection);
}

}  // namespace layer
