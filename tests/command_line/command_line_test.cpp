// The programs' --help and --version print to standard output and end at
// once with status 0, before the display or the desktop is touched: no
// DISPLAY, a desktop directory that cannot be made, and still the answer.
// Anything else on the command line is refused with status 2 and a message
// that names it, and no window ever opens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "child_run.h"

namespace {

constexpr int kAnswerTimeoutMs = 10000;

struct Outcome {
  bool ended = false;
  int status = -1;
  std::string out;
  std::string err;
};

std::string binDirectory() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

// Runs bin/<program> with `args` in a bare environment, reading both
// streams; a program that does not end in time is killed and reported.
Outcome runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& desktop) {
  test_support::ChildInput input;
  // No display anywhere, and a desktop that the program could not make.
  input.environment = test_support::Environment::Bare;
  input.env = {"DLG_DESKTOP=" + desktop, "PATH=/usr/bin:/bin"};
  input.watchdogMs = kAnswerTimeoutMs;
  const test_support::ChildRun run = test_support::runChild(binDirectory() + "/" + program, args, input);
  return Outcome{!run.hung && run.status >= 0, run.status, run.out, run.err};
}

struct Case {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  int status;
  const char* outStarts;    // "" when standard output must stay empty
  const char* errContains;  // "" when standard error must stay empty
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public ::testing::TestWithParam<Case> {
 protected:
  // A desktop path under a plain file, which no program could make.
  void SetUp() override {
    char pattern[] = "/tmp/dlgcmdline-XXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    blocker_ = pattern;
  }
  void TearDown() override { std::filesystem::remove(blocker_); }

  std::string blocker_;
};

TEST_P(CommandLineTest, AnswersWithoutStartingTheProgram) {
  const Case& c = GetParam();
  Outcome outcome = runProgram(c.program, c.args, blocker_ + "/desktop");
  ASSERT_TRUE(outcome.ended) << c.program << " did not end by itself; stderr: " << outcome.err;
  EXPECT_EQ(outcome.status, c.status) << outcome.err;
  if (*c.outStarts) {
    EXPECT_EQ(outcome.out.rfind(c.outStarts, 0), 0u) << outcome.out;
  } else {
    EXPECT_EQ(outcome.out, "");
  }
  if (*c.errContains) {
    EXPECT_NE(outcome.err.find(c.errContains), std::string::npos) << outcome.err;
  } else {
    EXPECT_EQ(outcome.err, "");
  }
}

const Case kCases[] = {
    {"TarvokHelp",
     "tarvok",
     {"--help"},
     0,
     "Usage: tarvok [-h | --help | --version] [--]\n\nTarvok, the register calculator",
     ""},
    {"PellixHelp",
     "pellix",
     {"--help"},
     0,
     "Usage: pellix [-h | --help | --version] [--]\n\nPellix, the bit viewer",
     ""},
    {"TarvokVersion", "tarvok", {"--version"}, 0, "tarvok (dlgtools) " DLG_VERSION "\n", ""},
    {"PellixVersion", "pellix", {"--version"}, 0, "pellix (dlgtools) " DLG_VERSION "\n", ""},
    {"HelpWinsOverVersion", "tarvok", {"--version", "--help"}, 0, "Usage: tarvok", ""},
    {"UnknownOption", "tarvok", {"--verbose"}, 2, "", "tarvok: unknown option \"--verbose\""},
    {"ShortHelp", "pellix", {"-h"}, 0, "Usage: pellix", ""},
    {"ShortOptionIsUnknown", "pellix", {"-v"}, 2, "", "pellix: unknown option \"-v\""},
    {"StrayArgument", "pellix", {"value.txt"}, 2, "", "pellix: unexpected argument \"value.txt\""},
    {"ExtraArgumentAfterHelp", "tarvok", {"--help", "extra"}, 2, "", "Try 'tarvok --help'."},
};

INSTANTIATE_TEST_SUITE_P(Programs, CommandLineTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The help names every setting the layer reads, so a user finds them all,
// and leaves no desktop behind where one could have been made.
TEST(CommandLineHelpTest, NamesEverySettingAndMakesNoDesktop) {
  char pattern[] = "/tmp/dlgcmdline-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string desktop = std::string(pattern) + "/desktop";
  Outcome outcome = runProgram("tarvok", {"--help"}, desktop);
  const bool madeDesktop = std::filesystem::exists(desktop);
  std::filesystem::remove_all(pattern);
  ASSERT_TRUE(outcome.ended);
  EXPECT_FALSE(madeDesktop);
  for (const char* setting : {"DLG_DISPLAY", "DLG_DESKTOP", "DLG_DRIVE_C", "DLG_DPI", "DLG_ACCESSIBILITY"}) {
    EXPECT_NE(outcome.out.find(setting), std::string::npos) << setting;
  }
}

}  // namespace
