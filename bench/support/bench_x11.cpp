/*
 * Subscribes to map events on the root window, which must happen before the measured program is
 * launched, then reads them until a managed window appears or the deadline passes.
 */
#include "bench_x11.h"

#include <poll.h>

namespace bench {

Display* openBenchDisplay(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr) return nullptr;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  return display;
}

Window waitForMap(Display* display, std::chrono::steady_clock::time_point deadline) {
  using std::chrono::milliseconds;
  for (;;) {
    // Events Xlib has already queued do not make the socket readable, so the queue is emptied
    // before poll.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) return event.xmap.window;
    }
    auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return 0;
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    poll(&ready, 1, static_cast<int>(left));
  }
}

}  // namespace bench
