// The table's own defences, in one process: a file cut short under the
// mapping reads as empty and is taken up again once whole; a fault on any
// other mapping still ends the program; locks held by someone else end in
// a failed change instead of a wait without end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "desktop/atom_table.h"
#include "desktop/desktop_dir.h"
#include "desktop/desktop_table.h"
#include "desktop/paths.h"
#include "desktop/process_slots.h"
#include "desktop/window_directory.h"
#include "temp_desktop.h"

namespace desktop_test {
namespace {

using namespace layer::desktop;

constexpr off_t kCutSize = 4096;
// Generous: a failed wait ends after a fraction of this.
constexpr unsigned kHangAlarmSeconds = 30;

class TableFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(desk.open(temp.path(), error)) << error;
    ASSERT_TRUE(table.map(desk.desktopTableFd(), TableAccess::ReadWrite, "table", error)) << error;
    slot = claimSlot(table, desk, error);
    ASSERT_GT(slot, 0) << error;
    ASSERT_EQ(fstat(desk.desktopTableFd(), &whole), 0);
  }
  StoredEntry window(uint32_t number, const std::string& caption) {
    StoredEntry stored;
    stored.entry.handle = reinterpret_cast<HWND>(static_cast<uintptr_t>((slot << 20) | number));
    stored.entry.pid = getpid();
    stored.entry.className = "Test";
    stored.entry.caption = caption;
    return stored;
  }
  void cut() { ASSERT_EQ(ftruncate(desk.desktopTableFd(), kCutSize), 0); }
  void restore() { ASSERT_EQ(ftruncate(desk.desktopTableFd(), whole.st_size), 0); }
  // The cut took the slot's record (the header's page stayed).
  void putBackSlot() {
    DesktopTable::WriteLock lock(table);
    ASSERT_TRUE(lock.held());
    EXPECT_FALSE(table.repairHeader());
    EXPECT_EQ(slotHolder(table, slot), 0);
    reassertSlot(table, slot);
    EXPECT_EQ(slotHolder(table, slot), getpid());
    // Its mark too, so that lookers need not ask the lock about it.
    EXPECT_EQ(table.slot(slot).mark, static_cast<uint32_t>(getpid()));
  }

  TempDesktop temp;
  DesktopDirectory desk;
  DesktopTable table;
  int slot = 0;
  struct stat whole {};
};

TEST_F(TableFaultsTest, CutFileReadsAsEmptyAndIsTakenUpAgainWhenWhole) {
  StoredEntry first = window(1, "first");
  ASSERT_TRUE(writeWindowEntry(table, first));
  ASSERT_EQ(listWindowEntries(table).size(), 1u);
  cut();
  // Reading the records themselves, past the cut, as a look that began
  // before the cut would.
  EXPECT_EQ(table.record(first.record).handle, 0u) << "a page past the cut must read as zeros";
  EXPECT_TRUE(listWindowEntries(table).empty());
  StoredEntry second = window(2, "second");
  EXPECT_FALSE(writeWindowEntry(table, second)) << "a window written while the file is cut is not in the table";
  restore();
  // Whole again: the file is mapped afresh; what the cut took must be put
  // in again (table_upkeep does that for a program).
  EXPECT_TRUE(table.isIntact());
  putBackSlot();
  EXPECT_FALSE(isEntryInTable(table, first));
  first.record = kNoRecord;
  ASSERT_TRUE(writeWindowEntry(table, first));
  ASSERT_TRUE(writeWindowEntry(table, second));
  EXPECT_TRUE(isEntryInTable(table, first));
  EXPECT_EQ(listWindowEntries(table).size(), 2u);
}

TEST_F(TableFaultsTest, ReaderOfAnotherProcessSurvivesTheCutToo) {
  StoredEntry first = window(1, "first");
  ASSERT_TRUE(writeWindowEntry(table, first));
  DesktopDirectory looker;
  DesktopTable view;
  std::string error;
  ASSERT_TRUE(looker.openForLooking(temp.path(), error)) << error;
  ASSERT_TRUE(view.map(looker.desktopTableFd(), TableAccess::ReadOnly, "table", error)) << error;
  ASSERT_EQ(listWindowEntries(view).size(), 1u);
  cut();
  EXPECT_EQ(view.record(first.record).handle, 0u);
  EXPECT_TRUE(listWindowEntries(view).empty());
  restore();
  putBackSlot();
  ASSERT_TRUE(writeWindowEntry(table, first));
  EXPECT_EQ(listWindowEntries(view).size(), 1u) << "the reader's view is the file's again";
}

TEST(TableGuardTest, FaultOnAnyOtherMappingStillEndsTheProgram) {
  TempDesktop temp;
  const std::string path = temp.path() + "/other";
  const pid_t child = fork();
  if (child == 0) {
    // A table is mapped, so the handler is in place.
    DesktopDirectory desk;
    DesktopTable table;
    std::string error;
    if (!desk.open(temp.path(), error) || !table.map(desk.desktopTableFd(), TableAccess::ReadWrite, "t", error))
      _exit(2);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0 || ftruncate(fd, 2 * kCutSize) != 0) _exit(3);
    auto* bytes = static_cast<volatile char*>(mmap(nullptr, 2 * kCutSize, PROT_READ, MAP_SHARED, fd, 0));
    if (ftruncate(fd, 0) != 0) _exit(4);
    const char c = bytes[kCutSize];
    _exit(c == 0 ? 5 : 6);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Ended by the signal, or (in a sanitizer build) by the sanitizer's
  // report of it; never by reading on.
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGBUS);
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(WEXITSTATUS(status) < 2 || WEXITSTATUS(status) > 6)
        << "the read went on (or the setup failed): status " << WEXITSTATUS(status);
  }
}

// The locks are held through descriptors of this process's own: each is
// another open file description, which is all that these locks tell apart.
TEST_F(TableFaultsTest, LocksHeldByOthersEndInAFailedChangeNotAWait) {
  alarm(kHangAlarmSeconds);
  const int writers = open((temp.path() + "/" + kDesktopTableName).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writers, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_len = 1;
  ASSERT_EQ(fcntl(writers, F_OFD_SETLK, &lock), 0);
  StoredEntry stored = window(1, "locked out");
  EXPECT_FALSE(writeWindowEntry(table, stored));
  EXPECT_FALSE(removeWindowEntry(table, stored));
  close(writers);
  EXPECT_TRUE(writeWindowEntry(table, stored));

  const int atoms = open((temp.path() + "/" + kAtomTableName).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(atoms, 0);
  ASSERT_EQ(flock(atoms, LOCK_EX), 0);
  EXPECT_EQ(registerAtomInFile(desk.atomTableFd(), "WhileLocked"), 0u);
  close(atoms);
  EXPECT_GE(registerAtomInFile(desk.atomTableFd(), "WhileLocked"), kFirstAtom);
  alarm(0);
}

}  // namespace
}  // namespace desktop_test
