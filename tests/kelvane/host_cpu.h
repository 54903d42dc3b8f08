// The host processor's own instructions, run on the same words as the library
// procedures, as the reference the library is checked against.
#pragma once

#include <cstdint>

#include "kelvane_library.h"

namespace kelvane_test {

// The six status flags at their EFLAGS positions.
inline constexpr uint32_t kStatusFlags = 0x8D5u;

// True when the tests run on an x86-64 processor that can serve as reference.
bool isHostCpuAvailable();

// Runs the instruction of `op` with all six status flags clear beforehand and
// returns the words as the library would leave them, with the status flags
// afterwards. Idiv sign-extends `first` into EDX:EAX first; the caller must not
// pass a pair on which the instruction faults. Only valid when
// isHostCpuAvailable().
Words runOnHost(Operation op, uint32_t first, uint32_t second);

// The flags the instruction defines for this count or operands; the others
// are undefined on the processor and are not compared with it.
uint32_t definedFlagsOf(Operation op, uint32_t second);

// Whether the instruction would fault on this pair (Idiv only).
bool faultsOnHost(Operation op, uint32_t first, uint32_t second);

}  // namespace kelvane_test
