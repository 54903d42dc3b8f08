// The desktop directory removed while the calculator and the viewer run and
// are linked: both keep working with each other and with this process, which
// joined and spoke with both before; a process that comes afterwards finds
// nothing and says so.
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>

#include "link_fixture.h"

namespace link_test {
namespace {

using DesktopRemovedTest = LinkTest;

struct Outcome {
  int status = -1;
  std::string output;  // standard output and error together
};

Outcome runDlgctl(const std::string& arguments) {
  Outcome outcome;
  FILE* pipe = popen((harness::binaryDirectory() + "/dlgctl " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) outcome.output += buffer;
  const int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

bool isRunning(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

TEST_F(DesktopRemovedTest, LinkedProgramsKeepWorkingAndANewcomerFindsNothing) {
  const pid_t viewer = startViewer();
  const pid_t calculator = startCalculator();
  linkPrograms();
  // This process has spoken with both programs before, as a client does
  // that drives them; what comes after the removal must not need the
  // directory again.
  EXPECT_EQ(text(kViewer, kArrivedField), "");
  std::error_code error;
  std::filesystem::remove_all(desktopPath(), error);
  ASSERT_FALSE(error) << error.message();

  setText(kCalculator, kEaxField, "1F");
  setCheck(kCalculator, kEaxBox, BST_CHECKED);
  click(kCalculator, kSendToPellix);
  EXPECT_FALSE(showsBox(kCalculator));
  EXPECT_EQ(text(kViewer, kArrivedField), "1F");
  viewerSends("2A");
  EXPECT_FALSE(showsBox(kViewer));
  EXPECT_EQ(text(kCalculator, kRecivedField), "2A");
  EXPECT_TRUE(isRunning(viewer));
  EXPECT_TRUE(isRunning(calculator));

  const Outcome late = runDlgctl("get \"Tarvok 2.1\" 1000");
  EXPECT_EQ(late.status, 1);
  EXPECT_EQ(late.output, "dlgctl: no window with the caption \"Tarvok 2.1\"\n");
}

}  // namespace
}  // namespace link_test
