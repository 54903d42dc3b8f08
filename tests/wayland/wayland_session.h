// A private Wayland desktop for one test case: its own headless compositor
// (sway, which refuses to run as root, runs as nobody with a runtime
// directory of its own; or weston, whose headless backend has no
// decorations and no seat), the programs under test with their standard
// output read line by line, the test input client (test_input_client.cpp)
// for the pointer and the keyboard, and the desktop's own tools (swaymsg,
// grim, wl-copy, wl-paste, dlgctl) run against it. Every process runs in
// its own process group and is killed when the session ends.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "session_process.h"

namespace wltest {

// OwnTest is test_compositor.cpp, which shows nothing and tells what the
// client committed, for what no installed compositor offers.
enum class Compositor { Sway, Weston, OwnTest };

// Whether that compositor is installed (or, for our own, built).
bool haveCompositor(Compositor compositor);

using test_support::binDirectory;
using test_support::haveTool;

using test_support::ToolResult;

class Process : public test_support::SessionProcess {
 public:
  // Writes one line to its standard input (for the input client).
  bool writeLine(const std::string& line);
  // What it wrote on standard error, when it was started with that kept.
  std::string errors() const;

 private:
  friend class Session;
  int input_ = -1;
  std::string errorFile_;
};

// A top-level window as swaymsg reports it.
struct TreeWindow {
  std::string name;
  std::string appId;
  int x = 0, y = 0, width = 0, height = 0;  // the surface on the output
  bool focused = false;
  std::string border;  // "normal" when sway draws the frame, "csd" when the program does
};

class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  // Starts the compositor at an output scale (sway takes 1.5; weston and
  // our own whole scales only), with more options on its command line;
  // false with `problem` set.
  bool start(Compositor compositor, std::string& problem, double scale = 1,
             const std::vector<std::string>& options = {});
  // The compositor, whose standard output a test may read (our own's).
  Process& compositorProcess() { return *server_; }
  // A private X server beside it, for a program on X11 in the same desktop.
  bool startXServer(std::string& problem);

  const std::string& desktopPath() const { return desktop_; }
  // What a client of this desktop needs in its environment.
  std::map<std::string, std::string> environment() const { return clientEnvironment(); }

  // A program of the build's bin/ on this compositor (DLG_DISPLAY=wayland),
  // or with `environment` overriding (DLG_DISPLAY=x11 with the X server).
  Process& startProgram(const std::string& name, const std::vector<std::string>& args = {},
                        const std::map<std::string, std::string>& environment = {});
  ToolResult run(const std::vector<std::string>& argv, int timeoutMs = 5000, const std::string& input = "",
                 const std::map<std::string, std::string>& environment = {});
  // dlgctl of the build on this desktop (or as `environment` says).
  ToolResult dlgctl(const std::vector<std::string>& args, int timeoutMs = 10000,
                    const std::map<std::string, std::string>& environment = {});
  // A tool that keeps running (wl-copy serving the clipboard).
  Process& startTool(const std::vector<std::string>& argv);
  void end(Process& process);

  // The input client, its keyboard with the US layout or the one named
  // (layout "us", variant "intl": with dead keys); each command waits for the
  // compositor's "ok".
  bool startInput(std::string& problem, const std::string& layout = "us", const std::string& variant = "");
  bool input(const std::string& command);

  // sway's windows now, and waiting for one with this name.
  std::vector<TreeWindow> windows();
  // With a frame by sway (border "normal"), the way the display asks for it,
  // or with the program's own (border "csd").
  bool waitForWindow(const std::string& name, TreeWindow& found, int timeoutMs = 10000,
                     const std::string& border = "normal");
  // A screenshot of the output (grim on sway, weston-screenshooter on weston).
  bool screenshot(const std::string& path);

  // Ends the compositor at once, as a crash would.
  void killCompositor();

 private:
  Process& spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                 bool keepErrors, bool asCompositor);
  void stopAll();
  std::map<std::string, std::string> clientEnvironment() const;

  Compositor compositor_ = Compositor::Sway;
  std::string runtime_;  // the compositor's XDG_RUNTIME_DIR
  std::string desktop_;  // the programs' desktop, and scratch files
  std::string socket_;
  std::string swaySocket_;
  std::string xDisplay_;
  Process* server_ = nullptr;
  Process* xServer_ = nullptr;
  Process* input_ = nullptr;
  std::vector<Process*> processes_;
};

}  // namespace wltest
