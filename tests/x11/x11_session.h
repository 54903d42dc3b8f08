// A private X session for one test case: its own Xvfb (on a display number
// it picks itself through -displayfd, so cases run in parallel), optionally
// openbox as the window manager and an Xft.dpi setting, the programs under
// test with their standard output read line by line, and the desktop's own
// command-line tools run against that server. Every process runs in its own
// process group and is killed when the session ends, whatever happened.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "session_process.h"

namespace x11test {

enum class WindowManager { None, Openbox };

using test_support::haveTool;

using test_support::ToolResult;

class Process : public test_support::SessionProcess {
 private:
  friend class Session;
};

class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  // Starts the server (with any extra arguments, such as "-extension NAME"
  // to leave one out) and the window manager; false with `problem` set when
  // it cannot.
  bool start(WindowManager manager, std::string& problem, const std::vector<std::string>& serverArguments = {});
  // Merges X resources into the server (xrdb), e.g. "Xft.dpi: 192".
  bool setResources(const std::string& resources);

  const std::string& displayName() const { return display_; }
  const std::string& desktopPath() const { return desktop_; }

  // Starts a program of the build's bin/ (or any path) on this display, with
  // a private desktop directory and the X11 display chosen.
  Process& startProgram(const std::string& path, const std::vector<std::string>& args = {});
  // Runs a tool to its end (up to timeoutMs), feeding it `input`.
  ToolResult run(const std::vector<std::string>& argv, int timeoutMs = 5000, const std::string& input = "");
  // Starts a tool that keeps running (an xclip serving the clipboard).
  Process& startTool(const std::vector<std::string>& argv);
  // Ends a started program or tool now.
  void end(Process& process);

  // The X id of the first mapped window with this name, or "" after timeoutMs.
  std::string waitForWindow(const std::string& name, int timeoutMs = 5000);

 private:
  Process& spawn(const std::vector<std::string>& argv, bool programEnvironment);
  bool waitForFile(const std::string& path, int timeoutMs);
  void stopAll();

  std::string display_;
  std::string desktop_;
  std::vector<Process*> processes_;
  pid_t server_ = -1;
};

// Where the test binary lives: the build's bin/, beside the probe.
using test_support::binDirectory;

}  // namespace x11test
