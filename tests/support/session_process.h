// What the X11 and the Wayland sessions of the tests share for the
// processes they start: an argv for exec, pipes for a child's streams,
// reading what a child wrote within a deadline, line by line, waiting for it
// to end, and ending its whole process group. Every child runs in a group
// of its own, so ending the group also ends whatever it started.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace test_support {

using SessionClock = std::chrono::steady_clock;

// The milliseconds until the deadline, 0 once it has passed.
int millisecondsLeft(SessionClock::time_point deadline);

// The words as exec wants them, ending with a null; valid while `argv` lives.
std::vector<char*> argvOf(const std::vector<std::string>& argv);

// A pipe for a child's standard streams; a case cannot go on without one,
// so failing to make it ends the case with the reason.
void makePipe(int ends[2]);

enum class ReadResult { Data, TimedOut, Ended };

// Reads what is there within the time left.
ReadResult readSome(int fd, std::string& into, SessionClock::time_point deadline);

// Waits up to timeoutMs for the child to end; `status` as from waitpid.
bool waitForPid(pid_t pid, int timeoutMs, int& status);

// Kills the child's process group and reaps the child.
void endGroup(pid_t pid);

// What a tool that a session ran to its end left.
struct ToolResult {
  int status = -1;  // the exit status, -1 when it did not end in time
  std::string output;
};

// A process that a session started, with its standard output read line by
// line. Each session's own Process adds what only it needs and makes its
// Session a friend, which fills in the pid and the output's pipe.
class SessionProcess {
 public:
  pid_t pid() const { return pid_; }
  // The next line of standard output, waiting up to timeoutMs.
  bool readLine(std::string& line, int timeoutMs);
  // Reads lines until one equals `wanted`; false on timeout or end.
  bool waitForLine(const std::string& wanted, int timeoutMs);
  // Waits for the process to end; `status` as from waitpid.
  bool waitForExit(int timeoutMs, int& status);

 protected:
  pid_t pid_ = -1;  // -1 once reaped or ended: nothing left to end
  int output_ = -1;

 private:
  std::string pending_;
  bool ended_ = false;
};

// True when the program is on PATH.
bool haveTool(const std::string& name);

// Where the test binary lives: the build's bin/, beside the programs.
std::string binDirectory();

}  // namespace test_support
