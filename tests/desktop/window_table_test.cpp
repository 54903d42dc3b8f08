// The desktop's shared table: process slots and the window directory, between
// this process and forked ones that open the desktop on their own, as
// programs do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/futex.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "desktop/desktop_dir.h"
#include "desktop/desktop_table.h"
#include "desktop/paths.h"
#include "desktop/process_slots.h"
#include "desktop/window_directory.h"
#include "temp_desktop.h"

namespace layer::desktop {
namespace {

using desktop_test::TempDesktop;

HWND handleFor(int slot, uint32_t number) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(slot) << 20 | number));
}

StoredEntry entryFor(int slot, uint32_t number, const std::string& caption) {
  StoredEntry stored;
  stored.entry.handle = handleFor(slot, number);
  stored.entry.pid = getpid();
  stored.entry.className = "#32770";
  stored.entry.caption = caption;
  stored.entry.visible = true;
  return stored;
}

bool joinAt(const std::string& path, DesktopDirectory& desk, DesktopTable& table, std::string& error) {
  return desk.open(path, error) && table.map(desk.desktopTableFd(), TableAccess::ReadWrite, "table", error);
}

std::atomic_ref<uint32_t> markOf(const DesktopTable& table, int slot) {
  return std::atomic_ref<uint32_t>(table.slot(slot).mark);
}

// What a process that never looked before finds, as `dlgctl windows` looks:
// a read-only view of the table, and how many questions it asked the lock.
struct FreshLook {
  std::vector<StoredEntry> entries;
  uint64_t questions = 0;
};
FreshLook lookAfresh(const DesktopDirectory& desk) {
  DesktopTable fresh;
  std::string error;
  FreshLook look;
  EXPECT_TRUE(fresh.map(desk.desktopTableFd(), TableAccess::ReadOnly, "table", error)) << error;
  look.entries = listWindowEntries(fresh);
  look.questions = fresh.watch().lockQuestions();
  return look;
}

// Records of a slot's windows, whether they count or not.
int recordsOfSlot(const DesktopTable& table, int slot) {
  int count = 0;
  for (uint32_t i = 0; i < table.recordsInUse(); ++i) count += slotOfHandle(table.record(i).handle) == slot ? 1 : 0;
  return count;
}

size_t entriesOfSlot(const FreshLook& look, int slot) {
  size_t count = 0;
  for (const StoredEntry& stored : look.entries)
    count += slotOfHandle(reinterpret_cast<uintptr_t>(stored.entry.handle)) == slot ? 1 : 0;
  return count;
}

// A forked process on the same desktop, with a directory and table of its
// own: it claims a slot, runs `work`, says it is ready, runs `then` (if
// any) and waits to be killed. It starts at once; slot() waits until its
// work is done.
class Holder {
 public:
  Holder(const std::string& path, const std::function<bool(DesktopTable&, int slot)>& work,
         const std::function<void()>& then = {}) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      DesktopDirectory desk;
      DesktopTable table;
      std::string error;
      int slot = joinAt(path, desk, table, error) ? claimSlot(table, desk, error) : 0;
      if (slot != 0 && !work(table, slot)) slot = -1;
      (void)!write(ready[1], &slot, sizeof slot);
      if (then) then();
      for (;;) pause();
    }
    close(ready[1]);
    readyFd_ = ready[0];
  }
  ~Holder() {
    kill();
    if (readyFd_ >= 0) close(readyFd_);
  }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  // Readable once the work is done.
  int readyFd() const { return readyFd_; }
  // The slot it holds; 0 or -1 when it failed.
  int slot() {
    if (!slotKnown_ && readyFd_ >= 0 && read(readyFd_, &slot_, sizeof slot_) != static_cast<ssize_t>(sizeof slot_)) {
      slot_ = 0;
    }
    slotKnown_ = true;
    return slot_;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
  int readyFd_ = -1;
  int slot_ = 0;
  bool slotKnown_ = false;
};

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(joinAt(temp.path(), desk, table, error)) << error;
  }
  int claim() {
    std::string error;
    return claimSlot(table, desk, error);
  }
  std::vector<StoredEntry> entriesOf(pid_t pid) {
    std::vector<StoredEntry> found;
    for (auto& stored : listWindowEntries(table)) {
      if (stored.entry.pid == pid) found.push_back(stored);
    }
    return found;
  }
  // Records that name `hwnd`, whether they count or not.
  int recordsNaming(HWND hwnd) {
    int count = 0;
    for (uint32_t i = 0; i < table.recordsInUse(); ++i) {
      if (table.record(i).handle == static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd))) ++count;
    }
    return count;
  }
  TempDesktop temp;
  DesktopDirectory desk;
  DesktopTable table;
};

TEST_F(TableTest, ClaimsGoInTurnAndRecordThisProcess) {
  const int first = claim();
  const int second = claim();
  EXPECT_EQ(first, kFirstSlot);
  EXPECT_EQ(second, kFirstSlot + 1);
  EXPECT_EQ(slotHolder(table, first), getpid());
  EXPECT_EQ(slotHolder(table, kFirstSlot + 2), 0);
}

TEST_F(TableTest, KilledProcessLosesItsSlotAndItsWindowsAtOnce) {
  ASSERT_EQ(claim(), kFirstSlot);
  Holder other(temp.path(), [](DesktopTable& own, int slot) {
    for (uint32_t n = 1; n <= 3; ++n) {
      StoredEntry stored = entryFor(slot, n, "Other " + std::to_string(n));
      if (!writeWindowEntry(own, stored)) return false;
    }
    return true;
  });
  ASSERT_GT(other.slot(), 0);
  EXPECT_EQ(slotHolder(table, other.slot()), other.pid());
  EXPECT_EQ(entriesOf(other.pid()).size(), 3u);
  StoredEntry found;
  EXPECT_TRUE(readWindowEntry(table, handleFor(other.slot(), 2), found));
  EXPECT_EQ(found.entry.caption, "Other 2");

  const pid_t gone = other.pid();
  other.kill();
  EXPECT_EQ(slotHolder(table, other.slot()), 0);
  EXPECT_TRUE(entriesOf(gone).empty());
  EXPECT_FALSE(readWindowEntry(table, handleFor(other.slot(), 2), found));
}

// A process whose slot has no mark is asked about through the lock at most
// twice; then a pidfd watches it, and looks ask the system nothing while everybody lives. The
// look that first finds a process ended takes its records out, and its slot
// costs nothing after, whatever a scribbler writes into the slot record.
TEST_F(TableTest, KilledProcessGoesAtTheFirstLookAndCostsNothingAfter) {
  claim();
  auto twoWindows = [](DesktopTable& own, int slot) {
    StoredEntry first = entryFor(slot, 1, "one");
    StoredEntry second = entryFor(slot, 2, "two");
    return writeWindowEntry(own, first) && writeWindowEntry(own, second);
  };
  std::vector<std::unique_ptr<Holder>> holders;
  for (int i = 0; i < 3; ++i) holders.push_back(std::make_unique<Holder>(temp.path(), twoWindows));
  // Without their marks, as slots that a process's later thread claimed,
  // so that the lock and the pidfds answer.
  for (auto& holder : holders) {
    ASSERT_GT(holder->slot(), 0);
    markOf(table, holder->slot()).store(0);
  }
  ASSERT_EQ(listWindowEntries(table).size(), 6u);
  ASSERT_EQ(listWindowEntries(table).size(), 6u);
  const uint64_t watching = table.watch().lockQuestions();
  for (int look = 0; look < 3; ++look) EXPECT_EQ(listWindowEntries(table).size(), 6u);
  EXPECT_EQ(table.watch().lockQuestions(), watching) << "looks at watched processes asked the lock";

  const int gone = holders[1]->slot();
  holders[1]->kill();
  const auto entries = listWindowEntries(table);
  EXPECT_EQ(entries.size(), 4u);
  for (const StoredEntry& stored : entries)
    EXPECT_NE(slotOfHandle(reinterpret_cast<uintptr_t>(stored.entry.handle)), gone);
  EXPECT_EQ(recordsNaming(handleFor(gone, 1)) + recordsNaming(handleFor(gone, 2)), 0) << "its records stayed";
  EXPECT_EQ(table.slot(gone).pid, 0);

  const uint64_t afterDeath = table.watch().lockQuestions();
  // A process id that another process now has (here: a live holder's), in
  // the dead slot's record and in a record of a window in that slot.
  table.slot(gone).pid = holders[0]->pid();
  StoredEntry forged = entryFor(gone, 3, "forged");
  forged.entry.pid = holders[0]->pid();
  ASSERT_TRUE(writeWindowEntry(table, forged));
  for (int look = 0; look < 3; ++look) EXPECT_EQ(listWindowEntries(table).size(), 4u);
  EXPECT_LE(table.watch().lockQuestions(), afterDeath + 1) << "the dead slot kept costing questions";
}

// FindWindowA compares in the table and asks only about what matches (of
// the slots that have no mark; a marked one costs no question at all).
TEST_F(TableTest, FindingAWindowAsksOnlyAboutTheProcessesOfTheMatches) {
  std::vector<std::unique_ptr<Holder>> holders;
  for (int i = 0; i < 4; ++i) {
    holders.push_back(std::make_unique<Holder>(temp.path(), [i](DesktopTable& own, int slot) {
      StoredEntry stored = entryFor(slot, 1, "window " + std::to_string(i));
      return writeWindowEntry(own, stored);
    }));
  }
  // Unmarked, so that the lock answers for each process asked about.
  for (auto& holder : holders) {
    ASSERT_GT(holder->slot(), 0);
    markOf(table, holder->slot()).store(0);
  }
  DesktopTable fresh;
  std::string error;
  ASSERT_TRUE(fresh.map(desk.desktopTableFd(), TableAccess::ReadOnly, "table", error)) << error;
  StoredEntry found;
  ASSERT_TRUE(findTopMostWindowEntry(
      fresh, [](const TopLevelView& e) { return e.caption == "window 2"; }, found));
  EXPECT_EQ(found.entry.handle, handleFor(holders[2]->slot(), 1));
  EXPECT_EQ(fresh.watch().lockQuestions(), 1u);
}

// A holder marks its slot with its id, and a process that never looked
// before then lists, finds and asks after the holders without asking the
// lock about any of them.
TEST_F(TableTest, MarkedHoldersCostAFreshLookNoQuestion) {
  std::vector<std::unique_ptr<Holder>> holders;
  for (int i = 0; i < 4; ++i) {
    holders.push_back(std::make_unique<Holder>(temp.path(), [i](DesktopTable& own, int slot) {
      StoredEntry first = entryFor(slot, 1, "window " + std::to_string(i));
      StoredEntry second = entryFor(slot, 2, "tip " + std::to_string(i));
      return writeWindowEntry(own, first) && writeWindowEntry(own, second);
    }));
  }
  for (auto& holder : holders) {
    ASSERT_GT(holder->slot(), 0);
    EXPECT_EQ(markOf(table, holder->slot()).load(), static_cast<uint32_t>(holder->pid()));
  }
  const FreshLook look = lookAfresh(desk);
  EXPECT_EQ(look.entries.size(), 8u);
  EXPECT_EQ(look.questions, 0u);

  DesktopTable fresh;
  std::string error;
  ASSERT_TRUE(fresh.map(desk.desktopTableFd(), TableAccess::ReadOnly, "table", error)) << error;
  StoredEntry found;
  ASSERT_TRUE(findTopMostWindowEntry(
      fresh, [](const TopLevelView& e) { return e.caption == "window 2"; }, found));
  EXPECT_EQ(found.entry.handle, handleFor(holders[2]->slot(), 1));
  EXPECT_EQ(slotHolder(fresh, holders[3]->slot()), holders[3]->pid());
  EXPECT_EQ(fresh.watch().lockQuestions(), 0u);
}

// However a holder ends, the system changes its mark: the next fresh look
// leaves its windows out at the cost of one question about it, the first
// look of a writer takes its records out (a listing, or a lookup for
// another window), and after that its slot costs nothing. A stopped holder
// lives and stays listed, asked nothing.
TEST(HolderMarkTest, EndedHolderGoesFromAFreshLookAndItsSlotCostsNothingAfter) {
  enum class End { Killed, Execs, Stopped };
  enum class Writer { Lists, FindsAnother };
  const struct Case {
    const char* name;
    End end;
    Writer writer;
  } cases[] = {{"killed, then a listing", End::Killed, Writer::Lists},
               {"killed, then a lookup for another window", End::Killed, Writer::FindsAnother},
               {"replaced by exec", End::Execs, Writer::FindsAnother},
               {"stopped", End::Stopped, Writer::Lists}};
  auto windows = [](int count, const std::string& caption) {
    return [count, caption](DesktopTable& own, int slot) {
      for (int n = 1; n <= count; ++n) {
        StoredEntry stored = entryFor(slot, static_cast<uint32_t>(n), caption + " " + std::to_string(n));
        if (!writeWindowEntry(own, stored)) return false;
      }
      return true;
    };
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDesktop temp;
    DesktopDirectory desk;
    DesktopTable writer;
    std::string error;
    ASSERT_TRUE(joinAt(temp.path(), desk, writer, error)) << error;
    Holder stays(temp.path(), windows(1, "stays"));
    ASSERT_GT(stays.slot(), 0);
    // The holder that execs does so when told (`go`); the other pipe ends
    // at the exec (close-on-exec), which tells this process it is done.
    int go[2];
    int execDone[2];
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(execDone, O_CLOEXEC), 0);
    std::function<void()> then;
    if (c.end == End::Execs) {
      then = [&go] {
        char byte = 0;
        if (read(go[0], &byte, 1) == 1) execlp("sleep", "sleep", "120", static_cast<char*>(nullptr));
      };
    }
    Holder ends(temp.path(), windows(2, "ends"), then);
    close(go[0]);
    close(execDone[1]);
    const int slot = ends.slot();
    ASSERT_GT(slot, 0);
    ASSERT_EQ(lookAfresh(desk).entries.size(), 3u);

    switch (c.end) {
      case End::Killed: ends.kill(); break;
      case End::Execs: {
        char byte = 'x';
        ASSERT_EQ(write(go[1], &byte, 1), 1);
        EXPECT_EQ(read(execDone[0], &byte, 1), 0);
        break;
      }
      case End::Stopped: {
        ASSERT_EQ(::kill(ends.pid(), SIGSTOP), 0);
        int status = 0;
        ASSERT_EQ(waitpid(ends.pid(), &status, WUNTRACED), ends.pid());
        EXPECT_TRUE(WIFSTOPPED(status));
        break;
      }
    }
    close(go[1]);
    close(execDone[0]);
    if (c.end == End::Stopped) {
      const FreshLook look = lookAfresh(desk);
      EXPECT_EQ(entriesOfSlot(look, slot), 2u);
      EXPECT_EQ(look.questions, 0u);
      ::kill(ends.pid(), SIGCONT);
      continue;
    }
    EXPECT_EQ(markOf(writer, slot).load(), static_cast<uint32_t>(FUTEX_OWNER_DIED)) << "the system left the mark";
    FreshLook look = lookAfresh(desk);
    EXPECT_EQ(entriesOfSlot(look, slot), 0u);
    EXPECT_EQ(look.entries.size(), 1u);
    EXPECT_EQ(look.questions, 1u);
    // A read-only look leaves the records; the first writer's look takes
    // them out and frees the slot's record.
    if (c.writer == Writer::Lists) {
      EXPECT_EQ(listWindowEntries(writer).size(), 1u);
    } else {
      StoredEntry found;
      EXPECT_TRUE(findTopMostWindowEntry(
          writer, [](const TopLevelView& e) { return e.caption == "stays 1"; }, found));
    }
    EXPECT_EQ(recordsOfSlot(writer, slot), 0) << "its records stayed";
    EXPECT_EQ(writer.slot(slot).pid, 0);
    EXPECT_EQ(markOf(writer, slot).load(), 0u);
    look = lookAfresh(desk);
    EXPECT_EQ(look.entries.size(), 1u);
    EXPECT_EQ(look.questions, 0u) << "the ended holder's slot still costs a question";
  }
}

// Anybody of this user may write the table: a mark that does not say
// "alive" only sends lookers to the lock, which still finds the holder, and
// whatever the mark holds when the holder ends, it goes.
TEST(HolderMarkTest, ScribbledMarkSendsLookersToTheLock) {
  TempDesktop temp;
  DesktopDirectory desk;
  DesktopTable writer;
  std::string error;
  ASSERT_TRUE(joinAt(temp.path(), desk, writer, error)) << error;
  Holder holder(temp.path(), [](DesktopTable& own, int slot) {
    StoredEntry stored = entryFor(slot, 1, "held");
    return writeWindowEntry(own, stored);
  });
  const int slot = holder.slot();
  ASSERT_GT(slot, 0);
  const auto pid = static_cast<uint32_t>(holder.pid());
  const uint32_t scribbles[] = {0,
                                FUTEX_OWNER_DIED,
                                FUTEX_OWNER_DIED | pid,
                                FUTEX_WAITERS | pid,
                                pid + 1,
                                static_cast<uint32_t>(getpid()),
                                0xFFFFFFFFu};
  for (uint32_t scribble : scribbles) {
    SCOPED_TRACE(scribble);
    markOf(writer, slot).store(scribble);
    const FreshLook look = lookAfresh(desk);
    EXPECT_EQ(entriesOfSlot(look, slot), 1u);
    EXPECT_EQ(look.questions, 1u);
  }
  // A holder that ends with waiters scribbled into its mark: the system
  // marks it ended all the same, and lookers find it gone.
  markOf(writer, slot).store(FUTEX_WAITERS | pid);
  holder.kill();
  EXPECT_NE(markOf(writer, slot).load() & FUTEX_OWNER_DIED, 0u);
  const FreshLook look = lookAfresh(desk);
  EXPECT_EQ(entriesOfSlot(look, slot), 0u);
}

// Two holders leave their slots unmarked, and lookers ask the lock, which
// finds them alive: a thread other than the process's first one (window
// records name the process, not the thread), here after that thread ended;
// and a thread that holds a robust mutex of the C library when it claims,
// whose own list must stay in place for that mutex.
TEST(HolderMarkTest, UnmarkedHoldersAreAskedAboutThroughTheirLocks) {
  enum class Claimer { LaterThread, HoldingARobustMutex };
  const struct Case {
    const char* name;
    Claimer claimer;
  } cases[] = {{"a later thread", Claimer::LaterThread}, {"holding a robust mutex", Claimer::HoldingARobustMutex}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDesktop temp;
    DesktopDirectory desk;
    std::string error;
    ASSERT_TRUE(desk.open(temp.path(), error)) << error;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      DesktopDirectory own;
      DesktopTable table;
      int slot = 0;
      auto claimAndMake = [&] {
        std::string failed;
        slot = joinAt(temp.path(), own, table, failed) ? claimSlot(table, own, failed) : 0;
        StoredEntry stored = entryFor(slot, 1, "unmarked");
        if (slot != 0 && !writeWindowEntry(table, stored)) slot = -1;
      };
      if (c.claimer == Claimer::LaterThread) {
        std::thread(claimAndMake).join();
      } else {
        pthread_mutexattr_t robust;
        pthread_mutexattr_init(&robust);
        pthread_mutexattr_setrobust(&robust, PTHREAD_MUTEX_ROBUST);
        pthread_mutex_t mutex;
        pthread_mutex_init(&mutex, &robust);
        if (pthread_mutex_lock(&mutex) == 0) claimAndMake();
      }
      (void)!write(ready[1], &slot, sizeof slot);
      for (;;) pause();
    }
    close(ready[1]);
    int slot = 0;
    ASSERT_EQ(read(ready[0], &slot, sizeof slot), static_cast<ssize_t>(sizeof slot));
    close(ready[0]);
    DesktopTable view;
    ASSERT_TRUE(view.map(desk.desktopTableFd(), TableAccess::ReadOnly, "table", error)) << error;
    EXPECT_GT(slot, 0);
    if (slot > 0) {
      EXPECT_EQ(markOf(view, slot).load(), 0u);
      const FreshLook look = lookAfresh(desk);
      EXPECT_EQ(entriesOfSlot(look, slot), 1u);
      EXPECT_EQ(look.questions, 1u);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
}

// A lookup for the top-most window that matches passes over the windows of
// processes that ended, however high, and over windows that do not match.
TEST_F(TableTest, TopMostMatchIsTheTopMostLiveOne) {
  const int slot = claim();
  StoredEntry mine = entryFor(slot, 1, "Same");
  ASSERT_TRUE(writeWindowEntry(table, mine));
  Holder other(temp.path(), [](DesktopTable& own, int otherSlot) {
    StoredEntry same = entryFor(otherSlot, 1, "Same");
    StoredEntry newest = entryFor(otherSlot, 2, "Other");
    return writeWindowEntry(own, same) && writeWindowEntry(own, newest);
  });
  ASSERT_GT(other.slot(), 0);
  auto captioned = [](const char* caption) {
    return [caption](const TopLevelView& e) { return e.caption == caption; };
  };
  StoredEntry found;
  ASSERT_TRUE(findTopMostWindowEntry(table, captioned("Same"), found));
  EXPECT_EQ(found.entry.handle, handleFor(other.slot(), 1));
  other.kill();
  ASSERT_TRUE(findTopMostWindowEntry(table, captioned("Same"), found));
  EXPECT_EQ(found.entry.handle, mine.entry.handle);
  EXPECT_FALSE(findTopMostWindowEntry(table, captioned("Other"), found));
}

// Slots are taken in turn and wrap around; the next holder of a dead
// process's slot starts with none of its windows, and when every slot is
// held the claim says so.
TEST_F(TableTest, SlotsWrapAroundAndTheNextHolderInheritsNoWindow) {
  ASSERT_EQ(claim(), kFirstSlot);
  Holder other(temp.path(), [](DesktopTable& own, int slot) {
    StoredEntry stored = entryFor(slot, 1, "Left behind");
    return writeWindowEntry(own, stored);
  });
  ASSERT_EQ(other.slot(), kFirstSlot + 1);
  other.kill();
  for (int slot = kFirstSlot + 2; slot <= kLastSlot; ++slot) ASSERT_EQ(claim(), slot);
  ASSERT_EQ(claim(), kFirstSlot + 1);
  EXPECT_EQ(recordsNaming(handleFor(kFirstSlot + 1, 1)), 0) << "the dead holder's window passed to the new one";
  std::string error;
  EXPECT_EQ(claimSlot(table, desk, error), 0);
  EXPECT_EQ(error, "every process slot of the desktop is taken");
}

// A record naming a live process is not a claim: only the slot's lock is.
// (A process id is reused; a buggy script may write anything.)
TEST_F(TableTest, RecordWithoutItsLockIsFree) {
  table.slot(5).pid = getpid();
  EXPECT_EQ(slotHolder(table, 5), 0);
  for (int slot = kFirstSlot; slot <= 4; ++slot) ASSERT_EQ(claim(), slot);
  EXPECT_EQ(claim(), 5);
  EXPECT_EQ(slotHolder(table, 5), getpid());
}

TEST_F(TableTest, EntriesKeepAwkwardTextAndAreCutToTheirRecords) {
  const int slot = claim();
  struct Case {
    std::string className;
    std::string caption;
    std::string keptClass;
    std::string keptCaption;
  } cases[] = {
      {"#32770", "Line one\nline 100% \xE8", "#32770", "Line one\nline 100% \xE8"},
      {"", "", "", ""},
      {std::string(300, 'c'), std::string(1000, 'x'), std::string(kMaxClassBytes, 'c'),
       std::string(kMaxCaptionBytes, 'x')},
      {std::string("nul\0inside", 10), "tab\there", std::string("nul\0inside", 10), "tab\there"},
  };
  uint32_t number = 1;
  for (const Case& c : cases) {
    StoredEntry sent = entryFor(slot, number++, c.caption);
    sent.entry.className = c.className;
    sent.entry.owner = handleFor(slot, 1);
    ASSERT_TRUE(writeWindowEntry(table, sent));
    StoredEntry got;
    ASSERT_TRUE(readWindowEntry(table, sent.entry.handle, got));
    EXPECT_EQ(got.entry.className, c.keptClass);
    EXPECT_EQ(got.entry.caption, c.keptCaption);
    EXPECT_EQ(got.entry.owner, sent.entry.owner);
    EXPECT_EQ(got.entry.pid, getpid());
    EXPECT_TRUE(got.entry.visible);
  }
}

TEST_F(TableTest, ListIsTopMostFirstAndAnUpdateKeepsItsPlaceAndRecord) {
  const int slot = claim();
  StoredEntry first = entryFor(slot, 2, "first");
  StoredEntry second = entryFor(slot, 1, "second");
  ASSERT_TRUE(writeWindowEntry(table, first));
  ASSERT_TRUE(writeWindowEntry(table, second));
  first.entry.caption = "first, renamed";
  first.entry.visible = false;
  const uint32_t record = first.record;
  ASSERT_TRUE(writeWindowEntry(table, first));
  EXPECT_EQ(first.record, record);
  auto entries = listWindowEntries(table);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].entry.caption, "second");
  EXPECT_EQ(entries[1].entry.caption, "first, renamed");
  EXPECT_FALSE(entries[1].entry.visible);
  EXPECT_GT(entries[0].raised, entries[1].raised);

  ASSERT_TRUE(raiseWindowEntry(table, first));
  entries = listWindowEntries(table);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].entry.caption, "first, renamed") << "a raised window is not on top";
  EXPECT_EQ(first.record, record);

  removeWindowEntry(table, first);
  entries = listWindowEntries(table);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].entry.caption, "second");
  StoredEntry third = entryFor(slot, 3, "third");
  ASSERT_TRUE(writeWindowEntry(table, third));
  EXPECT_EQ(third.record, record) << "a withdrawn window's record was not reused";
}

// A writer that died inside a record leaves it odd: readers pass it over
// instead of waiting on it, and the next write of it makes it whole again.
TEST_F(TableTest, HalfWrittenRecordIsPassedOverAndMendedByTheNextWrite) {
  const int slot = claim();
  StoredEntry stored = entryFor(slot, 1, "whole");
  ASSERT_TRUE(writeWindowEntry(table, stored));
  DesktopTable::beginWrite(table.record(stored.record));
  StoredEntry got;
  EXPECT_FALSE(readWindowEntry(table, stored.entry.handle, got));
  EXPECT_TRUE(listWindowEntries(table).empty());
  stored.entry.caption = "whole again";
  ASSERT_TRUE(writeWindowEntry(table, stored));
  ASSERT_TRUE(readWindowEntry(table, stored.entry.handle, got));
  EXPECT_EQ(got.entry.caption, "whole again");
}

// Another process of this user may write anything into the table: readers
// must come away with checked entries and never read outside it.
TEST_F(TableTest, ScribbledTableIsNotTrusted) {
  const int slot = claim();
  StoredEntry mine = entryFor(slot, 1, "mine");
  ASSERT_TRUE(writeWindowEntry(table, mine));
  std::mt19937 random(12345);
  auto* bytes = reinterpret_cast<unsigned char*>(&table.record(1));
  for (size_t i = 0; i < 100 * sizeof(WindowRecord); ++i) bytes[i] = static_cast<unsigned char>(random());
  // Records that claim this process's slot and pid, with lengths past their text.
  for (uint32_t i = 1; i <= 100; i += 7) {
    WindowRecord& r = table.record(i);
    r.sequence &= ~1u;
    r.handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handleFor(slot, 100 + i)));
    r.pid = getpid();
    r.captionLength = static_cast<uint16_t>(kMaxCaptionBytes + i);
  }
  table.header().highWater = 0xFFFFFFFF;
  auto entries = listWindowEntries(table);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].entry.caption, "mine");
  StoredEntry newest;
  ASSERT_TRUE(findTopMostWindowEntry(
      table, [](const TopLevelView&) { return true; }, newest));
  EXPECT_EQ(newest.entry.caption, "mine");
  for (int s = kFirstSlot; s <= kLastSlot; ++s) table.slot(s).pid = static_cast<int32_t>(random());
  EXPECT_EQ(slotHolder(table, slot + 1), 0);
}

// A table cut short under the mapping would kill every reader with SIGBUS;
// it is noticed before each use instead, and the desktop is then empty.
TEST_F(TableTest, TableCutShortIsOutOfReachNotACrash) {
  const int slot = claim();
  StoredEntry stored = entryFor(slot, 1, "before");
  ASSERT_TRUE(writeWindowEntry(table, stored));
  ASSERT_EQ(ftruncate(desk.desktopTableFd(), 0), 0);
  EXPECT_FALSE(table.isIntact());
  EXPECT_TRUE(listWindowEntries(table).empty());
  StoredEntry got;
  EXPECT_FALSE(readWindowEntry(table, stored.entry.handle, got));
  EXPECT_FALSE(findTopMostWindowEntry(
      table, [](const TopLevelView&) { return true; }, got));
  EXPECT_FALSE(writeWindowEntry(table, stored));
}

// Records are taken back on the word of the slots' locks alone: a mark
// scribbled to name the ended holder again does not keep them.
class FullTableTest : public TableTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FullTableTest, TakesBackTheRecordsOfEndedProcesses) {
  const bool markScribbled = GetParam();
  const int slot = claim();
  constexpr uint32_t kOthers = kWindowRecordCount - 5;
  Holder other(temp.path(), [](DesktopTable& own, int otherSlot) {
    for (uint32_t n = 1; n <= kOthers; ++n) {
      StoredEntry stored = entryFor(otherSlot, n, "other");
      if (!writeWindowEntry(own, stored)) return false;
    }
    return true;
  });
  ASSERT_GT(other.slot(), 0);
  const pid_t ended = other.pid();
  other.kill();
  if (markScribbled) markOf(table, other.slot()).store(static_cast<uint32_t>(ended));
  // The table holds only 5 more, yet 20 fit once the dead process's go.
  std::vector<StoredEntry> mine;
  for (uint32_t n = 1; n <= 20; ++n) {
    mine.push_back(entryFor(slot, n, "mine"));
    ASSERT_TRUE(writeWindowEntry(table, mine.back())) << n;
  }
  EXPECT_EQ(listWindowEntries(table).size(), 20u);
  // Full of live windows, it refuses the next one and keeps the others.
  testing::internal::CaptureStderr();
  bool refused = false;
  for (uint32_t n = 21; n <= kWindowRecordCount + 1 && !refused; ++n) {
    StoredEntry more = entryFor(slot, n, "more");
    refused = !writeWindowEntry(table, more);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(refused);
  EXPECT_NE(log.find("the window table is full"), std::string::npos) << log;
  EXPECT_EQ(listWindowEntries(table).size(), kWindowRecordCount);
}
INSTANTIATE_TEST_SUITE_P(Marks, FullTableTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "MarkScribbledBack" : "AsTheSystemLeftIt";
                         });

// A file that is not a table of this layout (cut short, scribbled on) is
// refused while a process still holds a slot of it, and laid out anew once
// none does: until then it is somebody's table, after that only old bytes.
TEST_F(TableTest, LayoutOfAnotherKindIsRefusedWhileUsedAndLaidOutAnewAfter) {
  struct Case {
    off_t size;
    const char* firstBytes;
  } cases[] = {{4096, ""}, {0, "not a table at all"}, {0, "dlgdesk\n\xff\xff\xff\xff"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size != 0 ? "cut to 4 KiB" : c.firstBytes);
    TempDesktop other;
    DesktopDirectory otherDesk;
    std::string error;
    ASSERT_TRUE(otherDesk.open(other.path(), error)) << error;
    const int fd = otherDesk.desktopTableFd();
    Holder user(other.path(), [](DesktopTable&, int) { return true; });
    ASSERT_GT(user.slot(), 0);
    if (c.size != 0) {
      ASSERT_EQ(ftruncate(fd, c.size), 0);
    } else {
      ASSERT_EQ(pwrite(fd, c.firstBytes, std::strlen(c.firstBytes), 0),
                static_cast<ssize_t>(std::strlen(c.firstBytes)));
    }
    DesktopTable refused;
    EXPECT_FALSE(refused.map(fd, TableAccess::ReadWrite, otherDesk.shownPath(kDesktopTableName), error));
    EXPECT_NE(error.find("desktop.table is not a window table of this version"), std::string::npos) << error;
    EXPECT_NE(error.find("a running process still uses it"), std::string::npos) << error;
    EXPECT_FALSE(refused.isMapped());

    user.kill();
    DesktopTable anew;
    ASSERT_TRUE(anew.map(fd, TableAccess::ReadWrite, otherDesk.shownPath(kDesktopTableName), error)) << error;
    EXPECT_TRUE(listWindowEntries(anew).empty());
    EXPECT_GT(claimSlot(anew, otherDesk, error), 0) << error;
  }
}

// A table of an older version is laid out anew once no process uses it any
// more; while one still does, it is refused as before.
TEST_F(TableTest, OlderVersionIsLaidOutAnewOnceNobodyUsesIt) {
  Holder old(temp.path(), [](DesktopTable& own, int slot) {
    StoredEntry stored = entryFor(slot, 1, "old");
    return writeWindowEntry(own, stored);
  });
  ASSERT_GT(old.slot(), 0);
  const uint32_t olderVersion = 1;
  ASSERT_EQ(pwrite(desk.desktopTableFd(), &olderVersion, sizeof olderVersion, offsetof(TableHeader, version)),
            static_cast<ssize_t>(sizeof olderVersion));
  std::string error;
  DesktopTable whileUsed;
  EXPECT_FALSE(whileUsed.map(desk.desktopTableFd(), TableAccess::ReadWrite, "table", error));
  EXPECT_NE(error.find("is not a window table of this version"), std::string::npos) << error;

  old.kill();
  DesktopTable anew;
  ASSERT_TRUE(anew.map(desk.desktopTableFd(), TableAccess::ReadWrite, "table", error)) << error;
  EXPECT_TRUE(listWindowEntries(anew).empty());
  EXPECT_NE(anew.header().version, olderVersion);
  EXPECT_EQ(claimSlot(anew, desk, error), kFirstSlot) << error;
}

// Processes joining one new desktop at once and making windows as fast as
// they can, while this one reads: every record read is whole, and in the
// end none is lost and every handle is unique.
TEST(WindowTableRaceTest, ProcessesCreatingWindowsAtOnceLoseAndTearNothing) {
  TempDesktop temp;
  constexpr int kProcesses = 2;
  constexpr uint32_t kEach = 500;
  auto makeWindows = [](DesktopTable& own, int slot) {
    for (uint32_t n = 1; n <= kEach; ++n) {
      StoredEntry stored = entryFor(slot, n, "slot " + std::to_string(slot) + " window " + std::to_string(n));
      if (!writeWindowEntry(own, stored)) return false;
      stored.entry.caption += " shown";
      if (!writeWindowEntry(own, stored)) return false;
    }
    return true;
  };
  std::vector<std::unique_ptr<Holder>> holders;
  for (int p = 0; p < kProcesses; ++p) holders.push_back(std::make_unique<Holder>(temp.path(), makeWindows));

  DesktopDirectory desk;
  DesktopTable table;
  std::string error;
  ASSERT_TRUE(joinAt(temp.path(), desk, table, error)) << error;
  auto isWhole = [](const StoredEntry& stored) {
    const uintptr_t handle = reinterpret_cast<uintptr_t>(stored.entry.handle);
    const std::string expected = "slot " + std::to_string(handle >> 20) + " window " + std::to_string(handle & 0xFFFFF);
    return stored.entry.caption == expected || stored.entry.caption == expected + " shown";
  };
  int torn = 0;
  int reads = 0;
  for (size_t done = 0; done < holders.size();) {
    for (const StoredEntry& stored : listWindowEntries(table)) torn += isWhole(stored) ? 0 : 1;
    ++reads;
    pollfd ready{holders[done]->readyFd(), POLLIN, 0};
    if (poll(&ready, 1, 0) == 1) {
      ASSERT_GT(holders[done]->slot(), 0) << "a process failed to make its windows";
      ++done;
    }
  }
  EXPECT_EQ(torn, 0) << "in " << reads << " listings";
  const auto entries = listWindowEntries(table);
  std::set<uintptr_t> handles;
  for (const StoredEntry& stored : entries) {
    handles.insert(reinterpret_cast<uintptr_t>(stored.entry.handle));
    EXPECT_TRUE(isWhole(stored) && stored.entry.caption.ends_with(" shown")) << stored.entry.caption;
  }
  EXPECT_EQ(entries.size(), kProcesses * kEach);
  EXPECT_EQ(handles.size(), kProcesses * kEach);
}

}  // namespace
}  // namespace layer::desktop
