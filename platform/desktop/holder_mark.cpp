#include "desktop/holder_mark.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace layer::desktop {
namespace {

// The list this process names while it marks a slot: one entry, whose word
// lies `futex_offset` bytes away from it, in the table. It is never freed,
// because the system reads it when the thread ends, after every destructor.
struct Mark {
  robust_list_head head{};
  robust_list entry{};
  // The list the thread named before (the C library's), put back on unmark.
  robust_list_head* before = nullptr;
  size_t beforeLength = 0;
  uint32_t* word = nullptr;
  pid_t thread = 0;  // which thread marks; a forked child's copy is not its own
};
Mark mark;

pid_t threadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

std::atomic_ref<uint32_t> wordAt(uint32_t* word) { return std::atomic_ref<uint32_t>(*word); }

bool nameList(robust_list_head* head, size_t length) { return syscall(SYS_set_robust_list, head, length) == 0; }

// Whether the mark this process's memory records is this process's at all:
// a forked child has a copy of the parent's record, but the system gave the
// child no list of ours, and the word is the parent's. Only the process's
// first thread marks, so its id is the process id of the marker.
bool isThisProcesss() { return mark.word != nullptr && mark.thread == getpid(); }
bool isOurs() { return isThisProcesss() && threadId() == mark.thread; }

void forget() {
  mark.word = nullptr;
  mark.thread = 0;
}

}  // namespace

bool markHolder(uint32_t* word) {
  if (word == nullptr || (reinterpret_cast<uintptr_t>(word) % alignof(uint32_t)) != 0) return false;
  const pid_t self = threadId();
  if (self != getpid()) return false;
  if (isThisProcesss()) return mark.word == word;
  forget();  // a forked child's copy of its parent's mark
  void* before = nullptr;
  size_t length = 0;
  if (syscall(SYS_get_robust_list, 0, &before, &length) != 0 || before == nullptr || length != sizeof mark.head) {
    return false;
  }
  // The list the C library named holds what robust mutexes this thread
  // holds now; while this one is named instead they would not be marked
  // should the thread die, so a thread that holds one marks nothing.
  const auto* library = static_cast<const robust_list_head*>(before);
  if (library->list.next != &library->list || library->list_op_pending != nullptr) return false;
  mark.before = static_cast<robust_list_head*>(before);
  mark.beforeLength = length;
  mark.entry.next = &mark.head.list;
  mark.head.list.next = &mark.entry;
  mark.head.futex_offset = reinterpret_cast<char*>(word) - reinterpret_cast<char*>(&mark.entry);
  mark.head.list_op_pending = nullptr;
  if (!nameList(&mark.head, sizeof mark.head)) return false;
  mark.word = word;
  mark.thread = self;
  // The list is named before the id is written: a holder that dies between
  // the two leaves a word that does not name it, which sends lookers to the
  // lock, never a word that names a dead holder.
  wordAt(word).store(static_cast<uint32_t>(self), std::memory_order_release);
  return true;
}

void remarkHolder(uint32_t* word) {
  if (!isOurs() || mark.word != word) return;
  auto value = wordAt(word);
  if (value.load(std::memory_order_relaxed) != static_cast<uint32_t>(mark.thread))
    value.store(static_cast<uint32_t>(mark.thread), std::memory_order_release);
}

void unmarkHolder(uint32_t* word) {
  if (mark.word == nullptr || mark.word != word) return;
  if (!isThisProcesss()) {
    forget();  // the word and the list are the parent's
    return;
  }
  // Cleared first: should the marking thread die before its list is named
  // again, the system finds a word that is not its id, and changes nothing.
  // The list is emptied too, which any thread may do (it is this process's
  // memory, read by the system only as the marking thread ends), so the
  // system visits nothing once the word's page may go away.
  uint32_t expected = static_cast<uint32_t>(mark.thread);
  wordAt(word).compare_exchange_strong(expected, 0, std::memory_order_release, std::memory_order_relaxed);
  std::atomic_ref<robust_list*>(mark.head.list.next).store(&mark.head.list, std::memory_order_release);
  // Only the marking thread can name its own list again; let go from
  // another thread, the C library's list stays out of place until the
  // marking thread ends.
  if (threadId() == mark.thread) nameList(mark.before, mark.beforeLength);
  forget();
}

bool markSaysAlive(uint32_t word, pid_t pid) {
  // FUTEX_OWNER_DIED is what the system writes as the holder ends; waiters
  // are never recorded here, so a word with that bit was not written by a
  // holder either.
  constexpr uint32_t kNotAHolder = FUTEX_OWNER_DIED | FUTEX_WAITERS;
  return pid > 0 && (word & kNotAHolder) == 0 && (word & FUTEX_TID_MASK) == static_cast<uint32_t>(pid);
}

bool markSaysEnded(uint32_t word) { return word == FUTEX_OWNER_DIED; }

}  // namespace layer::desktop
