// The calculator as a process among processes: starting without its
// operations library, closing through the automation client, and the Tools
// menu that starts other programs, found beside the calculator or on PATH
// but never in the current directory.
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "link_fixture.h"

namespace link_test {
namespace {

namespace fs = std::filesystem;

constexpr int kLaunchPollMs = 10;
// How long a started script may take to leave its mark, and how long a
// wrongly started one is given to show itself (a script starts in a few
// milliseconds; the positive case below shows the mark does appear).
constexpr int kLaunchWaitMs = 5000;
constexpr int kNoLaunchWaitMs = 1000;

class ProcessTest : public LinkTest {
 protected:
  void TearDown() override {
    LinkTest::TearDown();
    std::error_code ignored;
    for (const fs::path& directory : scratch_) fs::remove_all(directory, ignored);
  }

  fs::path makeScratchDirectory() {
    char pattern[] = "/tmp/dlglink-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return {};
    scratch_.emplace_back(pattern);
    return scratch_.back();
  }

  std::set<HWND> windowHandles() {
    std::set<HWND> handles;
    for (const auto& window : client.windows()) handles.insert(window.handle);
    return handles;
  }

 private:
  std::vector<fs::path> scratch_;
};

// A program that only leaves a mark that it ran.
void writeMarkingScript(const fs::path& script, const fs::path& mark) {
  std::ofstream(script) << "#!/bin/sh\necho ran >> '" << mark.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
}

bool appearsWithin(const fs::path& file, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += kLaunchPollMs) {
    if (fs::exists(file)) return true;
    poll(nullptr, 0, kLaunchPollMs);
  }
  return fs::exists(file);
}

TEST_F(ProcessTest, StartingWithoutTheOperationsLibraryShowsNoBox) {
  struct Case {
    bool withLibrary;
    const char* eaxAfterAdd;
  } cases[] = {{true, "100"}, {false, "FF"}};
  const fs::path emptyDrive = makeScratchDirectory();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.withLibrary ? "with the library" : "with an empty c: drive");
    std::vector<std::string> env;
    if (!c.withLibrary) env.push_back("DLG_DRIVE_C=" + emptyDrive.string());
    pid_t pid = startCalculator(env);
    command(kCalculator, 0);  // through the queue once: a start-up box would show by now
    EXPECT_FALSE(showsBox(kCalculator));

    setText(kCalculator, kEaxField, "FF");
    setText(kCalculator, kEbxField, "1");
    setCheck(kCalculator, kEaxBox, BST_CHECKED);
    setCheck(kCalculator, kEbxBox, BST_CHECKED);
    click(kCalculator, kAddButton);
    // Without the library the operation is refused with a box of its own.
    EXPECT_EQ(showsBox(kCalculator), !c.withLibrary);
    if (!c.withLibrary) {
      EXPECT_TRUE(client.pressOk(std::string(kCalculator))) << client.lastError();
    }
    EXPECT_EQ(text(kCalculator, kEaxField), c.eaxAfterAdd);

    chooseMenuCommand(kCalculator, kCalculatorExit);
    int status = -1;
    ASSERT_TRUE(waitForExit(pid, kExitWaitMs, status));
  }
}

// What "dlgctl close" and "dlgctl command ... 40003" run must report the
// calculator's end as a success: the program handled what it was sent and
// ended with status 0.
TEST_F(ProcessTest, ClientReportsTheCalculatorsEndAsDone) {
  enum class Ending { Close, ExitCommand };
  for (Ending ending : {Ending::Close, Ending::ExitCommand}) {
    SCOPED_TRACE(ending == Ending::Close ? "close" : "Exit");
    pid_t pid = startCalculator();
    const bool done =
        ending == Ending::Close ? client.close(kCalculator) : client.command(kCalculator, kCalculatorExit);
    EXPECT_TRUE(done) << client.lastError();
    int status = -1;
    ASSERT_TRUE(waitForExit(pid, kExitWaitMs, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

TEST_F(ProcessTest, ToolsPellixTwiceStartsTwoViewersAndLeavesTheLinkAlone) {
  startViewer();
  startCalculator();
  linkPrograms();
  command(kCalculator, kPellixCommand);
  command(kCalculator, kPellixCommand);
  EXPECT_TRUE(waitForWindowCount(kViewer, 3)) << countWindows(kViewer) << " viewers";
  EXPECT_FALSE(showsBox(kCalculator));
  EXPECT_TRUE(calculatorIsLinked());
}

TEST_F(ProcessTest, ToolsQuorvexWithoutSuchAProgramChangesNothing) {
  startCalculator();
  const std::set<HWND> before = windowHandles();
  command(kCalculator, kQuorvexCommand);
  EXPECT_FALSE(showsBox(kCalculator));
  EXPECT_EQ(windowHandles(), before);
  EXPECT_FALSE(calculatorIsLinked());
}

// A copy of the calculator alone in its directory, with no viewer on PATH:
// programs named like the viewer in the current directory are not started;
// the same program beside the calculator is.
TEST_F(ProcessTest, LauncherNeverLooksInTheCurrentDirectory) {
  const fs::path own = makeScratchDirectory();
  const fs::path current = makeScratchDirectory();
  const fs::path mark = makeScratchDirectory() / "ran";
  fs::copy_file(fs::path(harness::binaryDirectory()) / "tarvok", own / "tarvok");
  for (const char* name : {"pellix", "Pellix.exe"}) writeMarkingScript(current / name, mark);

  const fs::path previous = fs::current_path();
  fs::current_path(current);
  start(fs::relative(own / "tarvok", harness::binaryDirectory()).string(), {},
        {"PATH=/usr/bin:/bin", "DLG_DRIVE_C=" + harness::binaryDirectory() + "/drive_c"});
  fs::current_path(previous);
  ASSERT_TRUE(waitForWindowCount(kCalculator, 1));

  command(kCalculator, kPellixCommand);
  EXPECT_FALSE(appearsWithin(mark, kNoLaunchWaitMs)) << "a program in the current directory was started";
  EXPECT_FALSE(showsBox(kCalculator));

  writeMarkingScript(own / "pellix", mark);
  command(kCalculator, kPellixCommand);
  EXPECT_TRUE(appearsWithin(mark, kLaunchWaitMs)) << "the program beside the calculator was not started";
}

}  // namespace
}  // namespace link_test
