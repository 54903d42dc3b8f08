// Starting and ending what a benchmark measures: the programs it launches
// and the private Xvfb they show their windows on. Every child dies with the
// benchmark (a run stopped early leaves nothing behind), and a launched
// program gets a process group of its own, so ending it ends what it
// started too.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The path of a file beside the running benchmark: the build's bin/, where
// the programs are.
std::string besideMe(const char* name);

// One variable of a launched program's environment: set to `value`, or
// unset when it has none.
struct Setting {
  std::string name;
  std::optional<std::string> value;
};

// Where a launched program's standard streams go: /dev/null, or the
// benchmark's own (so a failing helper can still say why).
enum class Streams { Discarded, Inherited };

// Starts `path` with `arguments` and `environment` added to the benchmark's
// own, in a process group of its own; the pid, or -1.
pid_t launchProgram(const std::string& path, const std::vector<std::string>& arguments = {},
                    const std::vector<Setting>& environment = {}, Streams streams = Streams::Discarded);

// Ends a launched program and everything in its process group, and reaps it.
void endProgram(pid_t pid);

// Waits until the process has used no CPU for `quiet`, for `limit` at the
// most: a program that has started is then idle, and its memory settled.
void waitUntilIdle(pid_t pid, std::chrono::milliseconds quiet = std::chrono::milliseconds(150),
                   std::chrono::milliseconds limit = std::chrono::milliseconds(3000));

// A private Xvfb of 1280x1024 at 24 bits, listening on no TCP port.
struct XServer {
  pid_t pid = -1;
  std::string display;  // ":N", as the server itself chose it
};

// Starts the server and waits for it to name its display; false when it
// did not within `timeout` (Xvfb missing, or the machine too busy).
bool startXvfb(XServer& server, std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
void stopXvfb(XServer& server);

// A fresh directory under /tmp whose name starts with `prefix`, or "".
std::string makeRunDirectory(const std::string& prefix);
// A directory for a desktop: the layer takes only one that is its user's
// alone (mode 0700).
void makeDesktopDirectory(const std::string& path);

}  // namespace bench
