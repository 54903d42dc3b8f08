// A compositor that goes wrong never hangs a program: against a fake
// compositor (fake_compositor.cpp) that stays silent, or ends the
// connection with a protocol error at the start or once the window is up,
// the program says so in one line signed with its name and ends with status
// 1, or, started without DLG_DISPLAY beside a working X display, goes on to
// X11 as a Wayland session that does not answer should.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "child_run.h"
#include "session_process.h"

namespace {

using test_support::binDirectory;

// Generous: a silent compositor is waited for a few seconds, and the
// machine may be loaded.
constexpr int kRunTimeoutMs = 60000;
constexpr int kStartTimeoutMs = 15000;
constexpr const char* kSocket = "wayland-fake";

// Starts the program; when CAPTION is set, waits for its window (longer
// than the program waits for a silent compositor) and closes it as a person
// would, or ends the program when the window never comes; then gives the
// program's status.
constexpr const char* kScript =
    "\"$BIN/$PROGRAM\" 2>\"$WORK/err\" &\n"
    "pid=$!\n"
    "if [ -n \"$CAPTION\" ]; then\n"
    "  \"$BIN/dlgctl\" -t 30 wait \"$CAPTION\" >/dev/null && \"$BIN/dlgctl\" close \"$CAPTION\" >/dev/null ||\n"
    "    kill $pid\n"
    "fi\n"
    "wait $pid\n";

struct Case {
  const char* name;
  const char* mode;  // of the fake compositor
  std::vector<std::string> settings;
  bool liveX = false;   // a working X display in DISPLAY
  const char* caption;  // the window to close, or null when the program must end by itself
  int status;
  const char* errLine;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr const char* kByName = "DLG_DISPLAY=wayland";
constexpr const char* kDeadDisplay = "DISPLAY=:64999";
constexpr const char* kNoAnswer = "tarvok: cannot open display: no Wayland compositor answers on \"wayland-fake\"\n";

constexpr const char* kRefusedAtStart =
    "tarvok: cannot open display: the Wayland compositor ended the connection (protocol error 1 on wl_display: the "
    "test compositor refuses this connection)\n";

const Case kCases[] = {
    {"SilentCompositorAskedForByName", "silent", {kByName}, false, nullptr, 1, kNoAnswer},
    {"SilentCompositorAndNoX11", "silent", {}, false, nullptr, 1, kNoAnswer},
    {"SilentCompositorBesideADeadDisplay",
     "silent",
     {kDeadDisplay},
     false,
     nullptr,
     1,
     "tarvok: cannot open display \":64999\"\n"},
    {"SilentCompositorPassesOnToX11", "silent", {}, true, "Tarvok 2.1", 0, ""},
    {"ProtocolErrorAtTheStart", "error-at-start", {kByName}, false, nullptr, 1, kRefusedAtStart},
    {"ProtocolErrorAtTheStartWithoutDlgDisplay", "error-at-start", {}, false, nullptr, 1, kRefusedAtStart},
    {"ProtocolErrorOnceTheWindowIsUp",
     "error-when-shown",
     {kByName},
     false,
     nullptr,
     1,
     "tarvok: the Wayland compositor ended the connection (protocol error 3 on xdg_surface: the test compositor "
     "ends this connection)\n"},
};

// A child of the test in a process group of its own, ended with the test.
struct Child {
  pid_t pid = -1;
  ~Child() {
    if (pid > 0) test_support::endGroup(pid);
  }
};

// Starts `argv` with its standard output on a pipe; the read end, or -1.
int startChild(const std::vector<std::string>& argv, Child& child) {
  int ends[2];
  test_support::makePipe(ends);
  child.pid = fork();
  if (child.pid == 0) {
    setpgid(0, 0);
    dup2(ends[1], STDOUT_FILENO);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDERR_FILENO);
    execv(argv[0].c_str(), test_support::argvOf(argv).data());
    _exit(127);
  }
  setpgid(child.pid, child.pid);
  close(ends[1]);
  return ends[0];
}

// The first line the child writes, within the start's deadline.
std::string firstLine(int fd) {
  std::string text;
  const auto deadline = test_support::SessionClock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  while (text.find('\n') == std::string::npos &&
         test_support::readSome(fd, text, deadline) == test_support::ReadResult::Data) {}
  close(fd);
  return text.substr(0, text.find('\n'));
}

class WaylandFaultTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const std::string fake = binDirectory() + "/wayland_fake_compositor";
    if (access((binDirectory() + "/dlg-wayland.so").c_str(), R_OK) != 0) GTEST_SKIP() << "no Wayland display built";
    char pattern[] = "/tmp/dlg-wlfault-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    work_ = pattern;
    ASSERT_EQ(mkdir((work_ + "/desktop").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((work_ + "/runtime").c_str(), 0700), 0);
    const int output = startChild({fake, work_ + "/runtime", kSocket, GetParam().mode}, compositor_);
    ASSERT_EQ(firstLine(output), "listening");
    if (GetParam().liveX) {
      if (!test_support::haveTool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
      // Xvfb writes the number it took on the descriptor it is given.
      const std::string number = firstLine(
          startChild({"/bin/sh", "-c", "exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1024x768x24"}, xServer_));
      ASSERT_FALSE(number.empty()) << "Xvfb did not start";
      display_ = "DISPLAY=:" + number;
    }
  }
  void TearDown() override {
    if (!work_.empty()) std::filesystem::remove_all(work_);
  }

  std::string work_;
  std::string display_;
  Child compositor_;
  Child xServer_;
};

TEST_P(WaylandFaultTest, TheProgramSaysSoAndNeverHangs) {
  const Case& c = GetParam();
  test_support::ChildInput input;
  input.environment = test_support::Environment::Bare;
  input.env = {"PATH=/usr/bin:/bin",
               "BIN=" + binDirectory(),
               "WORK=" + work_,
               "PROGRAM=tarvok",
               "CAPTION=" + std::string(c.caption ? c.caption : ""),
               "DLG_DESKTOP=" + work_ + "/desktop",
               "XDG_RUNTIME_DIR=" + work_ + "/runtime",
               "WAYLAND_DISPLAY=" + std::string(kSocket),
               "DLG_ACCESSIBILITY=0"};
  input.env.insert(input.env.end(), c.settings.begin(), c.settings.end());
  if (!display_.empty()) input.env.push_back(display_);
  input.watchdogMs = kRunTimeoutMs;
  const test_support::ChildRun run = test_support::runChild("/bin/sh", {"-c", kScript, "wayland_fault"}, input);
  ASSERT_FALSE(run.hung) << c.name << ": the program did not end";
  std::ifstream file(work_ + "/err");
  const std::string err(std::istreambuf_iterator<char>(file), {});
  EXPECT_EQ(run.status, c.status) << err << run.err;
  EXPECT_EQ(err, c.errLine);
}

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandFaultTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
