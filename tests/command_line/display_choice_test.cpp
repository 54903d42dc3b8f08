// Which display a program gets, as a person starting it from a terminal sees
// it: without a display that opens the program says so, in a line signed
// with its own name, and ends with status 1; headless is there only when
// DLG_DISPLAY asks for it by name, and then the program runs until its
// window is closed. "--" ends the options, so what follows it is no option.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "child_run.h"

namespace {

// Generous: the headless rows start a program and wait for its window.
constexpr int kRunTimeoutMs = 60000;

std::string binDirectory() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

// Starts the program in the background; when CAPTION is set, waits for its
// window and closes it as a person would; then gives the program's status.
constexpr const char* kScript =
    "\"$BIN/$PROGRAM\" \"$@\" 2>\"$WORK/err\" &\n"
    "pid=$!\n"
    "if [ -n \"$CAPTION\" ]; then\n"
    "  \"$BIN/dlgctl\" wait \"$CAPTION\" >/dev/null && \"$BIN/dlgctl\" close \"$CAPTION\" >/dev/null\n"
    "fi\n"
    "wait $pid\n";

struct Case {
  const char* name;
  const char* program;
  std::vector<std::string> settings;  // beside PATH and a private desktop; nothing else is inherited
  std::vector<std::string> args;
  const char* caption;  // the window to close; null when the program must end by itself
  int status;
  const char* errLine;  // the one line expected on standard error; "" for none
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A display number no server on this machine is using; X servers of tests
// count up from 0 and the highest in use is far below.
constexpr const char* kDeadDisplay = "DISPLAY=:64999";
// A Wayland socket nobody listens on, in a runtime directory that exists.
constexpr const char* kDeadWayland = "WAYLAND_DISPLAY=dlg-nobody-here";
constexpr const char* kNoRuntime = "XDG_RUNTIME_DIR=/tmp";

const Case kCases[] = {
    {"UnsetTarvok",
     "tarvok",
     {},
     {},
     nullptr,
     1,
     "tarvok: cannot open display: DISPLAY is not set (DLG_DISPLAY=headless runs without one)\n"},
    {"UnsetPellix",
     "pellix",
     {},
     {},
     nullptr,
     1,
     "pellix: cannot open display: DISPLAY is not set (DLG_DISPLAY=headless runs without one)\n"},
    {"DeadDisplay", "tarvok", {kDeadDisplay}, {}, nullptr, 1, "tarvok: cannot open display \":64999\"\n"},
    {"DeadDisplayAskedForByName",
     "pellix",
     {kDeadDisplay, "DLG_DISPLAY=x11"},
     {},
     nullptr,
     1,
     "pellix: cannot open display \":64999\"\n"},
    {"X11WithoutDisplay",
     "tarvok",
     {"DLG_DISPLAY=x11"},
     {},
     nullptr,
     1,
     "tarvok: cannot open display: DISPLAY is not set\n"},
    {"Bogus",
     "tarvok",
     {"DLG_DISPLAY=bogus"},
     {},
     nullptr,
     1,
     "tarvok: cannot open display: DLG_DISPLAY \"bogus\" is none of wayland, x11, headless\n"},
    {"BogusBesideADeadDisplay",
     "pellix",
     {"DLG_DISPLAY=bogus", kDeadDisplay},
     {},
     nullptr,
     1,
     "pellix: cannot open display: DLG_DISPLAY \"bogus\" is none of wayland, x11, headless\n"},
    // A Wayland session whose compositor does not answer passes on to X11
    // when there is one, and else says which socket it tried.
    {"DeadWayland",
     "tarvok",
     {kNoRuntime, kDeadWayland},
     {},
     nullptr,
     1,
     "tarvok: cannot open display: no Wayland compositor answers on \"dlg-nobody-here\"\n"},
    {"DeadWaylandBesideADeadDisplay",
     "pellix",
     {kNoRuntime, kDeadWayland, kDeadDisplay},
     {},
     nullptr,
     1,
     "pellix: cannot open display \":64999\"\n"},
    {"DeadWaylandAskedForByName",
     "tarvok",
     {kNoRuntime, kDeadWayland, kDeadDisplay, "DLG_DISPLAY=wayland"},
     {},
     nullptr,
     1,
     "tarvok: cannot open display: no Wayland compositor answers on \"dlg-nobody-here\"\n"},
    {"HeadlessTarvok", "tarvok", {"DLG_DISPLAY=headless"}, {}, "Tarvok 2.1", 0, ""},
    {"HeadlessPellixBesideADeadDisplay",
     "pellix",
     {"DLG_DISPLAY=headless", kDeadDisplay},
     {},
     "Pellix by Kestrum",
     0,
     ""},
    {"DoubleDashEndsTheOptions", "tarvok", {"DLG_DISPLAY=headless"}, {"--", "--help"}, "Tarvok 2.1", 0, ""},
};

class DisplayChoiceTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dlgdisplay-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    work_ = pattern;
    ASSERT_EQ(mkdir((work_ + "/desktop").c_str(), 0700), 0);
  }
  void TearDown() override { std::filesystem::remove_all(work_); }

  std::string work_;
};

TEST_P(DisplayChoiceTest, ExitStatusAndMessage) {
  const Case& c = GetParam();
  test_support::ChildInput input;
  input.environment = test_support::Environment::Bare;
  input.env = {"PATH=/usr/bin:/bin",
               "BIN=" + binDirectory(),
               "WORK=" + work_,
               "PROGRAM=" + std::string(c.program),
               "CAPTION=" + std::string(c.caption ? c.caption : ""),
               "DLG_DESKTOP=" + work_ + "/desktop"};
  input.env.insert(input.env.end(), c.settings.begin(), c.settings.end());
  input.watchdogMs = kRunTimeoutMs;
  std::vector<std::string> args{"-c", kScript, "display_choice"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const test_support::ChildRun run = test_support::runChild("/bin/sh", args, input);
  ASSERT_FALSE(run.hung) << c.name << ": the program did not end";
  std::string err;
  if (FILE* file = std::fopen((work_ + "/err").c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) err.append(buffer, n);
    std::fclose(file);
  }
  EXPECT_EQ(run.status, c.status) << err << run.err;
  EXPECT_EQ(err, c.errLine);
}

INSTANTIATE_TEST_SUITE_P(Settings, DisplayChoiceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
