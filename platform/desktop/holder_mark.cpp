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

// Whether the mark this process's memory records is really this thread's.
// A forked child has a copy of the parent's record, but the system gave it
// no list of ours.
bool isOurs() { return mark.word != nullptr && mark.thread == threadId(); }

}  // namespace

bool markHolder(uint32_t* word) {
  if (word == nullptr || (reinterpret_cast<uintptr_t>(word) % alignof(uint32_t)) != 0) return false;
  const pid_t self = threadId();
  if (self != getpid()) return false;
  if (isOurs()) return mark.word == word;
  void* before = nullptr;
  size_t length = 0;
  if (syscall(SYS_get_robust_list, 0, &before, &length) != 0) return false;
  // The copy a fork left behind names the parent's list; this process's own
  // was named afresh by the C library in the child.
  mark.before = static_cast<robust_list_head*>(before);
  mark.beforeLength = length;
  mark.entry.next = &mark.head.list;
  mark.head.list.next = &mark.entry;
  mark.head.futex_offset = reinterpret_cast<char*>(word) - reinterpret_cast<char*>(&mark.entry);
  mark.head.list_op_pending = nullptr;
  if (!nameList(&mark.head, sizeof mark.head)) {
    mark.word = nullptr;
    return false;
  }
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
  if (!isOurs()) {
    // A forked child's copy: the word is the parent's, and so is the list.
    mark.word = nullptr;
    return;
  }
  // Cleared first: should this thread die before its list is named again,
  // the system finds a word that is not its id, and changes nothing.
  uint32_t expected = static_cast<uint32_t>(mark.thread);
  wordAt(word).compare_exchange_strong(expected, 0, std::memory_order_release, std::memory_order_relaxed);
  mark.head.list.next = &mark.head.list;
  if (mark.before != nullptr) nameList(mark.before, mark.beforeLength);
  mark.word = nullptr;
  mark.thread = 0;
}

bool isHolderMarked(const uint32_t* word) { return isOurs() && mark.word == word; }

bool markSaysAlive(uint32_t word, pid_t pid) {
  // FUTEX_OWNER_DIED is what the system writes as the holder ends; waiters
  // are never recorded here, so a word with that bit was not written by a
  // holder either.
  constexpr uint32_t kNotAHolder = FUTEX_OWNER_DIED | FUTEX_WAITERS;
  return pid > 0 && (word & kNotAHolder) == 0 && (word & FUTEX_TID_MASK) == static_cast<uint32_t>(pid);
}

}  // namespace layer::desktop
