// The window table is a file every process of the user can write: another
// process may cut it, scribble on it, keep its locks, fill it, or leave the
// disk under it full. None of that may end, freeze or blind a program: each
// case ends with the program alive and answering, and its windows in reach.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "desktop/desktop_dir.h"
#include "desktop/desktop_table.h"
#include "desktop/paths.h"
#include "desktop/process_slots.h"
#include "desktop/window_directory.h"
#include "hardening_fixture.h"

namespace hardening_test {
namespace {

namespace fs = std::filesystem;
using layer::desktop::DesktopTable;
using layer::desktop::TableHeader;
using layer::desktop::WindowRecord;

constexpr size_t kSlotsOffset = 4096;
constexpr size_t kRecordsOffset = kSlotsOffset + layer::desktop::kSlotCount * sizeof(layer::desktop::SlotRecord);
constexpr int kSlotShift = 20;
constexpr int kBoxWaitMs = 10000;

class TableTamperingTest : public HardeningTest {
 protected:
  fs::path tablePath() const { return fs::path(desktopPath()) / layer::desktop::kDesktopTableName; }

  // A descriptor of the table of this case's own, as another process has it.
  int openTable() {
    const int fd = open(tablePath().c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0) << tablePath();
    return fd;
  }

  template <typename T>
  void writeAt(size_t offset, const T& value) {
    const int fd = openTable();
    ASSERT_EQ(pwrite(fd, &value, sizeof value, static_cast<off_t>(offset)), static_cast<ssize_t>(sizeof value));
    close(fd);
  }

  // Waits until a process of the desktop has put the table's header back.
  void waitForHeaderWrittenAgain() {
    constexpr char kMagic[8] = {'d', 'l', 'g', 'd', 'e', 's', 'k', '\n'};
    char magic[8] = {};
    for (int waited = 0; waited < kBoxWaitMs; waited += 5) {
      const int fd = openTable();
      const bool back = pread(fd, magic, sizeof magic, 0) == sizeof magic && std::memcmp(magic, kMagic, 8) == 0;
      close(fd);
      if (back) return;
      poll(nullptr, 0, 5);
    }
    ADD_FAILURE() << "the header was not written again";
  }

  // Add with nothing ticked answers with a message box: a window made.
  void openBox(HWND dialog) { ASSERT_TRUE(PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_ADD, BN_CLICKED), 0)); }

  // The calculator's box shows up in the directory, and goes when pressed.
  void expectBoxInReachAndClose() {
    client.setTimeout(kBoxWaitMs);
    dlgclient::MessageBoxInfo box;
    EXPECT_TRUE(client.waitForMessageBox(std::string(kCalculator), box)) << client.lastError();
    EXPECT_NE(box.handle, nullptr);
    EXPECT_TRUE(client.pressOk(std::string(kCalculator))) << client.lastError();
  }
};

int slotOf(HWND window) { return static_cast<int>(reinterpret_cast<uintptr_t>(window) >> kSlotShift); }

TEST_F(TableTamperingTest, AnyLastClaimedSlotLeavesNewcomersAJoin) {
  const uint32_t values[] = {0, 4095, 4096, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  const pid_t calculator = startCalculator();
  for (uint32_t value : values) {
    SCOPED_TRACE(value);
    writeAt(offsetof(TableHeader, lastClaimedSlot), value);
    const pid_t viewer = startViewer();
    HWND window = windowOf(kViewer);
    EXPECT_GE(slotOf(window), layer::desktop::kFirstSlot);
    EXPECT_LE(slotOf(window), layer::desktop::kLastSlot);
    expectAliveAndAnswering(viewer, kViewer, IDC_ARRIVED);
    kill(viewer, SIGKILL);
    int status = 0;
    waitForExit(viewer, kDlgctlWatchdogMs, status);
  }
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
}

TEST_F(TableTamperingTest, RecordsKeptBeingWrittenAreSkippedNotWaitedFor) {
  const pid_t calculator = startCalculator();
  const HWND dialog = windowOf(kCalculator);
  // Every record but the calculator's own: odd (being written) and naming
  // a window of the calculator, so that no look can pass over them unread.
  {
    const int fd = openTable();
    TableHeader header{};
    ASSERT_EQ(pread(fd, &header, sizeof header, 0), static_cast<ssize_t>(sizeof header));
    const uint32_t ownRecords = header.highWater;
    for (uint32_t i = ownRecords; i < layer::desktop::kWindowRecordCount; ++i) {
      WindowRecord odd{};
      odd.sequence = 1;
      odd.handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dialog)) + 0x1000 + i;
      odd.pid = calculator;
      odd.classLength = 6;
      ASSERT_EQ(pwrite(fd, &odd, sizeof odd, static_cast<off_t>(kRecordsOffset + i * sizeof odd)),
                static_cast<ssize_t>(sizeof odd));
    }
    header.highWater = layer::desktop::kWindowRecordCount;
    ASSERT_EQ(pwrite(fd, &header.highWater, sizeof header.highWater, offsetof(TableHeader, highWater)),
              static_cast<ssize_t>(sizeof header.highWater));
    close(fd);
  }
  // The calculator's own lookup (for the viewer) reads the whole table, and
  // the box it answers with finds room: odd records are nobody's.
  const DlgctlRun request = dlgctl({"-t", "2", "click", kCalculator, std::to_string(IDC_SEND_REQUEST)});
  EXPECT_FALSE(request.hung);
  EXPECT_EQ(request.status, 0) << request.err;
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
  const DlgctlRun ok = dlgctl({"-t", "2", "ok", "--of", kCalculator});
  EXPECT_EQ(ok.status, 0) << ok.err;
}

TEST_F(TableTamperingTest, WritersLockHeldTenSecondsFreezesNothing) {
  constexpr int kHeldMs = 10000;
  const pid_t calculator = startCalculator();
  const HWND dialog = windowOf(kCalculator);
  const int fd = openTable();
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
  const auto taken = std::chrono::steady_clock::now();
  // The box cannot go into the table while the lock is held; the program
  // goes on all the same.
  openBox(dialog);
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
  EXPECT_TRUE(waitForErrorLine("stays locked", kBoxWaitMs)) << errorsSoFar();
  std::this_thread::sleep_until(taken + std::chrono::milliseconds(kHeldMs));
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
  close(fd);  // the lock goes with the descriptor
  // Now the box is put in the table after all.
  expectBoxInReachAndClose();
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
}

TEST_F(TableTamperingTest, ScribbledHeaderIsWrittenAgainOrLaidOutAnew) {
  const char scribble[64] = "scribbled over by somebody else";
  pid_t calculator = startCalculator();
  // While the calculator lives, its view of the table puts the header back
  // (the change of the file tells it), and newcomers join again.
  writeAt(0, scribble);
  waitForHeaderWrittenAgain();
  const pid_t viewer = startViewer();
  expectAliveAndAnswering(viewer, kViewer, IDC_ARRIVED);
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
  // With nobody left, the next program lays the table out anew.
  kill(viewer, SIGKILL);
  kill(calculator, SIGKILL);
  int status = 0;
  waitForExit(viewer, kDlgctlWatchdogMs, status);
  waitForExit(calculator, kDlgctlWatchdogMs, status);
  layer::desktop::disconnect();  // this process holds a slot too, as a client
  writeAt(0, scribble);
  calculator = startCalculator();
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
}

// A process of the desktop with a slot of its own that fills every free
// record with windows, then waits to be killed.
pid_t startFiller(const std::string& desktop) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    layer::desktop::DesktopDirectory directory;
    DesktopTable table;
    std::string error;
    int slot = 0;
    if (directory.open(desktop, error) &&
        table.map(directory.desktopTableFd(), layer::desktop::TableAccess::ReadWrite, "table", error)) {
      slot = layer::desktop::claimSlot(table, directory, error);
    }
    for (uint32_t n = 1; slot != 0; ++n) {
      layer::desktop::StoredEntry stored;
      stored.entry.handle = reinterpret_cast<HWND>(static_cast<uintptr_t>((slot << kSlotShift) | n));
      stored.entry.pid = getpid();
      stored.entry.className = "Filler";
      stored.entry.caption = "filler";
      if (!layer::desktop::writeWindowEntry(table, stored)) break;
    }
    char done = 1;
    (void)!write(ready[1], &done, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char done = 0;
  (void)!read(ready[0], &done, 1);
  close(ready[0]);
  return pid;
}

TEST_F(TableTamperingTest, WindowMadeWhileTheTableWasFullIsPublishedOnceRoomFreesUp) {
  const pid_t calculator = startCalculator();
  const HWND dialog = windowOf(kCalculator);
  const pid_t filler = startFiller(desktopPath());
  ASSERT_GT(filler, 0);
  openBox(dialog);
  EXPECT_TRUE(waitForErrorLine("the window table is full", kBoxWaitMs)) << errorsSoFar();
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
  kill(filler, SIGKILL);
  waitpid(filler, nullptr, 0);
  expectBoxInReachAndClose();
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
}

TEST_F(TableTamperingTest, TableCutAndRestoredInALoopUnderWindowChurn) {
  constexpr int kRounds = 200;
  const pid_t calculator = startCalculator();
  const HWND dialog = windowOf(kCalculator);
  const int fd = openTable();
  struct stat whole {};
  ASSERT_EQ(fstat(fd, &whole), 0);
  for (int round = 0; round < kRounds; ++round) {
    // Boxes come and go (the calculator writes records and looks for
    // them) while the file is cut under them.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_ADD, BN_CLICKED), 0);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_SEND_REQUEST, BN_CLICKED), 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    sched_yield();
    ASSERT_EQ(ftruncate(fd, whole.st_size), 0);
    layer::desktop::listTopLevel();  // this process's own look, cut or not
  }
  close(fd);
  int status = 0;
  ASSERT_EQ(waitpid(calculator, &status, WNOHANG), 0) << "the calculator ended (status " << status << ")";
  // Its window is in reach again (the dlgctl in there looks it up afresh).
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
  // The cuts are said, not each of them.
  EXPECT_LE(countErrorLines("was cut short"), 2) << errorsSoFar();
}

// A file system of `size` mounted on this case's desktop, in a mount
// namespace of this process alone (so it goes when the process ends).
// False when this system does not let the test mount one.
bool mountSmallFileSystem(const std::string& path, const std::string& size) {
  if (unshare(CLONE_NEWNS) != 0) return false;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const std::string options = "size=" + size + ",mode=0700,uid=" + std::to_string(getuid());
  return mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Fills the file system holding `directory` to the last block.
void fillFileSystem(const fs::path& directory) {
  const int fd = open((directory / "filling").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::string chunk(1 << 16, 'x');
  while (write(fd, chunk.data(), chunk.size()) > 0) {}
  for (char c = 'x'; write(fd, &c, 1) == 1;) {}
  close(fd);
}

class FullFileSystemTest : public TableTamperingTest {
 protected:
  void SetUp() override {
    TableTamperingTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The desktop's table takes a little over 8 MiB.
    if (!mountSmallFileSystem(desktopPath(), "12m")) GTEST_SKIP() << "cannot mount a file system here (needs root)";
    mounted_ = true;
  }
  void TearDown() override {
    TableTamperingTest::TearDown();
    if (mounted_) umount2(desktopPath().c_str(), MNT_DETACH);
  }
  bool mounted_ = false;
};

TEST_F(FullFileSystemTest, DiskFullAfterTheStartBreaksNoWindow) {
  const pid_t calculator = startCalculator();
  const HWND dialog = windowOf(kCalculator);
  fillFileSystem(desktopPath());
  // Every box open at once is a record of its own written into the table,
  // with its text; the third used to be the first on a page that the full
  // file system could not give.
  constexpr int kBoxes = 6;
  for (int box = 0; box < kBoxes; ++box) openBox(dialog);
  auto boxesShown = [&] {
    int boxes = 0;
    for (const auto& window : client.windows()) {
      boxes += window.pid == calculator && window.visible && window.className == "#32770" && window.owner != nullptr;
    }
    return boxes;
  };
  for (int waited = 0; waited < kBoxWaitMs && boxesShown() < kBoxes; waited += 10) poll(nullptr, 0, 10);
  EXPECT_EQ(boxesShown(), kBoxes);
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
  for (int box = 0; box < kBoxes; ++box) {
    SCOPED_TRACE(box);
    expectBoxInReachAndClose();
  }
  const pid_t viewer = startViewer();
  expectAliveAndAnswering(viewer, kViewer, IDC_ARRIVED);
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
}

TEST_F(FullFileSystemTest, DiskFullBeforeTheStartRefusesTheDesktopWithAMessage) {
  fillFileSystem(desktopPath());
  // No desktop can be laid out: the program says so and runs on alone
  // (out of reach of dlgctl, which finds programs through the desktop).
  char pattern[] = "/tmp/dlg-nodesk-errors-XXXXXX";
  const int errors = mkstemp(pattern);
  ASSERT_GE(errors, 0);
  const int saved = dup(STDERR_FILENO);
  dup2(errors, STDERR_FILENO);
  const pid_t calculator = start("tarvok");
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(errors);
  auto said = [&] {
    std::ifstream file(pattern);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  };
  bool refused = false;
  for (int waited = 0; waited < kBoxWaitMs && !refused; waited += 10) {
    refused = said().find("no room for") != std::string::npos;
    if (!refused) poll(nullptr, 0, 10);
  }
  EXPECT_TRUE(refused) << said();
  EXPECT_NE(said().find("running without a desktop"), std::string::npos) << said();
  int status = 0;
  EXPECT_EQ(waitpid(calculator, &status, WNOHANG), 0) << "the calculator ended (status " << status << ")";
  unlink(pattern);
}

}  // namespace
}  // namespace hardening_test
