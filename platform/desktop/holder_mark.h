// The holder's mark: a word in a slot's record that says, without a system
// call, that the slot's holder still lives. The holder writes its thread id
// there when it claims the slot, and the system itself changes the word as
// that thread ends, however it ends (killed, crashed, or replaced by exec),
// before the slot's lock is let go. So a looker that reads the holder's id
// there, unchanged, knows the holder lives at the cost of one memory read,
// and a first look at a desktop of hundreds of processes asks the system
// nothing about them.
//
// This is the system's robust-futex service (set_robust_list(2), and the
// kernel's robust-futex ABI): every thread may name one list of words that
// the system visits as the thread ends. A word holding the thread's id in
// its low 30 bits gets FUTEX_OWNER_DIED in place of the id. The list is
// this process's own, in its private memory. Only the word lives in the
// shared table, and nothing else there is trusted: another process
// scribbling the table can change what lookers believe (see below) but
// cannot make the holder or a looker read or write outside the table.
//
// Why not a process-shared robust pthread mutex: the C library keeps its
// list of held robust mutexes in the mutexes themselves, so the links would
// lie in the shared table, and unlocking follows them. Any process of the
// user could then make the holder write to an address of its choosing.
// Lookers never lock anything either: a read-only mapping can only read,
// and the word alone is the documented ABI.
//
// The limits, each falling back on the slot's lock (the truth, as before):
// - A thread names one list, and the C library names its own for each
//   thread. While a slot is marked, the marking thread's list is this one.
//   The library's list goes back in place when the slot is let go. The
//   library's list only matters for robust mutexes. Neither the programs nor
//   any library they load lock one; a thread that holds one when it claims
//   a slot does not mark it, and a robust mutex the thread locks meanwhile
//   would only miss being marked should the thread die holding it.
// - One slot per process is marked, and only by the process's first thread,
//   whose id is the process id that window records carry. Other slots, and
//   slots claimed by another thread (test programs), keep a word of 0, and
//   lookers ask their lock as before.
// - The system marks the word when the thread ends. A process whose first
//   thread ends while others run on is then asked about through the lock,
//   which still says it lives.
// - A forked child does not inherit the mark: the system gives a child no
//   list, and the C library names its own again in the child.
//
// A looker trusts the word only to say "alive": a word that does not name
// the record's process (marked ended, 0, anything else) sends it to the
// lock, and only the lock says that a holder ended. A word scribbled to name
// a process that ended can keep that process's windows listed, just as
// forged window records naming a live slot can today. The lock stays the
// judge wherever records are taken back or slots claimed.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace layer::desktop {

// Marks `word` (a slot record's) as held by this thread: the system marks
// it ended when the thread ends. False when the system offers no such list,
// when this is not the process's first thread, or when another slot of
// this process holds the mark; the word is then left as it is.
bool markHolder(uint32_t* word);
// Writes the holder's id into `word` again when this thread holds its mark
// and the word lost it (the table was cut and grown again).
void remarkHolder(uint32_t* word);
// Lets go of the mark at `word` if this thread holds it: the word is
// cleared and the thread's own list goes back in place. Called before the
// slot is let go and before the table is unmapped, so the system never
// visits a word that moved or went away.
void unmarkHolder(uint32_t* word);
// What a looker reads: true when `word` names `pid` as its live holder.
bool markSaysAlive(uint32_t word, pid_t pid);
// True when `word` is what the system leaves as the marked holder ends. A
// hint only (anyone may write it): the lock decides.
bool markSaysEnded(uint32_t word);

}  // namespace layer::desktop
