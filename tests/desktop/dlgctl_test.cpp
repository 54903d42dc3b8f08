// dlgctl itself, run as a command against the test peer and the calculator:
// what a script sees (standard output, one error line, the exit status).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "child_run.h"
#include "harness.h"
#include "program_ids.h"
#include "peer_commands.h"
#include "temp_desktop.h"

namespace {

using namespace desktop_test;

using Outcome = test_support::ChildRun;
// What a run of dlgctl gets besides its arguments.
using Input = test_support::ChildInput;

Input withStdin(const std::string& text) {
  Input input;
  input.stdinText = text;
  return input;
}

Input withEnv(const std::string& setting) {
  Input input;
  input.env.push_back(setting);
  return input;
}

Input inDirectory(const std::string& directory) {
  Input input;
  input.directory = directory;
  return input;
}

// Runs bin/dlgctl with `args` on this case's desktop (inherited environment).
Outcome dlgctl(const std::vector<std::string>& args, const Input& input = {}) {
  return test_support::runChild(harness::binaryDirectory() + "/dlgctl", args, input);
}

// A desktop directory that cannot be used: what a command line that needs
// no desktop must get by with.
const Input kNoDesktop = withEnv("DLG_DESKTOP=not/an/absolute/path");

TEST(DlgctlCommandLineTest, HelpAndVersionNeedNoDesktop) {
  // The desktop is unusable indeed: a command that needs it fails.
  EXPECT_EQ(dlgctl({"windows"}, kNoDesktop).status, 1);
  struct Case {
    std::vector<std::string> args;
    const char* starts;
  } cases[] = {
      {{"--help"}, "usage: dlgctl "},
      {{"-h"}, "usage: dlgctl "},
      {{"get", "Tarvok 2.1", "abc", "--help"}, "usage: dlgctl "},
      {{"--version"}, "dlgctl "},
  };
  for (const Case& c : cases) {
    Outcome outcome = dlgctl(c.args, kNoDesktop);
    EXPECT_EQ(outcome.status, 0) << c.args[0];
    EXPECT_EQ(outcome.err, "") << c.args[0];
    EXPECT_EQ(outcome.out.rfind(c.starts, 0), 0u) << outcome.out;
  }
  // The usage names every command and the batch.
  const std::string usage = dlgctl({"--help"}, kNoDesktop).out;
  for (const char* command :
       {"windows", "controls CAPTION", "wait CAPTION", "get CAPTION ID", "set CAPTION ID TEXT",
        "check CAPTION ID [0|1]", "click CAPTION ID", "command CAPTION ID", "box [--of CAPTION]", "ok [--of CAPTION]",
        "close CAPTION", "shot CAPTION FILE", "hover CAPTION ID", "tip", "\n  -  ", "-k", "-t SECONDS"}) {
    EXPECT_NE(usage.find(command), std::string::npos) << command;
  }
}

// Each mistake is told as what it is, with the word at fault, before any
// desktop is looked for; the status is 2.
TEST(DlgctlCommandLineTest, ArgumentMistakesNameTheWordAndWhy) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"get", "Tarvok 2.1", "abc"}, "get: ID \"abc\" is not a control id"},
      {{"get", "Tarvok 2.1", "70000"}, "get: ID \"70000\" is not a control id"},
      {{"click", "Tarvok 2.1", "0x1G"}, "click: ID \"0x1G\" is not a control id"},
      {{"hover", "Tarvok 2.1", ""}, "hover: ID \"\" is not a control id"},
      {{"get", "Tarvok 2.1"}, "get: ID is missing; usage: get CAPTION ID"},
      {{"get"}, "get: CAPTION is missing"},
      {{"set", "Tarvok 2.1", "1000"}, "set: TEXT is missing; usage: set CAPTION ID TEXT"},
      {{"get", "Tarvok 2.1", "1000", "x"}, "get: \"x\" is one argument too many"},
      {{"windows", "Tarvok 2.1"}, "windows: \"Tarvok 2.1\" is one argument too many"},
      {{"check", "Tarvok 2.1", "1001", "2"}, "check: \"2\" is not a check state (0 or 1)"},
      {{"shot", "Tarvok 2.1", ""}, "shot: FILE is empty"},
      {{"get", "--of", "Tarvok 2.1", "Tarvok 2.1", "1000"}, "--of goes only with box and ok, not with get"},
      {{"box", "--of"}, "--of needs the caption"},
      {{"wait", "Tarvok 2.1", "-t"}, "-t needs a number of seconds"},
      {{"wait", "Tarvok 2.1", "-t", "soon"}, "-t: \"soon\" is not a time limit"},
      {{"wait", "Tarvok 2.1", "-t", "-1"}, "-t: \"-1\" is not a time limit"},
      {{"wait", "Tarvok 2.1", "-t", "1e3"}, "-t: \"1e3\" is not a time limit"},
      {{"wait", "Tarvok 2.1", "-t", "0"}, "-t: \"0\" is not a time limit"},
      {{"wait", "Tarvok 2.1", "-t", "."}, "-t: \".\" is not a time limit"},
      {{"wait", "Tarvok 2.1", "-t", "9999999"}, "-t: \"9999999\" is not a time limit"},
      {{"frobnicate"}, "unknown command \"frobnicate\""},
      {{}, "no command given"},
      {{"--frob"}, "unknown option \"--frob\""},
      {{"get", "Tarvok 2.1", "1000", "-x"}, "unknown option \"-x\""},
      {{"-k", "get", "Tarvok 2.1", "1000"}, "-k goes only with the batch -"},
      {{"-", "extra"}, "not \"extra\""},
      {{"--of", "Tarvok 2.1", "-"}, "--of goes on the batch line of box or ok"},
  };
  for (const Case& c : cases) {
    const std::string what = c.args.empty() ? "(nothing)" : c.args[0];
    Outcome outcome = dlgctl(c.args, kNoDesktop);
    EXPECT_EQ(outcome.status, 2) << what;
    EXPECT_EQ(outcome.err.rfind("dlgctl: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    EXPECT_EQ(outcome.out, "") << what;
  }
}

TEST(DlgctlCommandLineTest, WindowsSaysSoWhenThereAreNone) {
  TempDesktop empty;
  Outcome listed = dlgctl({"windows"}, withEnv("DLG_DESKTOP=" + empty.path()));
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, "");
  EXPECT_EQ(listed.err, "dlgctl: no windows on the desktop\n");
}

// windows only looks: with no desktop at the path it says so and makes none.
TEST(DlgctlCommandLineTest, WindowsOfAMissingDesktopCreatesNone) {
  TempDesktop parent;
  const std::string missing = parent.path() + "/missing";
  Outcome listed = dlgctl({"windows"}, withEnv("DLG_DESKTOP=" + missing));
  EXPECT_EQ(listed.status, 1);
  EXPECT_EQ(listed.out, "");
  EXPECT_EQ(listed.err, "dlgctl: there is no desktop at " + missing + "\n");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

class DlgctlTest : public harness::EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    peer_ = start("desktop_peer", {}, {"DESK_PEER_CAPTION=Peer \xE8"});  // Windows-1252, as programs hold it
    ASSERT_EQ(dlgctl({"wait", caption_}).status, 0);
  }
  const std::string caption_ = "Peer \xC3\xA8";
  pid_t peer_ = 0;
};

TEST_F(DlgctlTest, WindowsListsThePeerInUtf8) {
  Outcome listed = dlgctl({"windows"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.out.find("DeskPeer\t" + caption_ + "\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("\t" + std::to_string(peer_) + "\t#32770\t" + caption_ + " dialog"), std::string::npos)
      << listed.out;
}

TEST_F(DlgctlTest, SetThenGetAControlsText) {
  const std::string id = std::to_string(kPeerEditId);
  EXPECT_EQ(dlgctl({"get", caption_, id}).out, "start\n");
  EXPECT_EQ(dlgctl({"set", caption_, id, "Caff\xC3\xA8"}).status, 0);
  EXPECT_EQ(dlgctl({"get", caption_, id}).out, "Caff\xC3\xA8\n");
}

TEST_F(DlgctlTest, CheckPrintsAndSetsTheState) {
  const std::string id = std::to_string(kPeerCheckId);
  EXPECT_EQ(dlgctl({"check", caption_, id}).out, "0\n");
  EXPECT_EQ(dlgctl({"check", caption_, id, "1"}).status, 0);
  EXPECT_EQ(dlgctl({"check", caption_, id}).out, "1\n");
}

TEST_F(DlgctlTest, ClickReturnsWhenABoxShowsAndOkGoesOn) {
  EXPECT_EQ(dlgctl({"click", caption_, std::to_string(kPeerBoxButtonId)}).status, 0);
  Outcome box = dlgctl({"box", "--of", caption_});
  EXPECT_EQ(box.status, 0) << box.err;
  EXPECT_EQ(box.out, "Peer box\nFirst line\nsecond line \xC3\xA8\n");
  EXPECT_EQ(dlgctl({"ok"}).status, 0);
  // ok returns once the click's handler went on after the box.
  EXPECT_EQ(dlgctl({"get", caption_, std::to_string(kPeerEditId)}).out, "after box\n");
}

TEST_F(DlgctlTest, CloseAndCommandEndTheProgram) {
  EXPECT_EQ(dlgctl({"close", caption_}).status, 0);
  int status = 0;
  ASSERT_TRUE(waitForExit(peer_, 5000, status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kPeerClosedStatus);
}

TEST_F(DlgctlTest, FailuresExitNonZeroWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"get", "Nobody", "100"}, 1, "no window with the caption \"Nobody\""},
      {{"get", caption_, "999"}, 1, "no control 999"},
      {{"wait", "Nobody", "-t", "0.1"}, 1, "timed out after 0.1 s"},
      {{"box", "-t", "0.1"}, 1, "waiting for a message box"},
      {{"controls", "Nobody"}, 1, "no window with the caption \"Nobody\""},
      {{"frobnicate"}, 2, "unknown command \"frobnicate\""},
      {{"get", caption_, "abc"}, 2, "ID \"abc\" is not a control id"},
  };
  for (const Case& c : cases) {
    Outcome outcome = dlgctl(c.args);
    EXPECT_EQ(outcome.status, c.status) << c.args[0];
    EXPECT_EQ(outcome.err.rfind("dlgctl: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    EXPECT_EQ(outcome.out, "") << c.args[0];
  }
}

// The window of this process that the peer calls once its queue is full:
// it runs dlgctl then, while the peer takes in posts but dispatches none.
struct FullQueueProbe {
  static constexpr LRESULT kProbeRan = 1;
  static inline std::vector<std::string> args;
  static inline Outcome outcome;

  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == RegisterWindowMessageA("desk_test")) {
      outcome = dlgctl(args);
      return kProbeRan;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
};

// A program that ends because it was closed did what close asked for: that
// its connection went with it is no news, and dlgctl says nothing of it.
// The programs end at once, so that a client which still had something to
// write to them after the close would meet the closed connection.
TEST_F(DlgctlTest, CloseOfAProgramThatEndsSaysNothingMore) {
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    const std::string caption = "Closed " + std::to_string(round);
    const pid_t peer = start("desktop_peer", {}, {"DESK_PEER_CAPTION=" + caption});
    ASSERT_EQ(dlgctl({"wait", caption}).status, 0) << round;
    Outcome closed = dlgctl({"close", caption});
    EXPECT_EQ(closed.status, 0) << round;
    EXPECT_EQ(closed.err, "") << round;
    int status = 0;
    ASSERT_TRUE(waitForExit(peer, 5000, status)) << round;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kPeerClosedStatus) << round;
  }
}

// A post that finds the queue full fails; so does one whose marker, the
// post behind it that tells when it was handled, finds no room: a success
// that nothing confirmed would be a guess.
TEST_F(DlgctlTest, PostsToAFullQueueFailAndSayWhy) {
  const std::string check = std::to_string(kPeerCheckId);
  struct Case {
    std::vector<std::string> args;
    unsigned freePlaces;
    const char* says;
  } cases[] = {
      {{"click", caption_, check}, 0, "could not post the click on 101: the program's message queue is full"},
      {{"click", caption_, check},
       1,
       "posted the click on 101, but cannot tell when it is handled: the program's message queue is full"},
      {{"command", caption_, "999"}, 0, "could not post command 999: the program's message queue is full"},
      {{"command", caption_, "999"},
       1,
       "posted command 999, but cannot tell when it is handled: the program's message queue is full"},
      {{"close", caption_}, 0, "could not post WM_CLOSE: the program's message queue is full"},
      // Last: this WM_CLOSE is queued, and ends the peer once it is handled.
      {{"close", caption_},
       1,
       "posted WM_CLOSE, but cannot tell when it is handled: the program's message queue is full"},
  };
  WNDCLASSA probeClass = {};
  probeClass.lpfnWndProc = FullQueueProbe::proc;
  probeClass.lpszClassName = "FullQueueProbe";
  ASSERT_NE(RegisterClassA(&probeClass), 0);
  HWND probe =
      CreateWindowExA(0, "FullQueueProbe", "probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(probe, nullptr);
  HWND peer = nullptr;
  ASSERT_TRUE(client.waitForWindow(caption_, &peer)) << client.lastError();
  const auto probeValue = static_cast<unsigned>(reinterpret_cast<uintptr_t>(probe));
  for (const Case& c : cases) {
    const std::string what = c.args[0] + " with " + std::to_string(c.freePlaces) + " free";
    FullQueueProbe::args = c.args;
    FullQueueProbe::args.insert(FullQueueProbe::args.begin(), {"-t", "2"});
    FullQueueProbe::outcome = Outcome{};
    // The peer passes on the probe's answer; -1 when it could not fill its queue.
    ASSERT_EQ(SendMessageA(peer, RegisterWindowMessageA("desk_test"), kFillQueue,
                           static_cast<LPARAM>(fillQueueValue(probeValue, c.freePlaces))),
              FullQueueProbe::kProbeRan)
        << what;
    const Outcome& outcome = FullQueueProbe::outcome;
    EXPECT_EQ(outcome.status, 1) << what;
    EXPECT_EQ(outcome.err, std::string("dlgctl: ") + c.says + "\n") << what;
    EXPECT_EQ(outcome.out, "") << what;
  }
  // The last close did get into the queue, though nothing could confirm it.
  int status = 0;
  ASSERT_TRUE(waitForExit(peer_, 5000, status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kPeerClosedStatus) << status;
  DestroyWindow(probe);
}

// Every way of writing an id reaches the same control; leading zeros are
// decimal, and -1 is the 65535 of controls without an id of their own.
TEST_F(DlgctlTest, IdsAreDecimalOrHexadecimal) {
  const std::pair<const char*, const char*> forms[] = {
      {"100", "start\n"}, {"0x64", "start\n"}, {"0X64", "start\n"}, {"0100", "start\n"}};
  for (const auto& [id, text] : forms) {
    Outcome got = dlgctl({"get", caption_, id});
    EXPECT_EQ(got.status, 0) << id << ": " << got.err;
    EXPECT_EQ(got.out, text) << id;
  }
  Outcome unnumbered = dlgctl({"get", caption_, "-1"});
  EXPECT_EQ(unnumbered.status, 1);
  EXPECT_NE(unnumbered.err.find("no control 65535"), std::string::npos) << unnumbered.err;
}

// After --, words that start with a dash are arguments: a text can be "-t".
TEST_F(DlgctlTest, DoubleDashEndsTheOptions) {
  EXPECT_EQ(dlgctl({"set", "--", caption_, "100", "-t"}).status, 0);
  EXPECT_EQ(dlgctl({"get", caption_, "100"}).out, "-t\n");
}

TEST_F(DlgctlTest, ControlsListsEveryControlWithItsState) {
  ASSERT_EQ(dlgctl({"check", caption_, std::to_string(kPeerCheckId), "1"}).status, 0);
  // Line breaks and tabs of a text are shown escaped, so each control stays on its line.
  ASSERT_EQ(dlgctl({"set", caption_, std::to_string(kPeerEditId), "two\nlines\tend \xC3\xA8"}).status, 0);
  Outcome listed = dlgctl({"controls", caption_});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "100\tEdit\t0x50800080\t-\ttwo\\nlines\\tend \xC3\xA8\n"
            "101\tButton\t0x50000003\t1\tTick\n"
            "102\tButton\t0x50000000\t-\tBox\n");
  EXPECT_EQ(listed.err, "");
}

TEST_F(DlgctlTest, ControlsOfAWindowWithoutAnyIsEmpty) {
  Outcome listed = dlgctl({"controls", caption_ + " dialog"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "");
}

// More controls than one answer of the program holds, children of
// children among them: all come, each followed by its own children.
TEST_F(DlgctlTest, ControlsListsALongAndDeepWindowWhole) {
  // About two answers' worth.
  constexpr int kLabels = 1300;
  start("desktop_peer", {}, {"DESK_PEER_CAPTION=Many", "DESK_PEER_LABELS=" + std::to_string(kLabels)});
  ASSERT_EQ(dlgctl({"wait", "Many dialog"}).status, 0);
  Outcome listed = dlgctl({"controls", "Many dialog"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::string expected;
  for (int n = 1; n <= kLabels; ++n) {
    expected += std::to_string(n) + "\tStatic\t0x40000000\t-\tlabel " + std::to_string(n) + "\n";
    expected += std::to_string(10000 + n) + "\tButton\t0x40000007\t-\t\n";
  }
  EXPECT_EQ(listed.out, expected);
}

// The endpoints on the desktop: one for each process that others can call on.
int endpointsOn(const std::string& desktop) {
  int count = 0;
  for (const auto& item : std::filesystem::directory_iterator(desktop)) {
    count += item.path().filename().string().rfind("ep-", 0) == 0 ? 1 : 0;
  }
  return count;
}

// Reads from `fd` up to and with the first line end, or until `timeoutMs`.
std::string readLineWithin(int fd, int timeoutMs) {
  std::string line;
  pollfd ready{fd, POLLIN, 0};
  char c = 0;
  while (line.find('\n') == std::string::npos && poll(&ready, 1, timeoutMs) > 0 && read(fd, &c, 1) == 1) line += c;
  return line;
}

// A program that feeds a batch one line at a time reads each answer as it
// comes; meanwhile dlgctl holds no place on the desktop for others to call.
TEST_F(DlgctlTest, ABatchAnswersAsItGoesAndClaimsNoPlace) {
  const int before = endpointsOn(desktopPath());
  int in[2], out[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  const std::string path = harness::binaryDirectory() + "/dlgctl";
  const pid_t batch = fork();
  if (batch == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    execl(path.c_str(), path.c_str(), "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  const std::string line = "get \"" + caption_ + "\" 100\n";
  ASSERT_EQ(write(in[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  EXPECT_EQ(readLineWithin(out[0], 5000), "start\n");
  EXPECT_EQ(endpointsOn(desktopPath()), before);
  ASSERT_EQ(write(in[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  EXPECT_EQ(readLineWithin(out[0], 5000), "start\n");
  close(in[1]);
  int status = 0;
  ASSERT_EQ(waitpid(batch, &status, 0), batch);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(out[0]);
}

// A batch answers each command on its own line; commands without an answer
// print nothing. Lines are quoted as a shell quotes; comments, blank lines,
// Windows line ends and a last line without one are taken in stride.
TEST_F(DlgctlTest, BatchRunsEveryLineAndQuotesLikeAShell) {
  const std::string input =
      "# the peer's caption has a space in it\n"
      "\n"
      "set \"Peer \xC3\xA8\" 100 \"say \\\"hi\\\"\"\n"
      "get 'Peer \xC3\xA8' 100\r\n"
      "check Peer\\ \xC3\xA8 101 1\n"
      "check \"Peer \xC3\xA8\" 101\n"
      "  get  \"Peer \xC3\xA8\"   0x64  ";  // the last line may lack its line end
  Outcome batch = dlgctl({"-"}, withStdin(input));
  EXPECT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(batch.out, "say \"hi\"\n1\nsay \"hi\"\n");
  EXPECT_EQ(batch.err, "");
}

TEST_F(DlgctlTest, BatchStopsAtTheFirstFailureUnlessToldToGoOn) {
  const std::string input = "set \"" + caption_ + "\" 100 one\n" + "get \"" + caption_ + "\" 100\n" +
                            "get Nobody 100\n" + "get \"" + caption_ + "\" 100 abc\n" + "set \"" + caption_ +
                            "\" 100 two\n" + "get \"" + caption_ + "\" 100\n";
  struct Case {
    std::vector<std::string> args;
    const char* out;
    const char* err;
    const char* editAfter;
  } cases[] = {
      {{"-"}, "one\n", "dlgctl: line 3: no window with the caption \"Nobody\"\n", "one\n"},
      // Going on, the status is still that of the first failure.
      {{"-k", "-"},
       "one\ntwo\n",
       "dlgctl: line 3: no window with the caption \"Nobody\"\n"
       "dlgctl: line 4: get: \"abc\" is one argument too many; usage: get CAPTION ID\n",
       "two\n"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(dlgctl({"set", caption_, "100", "start"}).status, 0);
    Outcome batch = dlgctl(c.args, withStdin(input));
    EXPECT_EQ(batch.status, 1) << c.args[0];
    EXPECT_EQ(batch.out, c.out) << c.args[0];
    EXPECT_EQ(batch.err, c.err) << c.args[0];
    EXPECT_EQ(dlgctl({"get", caption_, "100"}).out, c.editAfter) << c.args[0];
  }
}

TEST_F(DlgctlTest, BatchLinesThatMakeNoSenseAreUsageErrors) {
  const std::string get = "get \"" + caption_ + "\" 100\n";
  struct Case {
    std::string line;
    const char* says;
  } cases[] = {
      {"get \"" + caption_ + " 100\n", "line 2: a double quote is not closed"},
      {"frobnicate\n", "line 2: unknown command \"frobnicate\""},
      {"-\n", "line 2: a batch line cannot start another batch"},
      {"-k " + get, "line 2: -k goes on dlgctl's own command line"},
      {"--help\n", "line 2: --help goes on dlgctl's own command line"},
  };
  for (const Case& c : cases) {
    Outcome stopped = dlgctl({"-"}, withStdin(get + c.line + get));
    EXPECT_EQ(stopped.status, 2) << c.line;
    EXPECT_EQ(stopped.out, "start\n") << c.line;
    EXPECT_NE(stopped.err.find(c.says), std::string::npos) << stopped.err;
    Outcome wentOn = dlgctl({"-k", "-"}, withStdin(get + c.line + get));
    EXPECT_EQ(wentOn.status, 2) << c.line;
    EXPECT_EQ(wentOn.out, "start\nstart\n") << c.line;
  }
}

// The run's -t is the limit of every line that gives none of its own.
TEST_F(DlgctlTest, BatchTimeLimitsComeFromTheRunOrTheLine) {
  struct Case {
    std::vector<std::string> args;
    const char* line;
    const char* says;
  } cases[] = {
      {{"-t", "0.1", "-"}, "wait Nobody\n", "line 1: timed out after 0.1 s"},
      {{"-t", "0.1", "-"}, "wait Nobody -t 0.2\n", "line 1: timed out after 0.2 s"},
      {{"-"}, "wait -t 0.3 Nobody\n", "line 1: timed out after 0.3 s"},
  };
  for (const Case& c : cases) {
    Outcome waited = dlgctl(c.args, withStdin(c.line));
    EXPECT_EQ(waited.status, 1) << c.line;
    EXPECT_NE(waited.err.find(c.says), std::string::npos) << waited.err;
  }
}

TEST_F(DlgctlTest, BusyProgramTimesOutInsteadOfHanging) {
  HWND peer = nullptr;
  ASSERT_TRUE(client.waitForWindow(caption_, &peer));
  constexpr LPARAM kBusyMs = 1500;
  ASSERT_TRUE(PostMessageA(peer, RegisterWindowMessageA("desk_test"), kBusy, kBusyMs));
  Outcome outcome = dlgctl({"get", caption_, std::to_string(kPeerEditId), "-t", "0.2"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("no answer from the program within 0.2 s"), std::string::npos) << outcome.err;
}

// dlgctl run by a shell with `redirection` after it ("> /dev/full", ">&-").
Outcome dlgctlRedirected(const std::vector<std::string>& args, const std::string& redirection,
                         const Input& input = {}) {
  std::vector<std::string> shellArgs = {"-c", "exec \"$0\" \"$@\" " + redirection,
                                        harness::binaryDirectory() + "/dlgctl"};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return test_support::runChild("/bin/sh", shellArgs, input);
}

// An answer that does not reach its reader, or a script that cannot be
// read, is a failure the status says, with a line on standard error: a
// script must never take silence for an answer.
TEST_F(DlgctlTest, StandardStreamsThatFailMakeTheRunFail) {
  const std::string get = "get \"" + caption_ + "\" 100\n";
  struct Case {
    std::vector<std::string> args;
    std::string redirection;
    std::string stdinText;
    int status;
    const char* says;
  } cases[] = {
      {{"get", caption_, "100"}, ">/dev/full", "", 1, "cannot write to standard output: No space left on device"},
      {{"get", caption_, "100"}, ">&-", "", 1, "cannot write to standard output: Bad file descriptor"},
      {{"windows"}, ">/dev/full", "", 1, "cannot write to standard output: No space left on device"},
      {{"windows"}, ">&-", "", 1, "cannot write to standard output: Bad file descriptor"},
      {{"-"}, ">/dev/full", get + get, 1, "cannot write to standard output: No space left on device"},
      {{"-k", "-"}, ">&-", get + get, 1, "cannot write to standard output: Bad file descriptor"},
      {{"--help"}, ">/dev/full", "", 1, "cannot write to standard output: No space left on device"},
      {{"-"}, "</", "", 1, "cannot read line 1 of standard input: Is a directory"},
      {{"-"}, "<&-", "", 1, "cannot read line 1 of standard input: Bad file descriptor"},
      // A command that answers nothing needs no standard output.
      {{"set", caption_, "100", "quiet"}, ">&-", "", 0, ""},
      // Standard error that takes nothing leaves the status to say it.
      {{"get", "Nobody", "100"}, "2>/dev/full", "", 1, ""},
      {{"get", caption_, "100"}, "2>&-", "", 0, ""},
  };
  for (const Case& c : cases) {
    const std::string what = c.args[0] + " " + c.redirection;
    Input input;
    input.stdinText = c.stdinText;
    const Outcome run = dlgctlRedirected(c.args, c.redirection, input);
    EXPECT_FALSE(run.hung) << what;
    EXPECT_EQ(run.status, c.status) << what << ": " << run.err;
    if (c.says[0] != '\0') {
      EXPECT_EQ(run.err, std::string("dlgctl: ") + c.says + "\n") << what;
    } else if (c.redirection[0] != '2') {
      EXPECT_EQ(run.err, "") << what;
    }
  }
  EXPECT_EQ(dlgctl({"get", caption_, "100"}).out, "quiet\n");
}

// A batch line is taken in up to a megabyte; a longer one is left out with
// a line that names it, and an error quotes only the start of a long word.
TEST_F(DlgctlTest, LongLinesAndWordsAreCutShort) {
  constexpr size_t kTwoMiB = 2 * 1024 * 1024;
  constexpr size_t kErrorLineAtMost = 200;
  const std::string get = "get \"" + caption_ + "\" 100\n";
  const std::string longLine = std::string(kTwoMiB, 'x') + "\n";
  const Outcome stopped = dlgctl({"-"}, withStdin(longLine + get));
  EXPECT_EQ(stopped.status, 2);
  EXPECT_EQ(stopped.out, "");
  EXPECT_EQ(stopped.err, "dlgctl: line 1: the line is longer than 1048576 bytes; it is left out\n");
  const Outcome wentOn = dlgctl({"-k", "-"}, withStdin(get + longLine + get));
  EXPECT_EQ(wentOn.status, 2);
  EXPECT_EQ(wentOn.out, "start\nstart\n");
  EXPECT_NE(wentOn.err.find("line 2: the line is longer"), std::string::npos) << wentOn.err;

  // An argument may be at most 128 kB long; a batch line holds more.
  const std::string longArgument(100 * 1000, 'y');
  const std::string longWord(kTwoMiB / 4, 'y');
  struct Case {
    std::vector<std::string> args;
    std::string stdinText;
    int status;
  } cases[] = {
      {{longArgument}, "", 2},
      {{"get", caption_, longArgument}, "", 2},
      {{"get", longArgument, "100"}, "", 1},
      {{"-"}, longWord + "\n", 2},
      {{"-"}, "wait -t 0.1 \"" + longWord + "\"\n", 1},
  };
  for (const Case& c : cases) {
    const Outcome run = dlgctl(c.args, withStdin(c.stdinText));
    EXPECT_EQ(run.status, c.status) << run.err.substr(0, kErrorLineAtMost);
    EXPECT_LE(run.err.size(), kErrorLineAtMost) << run.err.substr(0, kErrorLineAtMost);
    EXPECT_NE(run.err.find("\"..."), std::string::npos) << run.err.substr(0, kErrorLineAtMost);
  }
}

// A relative name is taken from dlgctl's own directory, not the program's.
TEST_F(DlgctlTest, ShotSavesTheWindowAsPng) {
  struct Case {
    std::string given;
    std::string directory;  // where dlgctl runs; empty: where the test runs
  } cases[] = {
      {desktopPath() + "/peer.png", ""},
      {"relative.png", desktopPath()},
  };
  for (const Case& c : cases) {
    const std::string file = c.given[0] == '/' ? c.given : c.directory + "/" + c.given;
    Outcome shot = dlgctl({"shot", caption_, c.given}, inDirectory(c.directory));
    ASSERT_EQ(shot.status, 0) << shot.err;
    FILE* png = std::fopen(file.c_str(), "rb");
    ASSERT_NE(png, nullptr) << file;
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, sizeof signature, png), sizeof signature);
    std::fclose(png);
    EXPECT_EQ(std::memcmp(signature, "\x89PNG\r\n\x1a\n", sizeof signature), 0) << file;
  }
}

// A wait may start before the program, also before its desktop is there.
class DlgctlEarlyTest : public harness::EndToEndTest {};

TEST_F(DlgctlEarlyTest, WaitStartedBeforeTheProgramSeesItCome) {
  for (const std::string& desktop : {desktopPath(), desktopPath() + "/made-by-the-wait"}) {
    const pid_t waiting = fork();
    if (waiting == 0) _exit(dlgctl({"wait", "Late peer", "-t", "10"}, withEnv("DLG_DESKTOP=" + desktop)).status);
    // Long enough for the wait to have looked once at the empty desktop.
    usleep(200 * 1000);
    start("desktop_peer", {}, {"DESK_PEER_CAPTION=Late peer", "DLG_DESKTOP=" + desktop});
    int status = 0;
    ASSERT_EQ(waitpid(waiting, &status, 0), waiting);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << desktop << ": " << status;
  }
}

// The real programs, once they are built.
class DlgctlCalculatorTest : public harness::EndToEndTest {
 protected:
  static constexpr const char* kCalculator = "Tarvok 2.1";
  static constexpr const char* kViewer = "Pellix by Kestrum";

  // A control or command id as a script writes it.
  static std::string idText(int id) { return std::to_string(id); }
};

TEST_F(DlgctlCalculatorTest, SetAFieldReadItBackAndExit) {
  if (!harness::binaryExists("tarvok")) GTEST_SKIP() << "tarvok is not built yet";
  const char* kCaption = kCalculator;
  const std::string kEaxField = idText(IDC_EAX);
  pid_t calculator = start("tarvok");
  ASSERT_EQ(dlgctl({"wait", kCaption}).status, 0);
  ASSERT_EQ(dlgctl({"set", kCaption, kEaxField, "1F"}).status, 0);
  EXPECT_EQ(dlgctl({"get", kCaption, kEaxField}).out, "1F\n");
  EXPECT_EQ(dlgctl({"command", kCaption, idText(program_ids::kCalculatorExit)}).status, 0);
  int status = 0;
  ASSERT_TRUE(waitForExit(calculator, 5000, status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Closing a program destroys the window the script aimed at; that is the
// effect close waits for, so it succeeds and the program ends with 0.
TEST_F(DlgctlCalculatorTest, CloseOfTheRealProgramSucceedsAndItEnds) {
  if (!harness::binaryExists("tarvok")) GTEST_SKIP() << "tarvok is not built yet";
  pid_t calculator = start("tarvok");
  ASSERT_EQ(dlgctl({"wait", kCalculator}).status, 0);
  Outcome closed = dlgctl({"close", kCalculator});
  EXPECT_EQ(closed.status, 0) << closed.err;
  EXPECT_EQ(closed.err, "");
  int status = 0;
  ASSERT_TRUE(waitForExit(calculator, 5000, status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A calculation as a script would run it: type, tick, press Add, then read
// the result and the six flag indicators (C P Z S O A) from outside.
TEST_F(DlgctlCalculatorTest, AddFromOutsideShowsTheResultAndTheFlags) {
  if (!harness::binaryExists("tarvok")) GTEST_SKIP() << "tarvok is not built yet";
  start("tarvok");
  ASSERT_EQ(dlgctl({"wait", kCalculator}).status, 0);
  ASSERT_EQ(dlgctl({"set", kCalculator, idText(IDC_EAX), "FFFFFFFF"}).status, 0);
  ASSERT_EQ(dlgctl({"set", kCalculator, idText(IDC_EBX), "1"}).status, 0);
  ASSERT_EQ(dlgctl({"check", kCalculator, idText(IDC_EAX_BOX), "1"}).status, 0);
  ASSERT_EQ(dlgctl({"check", kCalculator, idText(IDC_EBX_BOX), "1"}).status, 0);
  ASSERT_EQ(dlgctl({"click", kCalculator, idText(IDC_ADD)}).status, 0);
  EXPECT_EQ(dlgctl({"get", kCalculator, idText(IDC_EAX)}).out, "0\n");
  EXPECT_EQ(dlgctl({"get", kCalculator, idText(IDC_EBX)}).out, "1\n");
  const std::pair<std::string, const char*> indicators[] = {{idText(IDC_FLAG_C), "X\n"}, {idText(IDC_FLAG_P), "X\n"},
                                                            {idText(IDC_FLAG_Z), "X\n"}, {idText(IDC_FLAG_S), "\n"},
                                                            {idText(IDC_FLAG_O), "\n"},  {idText(IDC_FLAG_A), "X\n"}};
  for (const auto& [id, shown] : indicators) {
    EXPECT_EQ(dlgctl({"get", kCalculator, id}).out, shown) << "indicator " << id;
  }
}

// The viewer's About message carries the viewer's own caption; --of still
// means the box that the viewer's window owns.
TEST_F(DlgctlCalculatorTest, BoxOfFindsABoxThatSharesItsOwnersCaption) {
  if (!harness::binaryExists("pellix")) GTEST_SKIP() << "pellix is not built yet";
  start("pellix");
  ASSERT_EQ(dlgctl({"wait", kViewer}).status, 0);
  ASSERT_EQ(dlgctl({"command", kViewer, idText(IDM_ABOUT)}).status, 0);
  Outcome box = dlgctl({"box", "--of", kViewer});
  EXPECT_EQ(box.status, 0) << box.err;
  EXPECT_EQ(box.out, std::string(kViewer) + "\nMail me at pellix@example.org\nUn saluto alla Pomrel ;)\n");
  EXPECT_EQ(dlgctl({"ok", "--of", kViewer}).status, 0);
}

// A link session between the two programs, driven from outside: the
// viewer's LinkAccept is handled by the calculator (its "Accepted" box) while
// the calculator's own send to the viewer is still waiting.
TEST_F(DlgctlCalculatorTest, LinkSessionCarriesAValueToTheViewer) {
  if (!harness::binaryExists("tarvok") || !harness::binaryExists("pellix")) GTEST_SKIP() << "programs not built yet";
  start("pellix");
  start("tarvok");
  ASSERT_EQ(dlgctl({"wait", kViewer}).status, 0);
  ASSERT_EQ(dlgctl({"wait", kCalculator}).status, 0);
  const std::string kSendRequest = idText(IDC_SEND_REQUEST);
  const std::string kSendToPellix = idText(IDC_SEND_TO_PELLIX);
  EXPECT_EQ(dlgctl({"click", kCalculator, kSendRequest}).status, 0);
  EXPECT_EQ(dlgctl({"box", "--of", kCalculator}).out, "Ok\nPellix caricato\n");
  EXPECT_EQ(dlgctl({"ok", "--of", kCalculator}).status, 0);
  EXPECT_EQ(dlgctl({"box", "--of", kCalculator}).out, "Connect\nAccepted\n");
  EXPECT_EQ(dlgctl({"ok", "--of", kCalculator}).status, 0);
  EXPECT_EQ(dlgctl({"set", kCalculator, idText(IDC_EAX), "1F"}).status, 0);
  EXPECT_EQ(dlgctl({"check", kCalculator, idText(IDC_EAX_BOX), "1"}).status, 0);
  EXPECT_EQ(dlgctl({"click", kCalculator, kSendToPellix}).status, 0);
  EXPECT_EQ(dlgctl({"get", kViewer, idText(IDC_ARRIVED)}).out, "1F\n");
}

// A script finds the calculator's ids and states without its sources:
// the register fields, their operand boxes, the labels without an id.
TEST_F(DlgctlCalculatorTest, ControlsShowTheCalculatorsIdsAndChecks) {
  if (!harness::binaryExists("tarvok")) GTEST_SKIP() << "tarvok is not built yet";
  start("tarvok");
  ASSERT_EQ(dlgctl({"wait", kCalculator}).status, 0);
  ASSERT_EQ(dlgctl({"set", kCalculator, idText(IDC_EAX), "1F"}).status, 0);
  ASSERT_EQ(dlgctl({"check", kCalculator, idText(IDC_EBX_BOX), "1"}).status, 0);
  Outcome listed = dlgctl({"controls", kCalculator});
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The whole line of the control whose line starts so.
  const std::string text = "\n" + listed.out;
  auto lineOf = [&](const std::string& start) {
    const size_t at = text.find("\n" + start);
    return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
  };
  EXPECT_EQ(lineOf(idText(IDC_EAX) + "\t"), idText(IDC_EAX) + "\tEdit\t0x50010080\t-\t1F");
  EXPECT_NE(lineOf(idText(IDC_EAX_BOX) + "\tButton\t").find("\t0\tCheck1"), std::string::npos) << listed.out;
  EXPECT_NE(lineOf(idText(IDC_EBX_BOX) + "\tButton\t").find("\t1\tCheck1"), std::string::npos) << listed.out;
  EXPECT_NE(lineOf("65535\tStatic\t").find("\t-\tEax"), std::string::npos) << listed.out;
  EXPECT_NE(lineOf(idText(IDC_ADD) + "\tButton\t").find("\t-\tAdd"), std::string::npos) << listed.out;
}

TEST_F(DlgctlCalculatorTest, HoverOnASlotButtonShowsItsTooltip) {
  if (!harness::binaryExists("tarvok")) GTEST_SKIP() << "tarvok is not built yet";
  start("tarvok");
  ASSERT_EQ(dlgctl({"wait", kCalculator}).status, 0);
  const std::string kStoreM1 = idText(IDC_M1);
  const std::string kRestoreR1 = idText(IDC_R1);
  EXPECT_EQ(dlgctl({"set", kCalculator, idText(IDC_EAX), "ABC"}).status, 0);
  EXPECT_EQ(dlgctl({"click", kCalculator, kStoreM1}).status, 0);
  EXPECT_EQ(dlgctl({"hover", kCalculator, kRestoreR1}).status, 0);
  Outcome tip = dlgctl({"tip"});
  EXPECT_EQ(tip.status, 0) << tip.err;
  EXPECT_EQ(tip.out.rfind("Eax=ABC\nEbx=0\n", 0), 0u) << tip.out;
  // The window list keeps the shown tip on its own line.
  Outcome listed = dlgctl({"windows"});
  EXPECT_NE(listed.out.find("\ttooltips_class32\tEax=ABC\\nEbx=0\\n"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("\nEbx=0"), std::string::npos) << listed.out;
}

}  // namespace
