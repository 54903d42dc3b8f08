// Standard input, output and error as dlgctl finds them. A stream the
// caller closed must fail as such, loudly: on a POSIX system the descriptor
// would otherwise be the next one the client opens (a connection to a
// program), and an answer meant for standard output would go to the
// program instead. Windows hands out no such numbers, so there is nothing
// to hold there.
#pragma once

namespace dlgctl {

#ifdef _WIN32
inline void holdClosedStandardStreams() {}
#else
// Puts a stand-in on each of the three descriptors that is closed, one that
// every read or write fails on (EBADF), as it would on the closed one.
void holdClosedStandardStreams();
#endif

}  // namespace dlgctl
