// The files of a desktop directory: the directory's own checks, process
// slots, window entries and the shared atom table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "desktop/atom_table.h"
#include "desktop/desktop_dir.h"
#include "desktop/paths.h"
#include "desktop/process_slots.h"
#include "desktop/window_directory.h"
#include "temp_desktop.h"

namespace layer::desktop {
namespace {

using desktop_test::TempDesktop;

TEST(DesktopDirectoryTest, DisplayNamesAreSanitized) {
  struct Case {
    const char* display;
    const char* expected;
  } cases[] = {{nullptr, "none"}, {"", "none"}, {":0", "_0"}, {"host:10.0", "host_10.0"}, {"../x/y", ".._x_y"}};
  for (const Case& c : cases) EXPECT_EQ(sanitizeDisplayName(c.display), c.expected);
}

TEST(DesktopDirectoryTest, MissingDirectoryIsCreatedPrivate) {
  TempDesktop temp;
  const std::string path = temp.path() + "/desk";
  std::string error;
  ASSERT_TRUE(prepareDesktopDirectory(path, error)) << error;
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(stat(windowsDirectory(path).c_str(), &info), 0);
}

TEST(DesktopDirectoryTest, LooseModeIsRefusedWithTheReason) {
  TempDesktop temp;
  chmod(temp.path().c_str(), 0755);
  std::string error;
  EXPECT_FALSE(prepareDesktopDirectory(temp.path(), error));
  EXPECT_NE(error.find("0755"), std::string::npos) << error;
}

TEST(DesktopDirectoryTest, SymbolicLinkIsRefused) {
  TempDesktop temp;
  const std::string real = temp.path() + "/real";
  const std::string link = temp.path() + "/link";
  mkdir(real.c_str(), 0700);
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  std::string error;
  EXPECT_FALSE(prepareDesktopDirectory(link, error));
  EXPECT_NE(error.find("not a directory"), std::string::npos) << error;
}

TEST(DesktopDirectoryTest, DirectoryOfAnotherUserIsRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to give the directory to another user";
  TempDesktop temp;
  ASSERT_EQ(chown(temp.path().c_str(), 65534, 65534), 0);
  std::string error;
  EXPECT_FALSE(prepareDesktopDirectory(temp.path(), error));
  EXPECT_NE(error.find("uid 65534"), std::string::npos) << error;
}

TEST(DesktopDirectoryTest, RelativePathIsRefused) {
  std::string error;
  EXPECT_FALSE(prepareDesktopDirectory("relative/desk", error));
  EXPECT_FALSE(error.empty());
}

class SlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(prepareDesktopDirectory(temp.path(), error)) << error;
  }
  // A process that has ended (reaped), for records of dead holders.
  static pid_t deadPid() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
  }
  void writeRecord(int slot, pid_t pid, uint64_t start) {
    std::ofstream(slotRecordPath(temp.path(), slot)) << pid << " " << start << "\n";
  }
  TempDesktop temp;
};

TEST_F(SlotTest, ClaimsGoInTurnAndRecordThisProcess) {
  std::string error;
  int first = claimSlot(temp.path(), error);
  int second = claimSlot(temp.path(), error);
  EXPECT_EQ(first, kFirstSlot);
  EXPECT_EQ(second, kFirstSlot + 1);
  ProcessIdentity holder;
  ASSERT_TRUE(readLiveSlot(temp.path(), first, holder));
  EXPECT_EQ(holder, identifyProcess(getpid()));
}

TEST_F(SlotTest, SlotOfADeadProcessIsFreeAndItsLeftoversGo) {
  std::string error;
  ASSERT_EQ(claimSlot(temp.path(), error), 1);
  writeRecord(2, deadPid(), 12345);
  const std::string staleWindow = windowsDirectory(temp.path()) + "/00200001";
  std::ofstream(staleWindow) << "left behind\n";
  ProcessIdentity holder;
  EXPECT_FALSE(readLiveSlot(temp.path(), 2, holder));
  EXPECT_EQ(claimSlot(temp.path(), error), 2);
  EXPECT_NE(access(staleWindow.c_str(), F_OK), 0);
}

TEST_F(SlotTest, ReusedPidDoesNotKeepTheSlot) {
  // This process's pid with another start time: a process that held the slot
  // once and whose pid was given to someone else since.
  ProcessIdentity self = identifyProcess(getpid());
  writeRecord(5, self.pid, self.startTime + 1);
  ProcessIdentity holder;
  EXPECT_FALSE(readLiveSlot(temp.path(), 5, holder));
  writeRecord(5, self.pid, self.startTime);
  EXPECT_TRUE(readLiveSlot(temp.path(), 5, holder));
}

TEST_F(SlotTest, StartTimeStaysWhileTheProcessChanges) {
  // The fields beside the start time (sizes, times) change as a process runs;
  // a misread one would make a live process look dead.
  const ProcessIdentity before = identifyProcess(getpid());
  std::vector<char> memory(64 << 20, 1);
  volatile char sink = memory[memory.size() / 2];
  (void)sink;
  EXPECT_EQ(identifyProcess(getpid()), before);
  EXPECT_NE(before.startTime, 0u);
}

TEST_F(SlotTest, GarbledRecordsCountAsFree) {
  for (const char* text : {"", "abc", "-1 5", "12", "0 0"}) {
    std::ofstream(slotRecordPath(temp.path(), 9)) << text;
    ProcessIdentity holder;
    EXPECT_FALSE(readLiveSlot(temp.path(), 9, holder)) << text;
  }
}

class WindowDirectoryTest : public SlotTest {
 protected:
  StoredEntry entryOf(int slot, uint32_t number, pid_t pid, uint64_t created) {
    StoredEntry stored;
    stored.entry.handle = reinterpret_cast<HWND>(static_cast<uintptr_t>((slot << 20) | number));
    stored.entry.pid = pid;
    stored.entry.className = "#32770";
    stored.entry.caption = "Line one\nline 100% \xE8";
    stored.entry.visible = true;
    stored.entry.owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x00100001));
    stored.created = created;
    return stored;
  }
};

TEST_F(WindowDirectoryTest, EntryRoundTripKeepsAwkwardCaptions) {
  StoredEntry sent = entryOf(1, 3, 42, 99);
  StoredEntry got;
  ASSERT_TRUE(decodeWindowEntry(encodeWindowEntry(sent), got));
  EXPECT_EQ(got.entry.handle, sent.entry.handle);
  EXPECT_EQ(got.entry.pid, 42);
  EXPECT_EQ(got.entry.caption, sent.entry.caption);
  EXPECT_EQ(got.entry.className, "#32770");
  EXPECT_EQ(got.entry.owner, sent.entry.owner);
  EXPECT_TRUE(got.entry.visible);
  EXPECT_EQ(got.created, 99u);
}

TEST_F(WindowDirectoryTest, ForeignOrCutFilesAreNotEntries) {
  StoredEntry got;
  const std::string good = encodeWindowEntry(entryOf(1, 3, 42, 99));
  for (const std::string& text : {std::string(), std::string("hello\n"), good.substr(0, good.size() - 3),
                                  good + "colour red\n", good + "caption bad%G1\n"}) {
    EXPECT_FALSE(decodeWindowEntry(text, got)) << text;
  }
}

TEST_F(WindowDirectoryTest, ListsLiveEntriesOldestFirstAndDropsStaleOnes) {
  std::string error;
  const int slot = claimSlot(temp.path(), error);
  ASSERT_EQ(slot, 1);
  writeWindowEntry(temp.path(), entryOf(slot, 2, getpid(), 200));
  writeWindowEntry(temp.path(), entryOf(slot, 1, getpid(), 100));
  const pid_t dead = deadPid();
  writeRecord(2, dead, 777);
  StoredEntry stale = entryOf(2, 1, dead, 50);
  writeWindowEntry(temp.path(), stale);

  auto entries = listWindowEntries(temp.path());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].created, 100u);
  EXPECT_EQ(entries[1].created, 200u);
  StoredEntry got;
  EXPECT_FALSE(readWindowEntry(temp.path(), stale.entry.handle, got));
  EXPECT_NE(access((windowsDirectory(temp.path()) + "/00200001").c_str(), F_OK), 0);
}

class AtomTableTest : public SlotTest {};

TEST_F(AtomTableTest, SameNameSameNumberIgnoringCase) {
  const std::string table = atomTablePath(temp.path());
  UINT request = registerAtomInFile(table, "wm_request");
  UINT operatorAtom = registerAtomInFile(table, "wm_operator");
  EXPECT_GE(request, kFirstAtom);
  EXPECT_NE(request, operatorAtom);
  EXPECT_EQ(registerAtomInFile(table, "WM_Request"), request);
  EXPECT_EQ(registerAtomInFile(table, "wm_operator"), operatorAtom);
}

TEST_F(AtomTableTest, InvalidNamesGiveZero) {
  const std::string table = atomTablePath(temp.path());
  EXPECT_EQ(registerAtomInFile(table, nullptr), 0u);
  EXPECT_EQ(registerAtomInFile(table, ""), 0u);
  EXPECT_EQ(registerAtomInFile(table, "two\nlines"), 0u);
  EXPECT_EQ(registerAtomInFile(table, std::string(256, 'a').c_str()), 0u);
  EXPECT_NE(registerAtomInFile(table, std::string(255, 'a').c_str()), 0u);
}

TEST_F(AtomTableTest, ProcessesRegisteringAtOnceAgree) {
  const std::string table = atomTablePath(temp.path());
  constexpr int kProcesses = 6;
  constexpr int kNames = 20;
  int pipes[kProcesses][2];
  for (int p = 0; p < kProcesses; ++p) {
    ASSERT_EQ(pipe(pipes[p]), 0);
    if (fork() == 0) {
      // Each process walks the names in its own order, so they collide.
      UINT atoms[kNames];
      for (int i = 0; i < kNames; ++i) {
        int n = ((p % 2 != 0 ? kNames - 1 - i : i) + p) % kNames;
        atoms[n] = registerAtomInFile(table, ("name" + std::to_string(n)).c_str());
      }
      (void)!write(pipes[p][1], atoms, sizeof atoms);
      _exit(0);
    }
    close(pipes[p][1]);
  }
  UINT first[kNames] = {};
  for (int p = 0; p < kProcesses; ++p) {
    UINT atoms[kNames] = {};
    ASSERT_EQ(read(pipes[p][0], atoms, sizeof atoms), static_cast<ssize_t>(sizeof atoms));
    close(pipes[p][0]);
    for (int i = 0; i < kNames; ++i) {
      EXPECT_NE(atoms[i], 0u);
      if (p == 0) first[i] = atoms[i];
      EXPECT_EQ(atoms[i], first[i]) << "name" << i << " in process " << p;
    }
  }
  while (wait(nullptr) > 0) {}
  for (int i = 1; i < kNames; ++i) {
    for (int j = 0; j < i; ++j) EXPECT_NE(first[i], first[j]);
  }
}

}  // namespace
}  // namespace layer::desktop
