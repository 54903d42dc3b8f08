// dlgctl itself, run as a command against the test peer and the calculator:
// what a script sees (standard output, one error line, the exit status).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "harness.h"
#include "peer_commands.h"

namespace {

using namespace desktop_test;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, n);
  close(fd);
  return text;
}

// Runs bin/dlgctl with `args` on this case's desktop (inherited environment).
Outcome dlgctl(const std::vector<std::string>& args) {
  std::string path = harness::binaryDirectory() + "/dlgctl";
  std::vector<std::string> words{path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  Outcome outcome;
  // Small outputs: reading one pipe after the other cannot block the child.
  outcome.out = readAll(out[0]);
  outcome.err = readAll(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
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
      {{"frobnicate"}, 2, "cannot make sense"},
      {{"get", caption_, "abc"}, 2, "cannot make sense"},
  };
  for (const Case& c : cases) {
    Outcome outcome = dlgctl(c.args);
    EXPECT_EQ(outcome.status, c.status) << c.args[0];
    EXPECT_EQ(outcome.err.rfind("dlgctl: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
    if (c.status == 1) {
      EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    }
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

TEST_F(DlgctlTest, ShotSavesTheWindowAsPng) {
  const std::string file = desktopPath() + "/peer.png";
  ASSERT_EQ(dlgctl({"shot", caption_, file}).status, 0);
  FILE* png = std::fopen(file.c_str(), "rb");
  ASSERT_NE(png, nullptr);
  unsigned char signature[8] = {};
  EXPECT_EQ(std::fread(signature, 1, sizeof signature, png), sizeof signature);
  std::fclose(png);
  EXPECT_EQ(std::memcmp(signature, "\x89PNG\r\n\x1a\n", sizeof signature), 0);
}

// The real programs, once they are built.
class DlgctlCalculatorTest : public harness::EndToEndTest {
 protected:
  static constexpr const char* kCalculator = "Tarvok 2.1";
  static constexpr const char* kViewer = "Pellix by Kestrum";
};

TEST_F(DlgctlCalculatorTest, SetAFieldReadItBackAndExit) {
  if (!harness::binaryExists("tarvok")) GTEST_SKIP() << "tarvok is not built yet";
  const char* kCaption = kCalculator;
  constexpr const char* kEaxField = "1000";
  pid_t calculator = start("tarvok");
  ASSERT_EQ(dlgctl({"wait", kCaption}).status, 0);
  ASSERT_EQ(dlgctl({"set", kCaption, kEaxField, "1F"}).status, 0);
  EXPECT_EQ(dlgctl({"get", kCaption, kEaxField}).out, "1F\n");
  EXPECT_EQ(dlgctl({"command", kCaption, "40003"}).status, 0);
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
  ASSERT_EQ(dlgctl({"set", kCalculator, "1000", "FFFFFFFF"}).status, 0);
  ASSERT_EQ(dlgctl({"set", kCalculator, "1002", "1"}).status, 0);
  ASSERT_EQ(dlgctl({"check", kCalculator, "1001", "1"}).status, 0);
  ASSERT_EQ(dlgctl({"check", kCalculator, "1003", "1"}).status, 0);
  ASSERT_EQ(dlgctl({"click", kCalculator, "1030"}).status, 0);
  EXPECT_EQ(dlgctl({"get", kCalculator, "1000"}).out, "0\n");
  EXPECT_EQ(dlgctl({"get", kCalculator, "1002"}).out, "1\n");
  const std::pair<const char*, const char*> indicators[] = {{"1042", "X\n"}, {"1043", "X\n"}, {"1044", "X\n"},
                                                            {"1045", "\n"},  {"1046", "\n"},  {"1047", "X\n"}};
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
  ASSERT_EQ(dlgctl({"command", kViewer, "40005"}).status, 0);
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
  constexpr const char* kSendRequest = "1086";
  constexpr const char* kSendToPellix = "1085";
  EXPECT_EQ(dlgctl({"click", kCalculator, kSendRequest}).status, 0);
  EXPECT_EQ(dlgctl({"box", "--of", kCalculator}).out, "Ok\nPellix caricato\n");
  EXPECT_EQ(dlgctl({"ok", "--of", kCalculator}).status, 0);
  EXPECT_EQ(dlgctl({"box", "--of", kCalculator}).out, "Connect\nAccepted\n");
  EXPECT_EQ(dlgctl({"ok", "--of", kCalculator}).status, 0);
  EXPECT_EQ(dlgctl({"set", kCalculator, "1000", "1F"}).status, 0);
  EXPECT_EQ(dlgctl({"check", kCalculator, "1001", "1"}).status, 0);
  EXPECT_EQ(dlgctl({"click", kCalculator, kSendToPellix}).status, 0);
  EXPECT_EQ(dlgctl({"get", kViewer, "1032"}).out, "1F\n");
}

TEST_F(DlgctlCalculatorTest, HoverOnASlotButtonShowsItsTooltip) {
  if (!harness::binaryExists("tarvok")) GTEST_SKIP() << "tarvok is not built yet";
  start("tarvok");
  ASSERT_EQ(dlgctl({"wait", kCalculator}).status, 0);
  constexpr const char* kStoreM1 = "1019";
  constexpr const char* kRestoreR1 = "1033";
  EXPECT_EQ(dlgctl({"set", kCalculator, "1000", "ABC"}).status, 0);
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
