// The Wayland display: where to start reading in this folder. It connects,
// binds the globals (globals.cpp), registers the connection with the
// layer's event loop, and implements the Display seam by handing each call
// to the small part that does it (context.h lists them). It is a module of
// its own, opened by display/wayland_loader.cpp; host.h says why.
//
// Reading: the connection's descriptor is watched; when it is readable the
// events are read and dispatched. A call of the seam never dispatches (that
// would run the layer's handlers inside its own call); when such a call
// left events in the queue (a paste reads the socket while it waits), the
// loop is woken through an eventfd to dispatch them. Writing: every call
// ends by flushing; a full socket is flushed again when it can take more.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/wayland/context.h"

namespace layer::wayland {
namespace {

constexpr Size kUnknownScreen{1280, 1024};
// How long a compositor may take to answer the first round trips. One that
// accepted the connection and stays silent is taken for one that does not
// answer: the program says so, or goes on to X11, rather than wait forever.
constexpr auto kStartAnswer = std::chrono::seconds(5);

void onSynced(void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }
const wl_callback_listener kSyncListener{onSynced};

class WaylandDisplay final : public layer::Display {
 public:
  WaylandDisplay(const Host& host, wl_display* connection) {
    Context& c = context_;
    c.host = &host;
    c.display = this;
    c.connection = connection;
  }

  // False when the compositor does not answer in time, or ends the
  // connection (`problem` then says how).
  bool start(std::string& problem) {
    Context& c = context_;
    c.answerBy = std::chrono::steady_clock::now() + kStartAnswer;
    if (!bindGlobals(c)) {
      if (wl_display_get_error(c.connection) != 0) problem = lossOf(c);
      forgetConnection();
      return false;
    }
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    connectionWatch_ =
        c.host->watchFd(wl_display_get_fd(c.connection), POLLIN, [this](short revents) { onConnection(revents); });
    if (wakeFd_ >= 0) c.host->watchFd(wakeFd_, POLLIN, [this](short) { onWake(); });
    settle();
    return true;
  }

  const char* name() const override { return "wayland"; }
  int dpi() const override { return context_.dpi; }
  Size screenSize() const override {
    for (const Output& output : context_.outputs) {
      if (output.mode.cx > 0) return output.mode;
    }
    return kUnknownScreen;
  }

  SurfaceId createSurface(const SurfaceSpec& spec) override {
    Entry entry;
    entry.id = context_.nextId++;
    entry.role = spec.role;
    entry.rect = spec.rect;
    entry.title = spec.title;
    entry.belongsTo = spec.belongsTo;
    entry.frame = spec.frame;
    SurfaceId id = entry.id;
    context_.entries.emplace(id, std::move(entry));
    return id;
  }

  void destroySurface(SurfaceId surface) override {
    if (Entry* entry = context_.find(surface)) {
      hideEntry(context_, *entry);
      dropBuffers(entry->buffers);
      forgetSurfaceInput(context_, surface);
      context_.entries.erase(surface);
    }
    settle();
  }

  void showSurface(SurfaceId surface, bool visible) override {
    if (Entry* entry = context_.find(surface)) {
      if (visible) showEntry(context_, *entry);
      if (!visible) hideEntry(context_, *entry);
    }
    settle();
  }

  void setTitle(SurfaceId surface, const std::string& title) override {
    if (Entry* entry = context_.find(surface)) {
      entry->title = title;
      retitleEntry(context_, *entry);
    }
    settle();
  }

  // Toplevels are placed by the compositor; the layer's rectangle is kept as
  // the window's place on the layer's screen. A popup's new place is used
  // the next time it is shown (Wayland moves a popup only by making it anew).
  void placeSurface(SurfaceId surface, Rect rect) override {
    if (Entry* entry = context_.find(surface)) entry->rect = rect;
  }

  // No Wayland protocol here carries an icon: the shell takes it from the
  // desktop entry that the app_id names.
  void setIcon(SurfaceId, const std::vector<IconImage>&) override {}

  void present(SurfaceId surface, const Surface& pixels, std::span<const Rect> damage) override {
    if (Entry* entry = context_.find(surface)) {
      entry->source = &pixels;
      for (const Rect& area : damage) addToDamage(entry->pendingDamage, area.intersected(pixels.bounds()));
      presentEntry(context_, *entry);
    }
    settle();
  }

  void focus(SurfaceId surface) override {
    if (Entry* entry = context_.find(surface)) focusEntry(context_, *entry);
    settle();
  }

  void setClipboardText(const std::string& text) override {
    ownClipboard(context_, text);
    settle();
  }
  bool clipboardText(std::string& text) override {
    const bool found = readClipboard(context_, text);
    settle();
    return found;
  }

  // Known only while the pointer is over one of the program's surfaces.
  bool pointerPosition(Point& position) const override {
    const Pointer& pointer = context_.pointer;
    auto it = context_.entries.find(pointer.focus);
    if (it == context_.entries.end() || pointer.onFrame) return false;
    position = Point{it->second.rect.left + pointer.position.x, it->second.rect.top + pointer.position.y};
    return true;
  }

 private:
  // What a start that failed made on the connection, undone, so that
  // nothing of it stays behind when the program goes on to X11 or ends.
  void forgetConnection() {
    Context& c = context_;
    releaseKeyboard(c);
    releasePointer(c);
    Keyboard& k = c.keyboard;
    if (k.repeatWatch >= 0) c.host->unwatchFd(k.repeatWatch);
    if (k.repeatTimer >= 0) close(k.repeatTimer);
    if (k.xkb) xkb_context_unref(k.xkb);
    k.repeatWatch = k.repeatTimer = -1;
    k.xkb = nullptr;
    auto drop = [](auto*& proxy) {
      if (proxy) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(proxy));
      proxy = nullptr;
    };
    for (Output& output : c.outputs) {
      drop(output.xdgOutput);
      drop(output.output);
    }
    c.outputs.clear();
    drop(c.clipboard.device);
    drop(c.seat);
    drop(c.compositor);
    drop(c.subcompositor);
    drop(c.shm);
    drop(c.wmBase);
    drop(c.dataDeviceManager);
    drop(c.decorationManager);
    drop(c.activation);
    drop(c.viewporter);
    drop(c.fractionalManager);
    drop(c.xdgOutputManager);
    drop(c.registry);
  }

  void onConnection(short revents) {
    Context& c = context_;
    if (revents & POLLOUT) {
      c.host->setWatchEvents(connectionWatch_, POLLIN);
    }
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
      while (wl_display_prepare_read(c.connection) != 0) {
        if (wl_display_dispatch_pending(c.connection) < 0) connectionLost(c);
      }
      if (wl_display_read_events(c.connection) < 0) connectionLost(c);
      if (wl_display_dispatch_pending(c.connection) < 0) connectionLost(c);
      settleKeyboardFocus(c);
    }
    flush();
  }

  void onWake() {
    uint64_t count = 0;
    while (read(wakeFd_, &count, sizeof count) > 0) {}
    if (wl_display_dispatch_pending(context_.connection) < 0) connectionLost(context_);
    settleKeyboardFocus(context_);
    flush();
  }

  void flush() {
    if (wl_display_flush(context_.connection) >= 0) return;
    if (errno != EAGAIN) connectionLost(context_);
    // The socket is full: the rest goes when it can take more.
    context_.host->setWatchEvents(connectionWatch_, POLLIN | POLLOUT);
  }

  // After a call of the seam: flush, and have the loop dispatch what a wait
  // inside the call put in the queue.
  void settle() {
    flush();
    if (wl_display_prepare_read(context_.connection) != 0) {
      uint64_t one = 1;
      if (wakeFd_ >= 0) [[maybe_unused]]
        ssize_t written = write(wakeFd_, &one, sizeof one);
      return;
    }
    wl_display_cancel_read(context_.connection);
  }

  Context context_;
  int wakeFd_ = -1;
  int connectionWatch_ = -1;
};

}  // namespace

Entry* Context::find(SurfaceId id) {
  auto it = entries.find(id);
  return it == entries.end() ? nullptr : &it->second;
}

Entry* Context::entryOf(wl_surface* surface) {
  if (surface == nullptr) return nullptr;
  for (auto& [id, entry] : entries) {
    if (entry.surface == surface || (entry.ownFrame && entry.ownFrame->surface == surface)) return &entry;
  }
  return nullptr;
}

int Context::toLayer(double logical) const { return scaling.toLayer(logical); }
int Context::toLogical(int layerPixels) const { return scaling.toLogical(layerPixels); }

bool roundtripInTime(Context& c) {
  bool done = false;
  wl_callback* callback = wl_display_sync(c.connection);
  wl_callback_add_listener(callback, &kSyncListener, &done);
  const int fd = wl_display_get_fd(c.connection);
  auto left = [&] {
    const auto rest = std::chrono::ceil<std::chrono::milliseconds>(c.answerBy - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, rest.count()));
  };
  bool answered = false;
  for (;;) {
    if (wl_display_dispatch_pending(c.connection) < 0) break;
    if (done) {
      answered = true;
      break;
    }
    if (wl_display_flush(c.connection) < 0) {
      pollfd writable{fd, POLLOUT, 0};
      if (errno != EAGAIN || poll(&writable, 1, left()) == 0) break;
      continue;
    }
    if (wl_display_prepare_read(c.connection) != 0) continue;
    pollfd readable{fd, POLLIN, 0};
    const int ready = poll(&readable, 1, left());
    if (ready <= 0) {
      wl_display_cancel_read(c.connection);
      if (ready < 0 && errno == EINTR) continue;
      break;
    }
    if (wl_display_read_events(c.connection) < 0) break;
  }
  wl_callback_destroy(callback);
  return answered;
}

namespace {

// What libwayland last logged. It would print its lines on standard error
// beside the program's own one; a protocol error's line ("xdg_surface@7:
// error 3: TEXT") is kept instead, for the compositor's own words.
char lastLog[512];
void keepLog(const char* format, va_list args) { std::vsnprintf(lastLog, sizeof lastLog, format, args); }

}  // namespace

std::string lossOf(Context& context) {
  const int error = wl_display_get_error(context.connection);
  const wl_interface* interface = nullptr;
  uint32_t object = 0;
  uint32_t code = 0;
  if (error == EPROTO) code = wl_display_get_protocol_error(context.connection, &interface, &object);
  std::string where = interface != nullptr ? interface->name : "";
  // An error on wl_display itself (an unknown object or request) is not
  // kept as a protocol error by libwayland, only logged.
  char loggedInterface[64] = {};
  unsigned loggedObject = 0, loggedCode = 0;
  int textAt = 0;
  std::string said;
  if (error != 0 &&
      std::sscanf(lastLog, "%63[^@]@%u: error %u: %n", loggedInterface, &loggedObject, &loggedCode, &textAt) == 3 &&
      textAt > 0) {
    if (where.empty()) {
      where = loggedInterface;
      code = loggedCode;
    }
    said = lastLog + textAt;
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    // The compositor's text, on the program's one line.
    for (char& ch : said) ch = static_cast<unsigned char>(ch) < ' ' ? ' ' : ch;
  }
  if (where.empty()) return "lost the connection to the Wayland compositor";
  std::string text = "the Wayland compositor ended the connection (protocol error " + std::to_string(code) + " on " +
                     where + (said.empty() ? "" : ": " + said) + ")";
  return text;
}

void connectionLost(Context& context) {
  context.host->notice(lossOf(context).c_str());
  std::_Exit(1);
}

void flushConnection(Context& context) {
  while (wl_display_flush(context.connection) < 0) {
    if (errno != EAGAIN) connectionLost(context);
    pollfd writable{wl_display_get_fd(context.connection), POLLOUT, 0};
    if (poll(&writable, 1, -1) < 0 && errno != EINTR) connectionLost(context);
  }
}

}  // namespace layer::wayland

extern "C" __attribute__((visibility("default"))) layer::Display* dlgCreateWaylandDisplay(
    const layer::wayland::Host& host, std::string& problem) {
  wl_log_set_handler_client(layer::wayland::keepLog);
  wl_display* connection = wl_display_connect(nullptr);
  if (connection == nullptr) return nullptr;
  auto* display = new layer::wayland::WaylandDisplay(host, connection);
  if (!display->start(problem)) {
    delete display;
    wl_display_disconnect(connection);
    return nullptr;
  }
  return display;
}
