// The holder's mark on its own: the list it names in place of the C
// library's, what the system does with it as the holder ends, and what a
// forked child's copy of it may do. Each case runs in a child of its own, so
// that the test process's list is never the one changed.
#include "desktop/holder_mark.h"

#include <gtest/gtest.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

namespace layer::desktop {
namespace {

// A page shared with the children, as the table is.
class SharedWords {
 public:
  SharedWords() {
    void* page = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    words_ = page == MAP_FAILED ? nullptr : static_cast<uint32_t*>(page);
  }
  ~SharedWords() {
    if (words_ != nullptr) munmap(words_, kBytes);
  }
  bool ok() const { return words_ != nullptr; }
  uint32_t* at(int index) const { return words_ + index; }
  uint32_t load(int index) const { return std::atomic_ref<uint32_t>(words_[index]).load(); }

 private:
  static constexpr size_t kBytes = 4096;
  uint32_t* words_ = nullptr;
};

void* namedList() {
  void* head = nullptr;
  size_t length = 0;
  return syscall(SYS_get_robust_list, 0, &head, &length) == 0 ? head : nullptr;
}

// Runs `body` in a child and returns how the child ended; the body's
// failures are its exit status (the number of the first check that failed).
int inChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  return waitpid(child, &status, 0) == child ? status : -1;
}

// While marked, the system has this process's list in place of the C
// library's; the word names the holder, and a second word is refused. Let
// go, the word is clear and the library's list is back.
TEST(HolderMarkUnitTest, MarkingNamesItsListAndLettingGoPutsTheLibrarysBack) {
  SharedWords words;
  ASSERT_TRUE(words.ok());
  const int status = inChild([&] {
    void* library = namedList();
    if (library == nullptr) return 1;
    if (!markHolder(words.at(0))) return 2;
    if (words.load(0) != static_cast<uint32_t>(getpid())) return 3;
    if (namedList() == library) return 4;
    if (markHolder(words.at(1)) || words.load(1) != 0) return 5;
    unmarkHolder(words.at(0));
    if (words.load(0) != 0) return 6;
    if (namedList() != library) return 7;
    // Only now may the second word take the mark.
    if (!markHolder(words.at(1))) return 8;
    unmarkHolder(words.at(1));
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child failed that check";
}

// Let go from another thread, the marking thread's list cannot be named
// again, but it is emptied: a word naming the holder again is not visited
// as the holder ends.
TEST(HolderMarkUnitTest, LettingGoFromAnotherThreadLeavesNothingToVisit) {
  SharedWords words;
  ASSERT_TRUE(words.ok());
  const int status = inChild([&] {
    if (!markHolder(words.at(0))) return 1;
    std::thread([&] { unmarkHolder(words.at(0)); }).join();
    if (words.load(0) != 0) return 2;
    std::atomic_ref<uint32_t>(*words.at(0)).store(static_cast<uint32_t>(getpid()));
    raise(SIGKILL);
    return 3;
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed check " << WEXITSTATUS(status);
  EXPECT_EQ(words.load(0) & FUTEX_OWNER_DIED, 0u) << "a word let go was still visited";
}

// A forked child inherits a copy of the parent's mark but not its list: it
// leaves the parent's word alone when it lets go, marks a word of its own,
// and its end marks only its own word.
TEST(HolderMarkUnitTest, ForkedChildLeavesItsParentsMarkAlone) {
  SharedWords words;
  ASSERT_TRUE(words.ok());
  const int status = inChild([&] {
    if (!markHolder(words.at(0))) return 1;
    const int child = inChild([&] {
      unmarkHolder(words.at(0));
      if (words.load(0) != static_cast<uint32_t>(getppid())) return 2;
      if (!markHolder(words.at(1))) return 3;
      raise(SIGKILL);
      return 4;
    });
    if (!WIFSIGNALED(child)) return WEXITSTATUS(child) + 10;
    if (words.load(0) != static_cast<uint32_t>(getpid())) return 5;
    if (words.load(1) != FUTEX_OWNER_DIED) return 6;
    raise(SIGKILL);
    return 7;
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed check " << WEXITSTATUS(status);
  EXPECT_EQ(words.load(0), static_cast<uint32_t>(FUTEX_OWNER_DIED)) << "the parent's end did not mark its word";
}

}  // namespace
}  // namespace layer::desktop
