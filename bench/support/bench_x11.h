// The benchmark's own connection to its private Xvfb, from which it sees
// the windows of the programs it starts being mapped.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>

namespace bench {

// A connection that hears every window mapped on the root, or null.
Display* openBenchDisplay(const std::string& name);

// The first managed (not override-redirect) window mapped from now on, or 0
// when none was by `deadline`.
Window waitForMap(Display* display, std::chrono::steady_clock::time_point deadline);

}  // namespace bench
