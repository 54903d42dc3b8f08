// Keeps a cut table file from killing the program. The table is mapped,
// and another process of the user may cut the file short at any moment; an
// access to a page past the new end raises SIGBUS, which would end the
// program. No size check can prevent that, as the cut may come between the
// check and the access. So the mappings of tables are guarded: a SIGBUS on
// one of their pages puts a page of zeros in its place, in this process
// only, and the access goes on reading zeros (a free record, to every
// reader) or writing into nothing. The table counts such faults; its next
// look finds the file cut (out of reach) or whole again (then it maps the
// file afresh and the process publishes its windows again).
//
// A SIGBUS anywhere else goes to the handler that was there before, or
// ends the program as it always would.
#pragma once

#include <cstddef>
#include <cstdint>

namespace layer::desktop {

// Registers or forgets a mapping of a table; the handler is installed on
// the first registration. At most a few tables are mapped at once.
bool guardMapping(const void* base, size_t size);
void unguardMapping(const void* base);

// How many faults on guarded mappings this process has repaired so far.
uint64_t guardedFaultCount();

}  // namespace layer::desktop
