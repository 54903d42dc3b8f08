/*
 * Runs single x86 instructions on the processor itself, so that a test can hold the library's
 * results against them. A comparison first asks faultsOnHost, because a faulting divide would end
 * the test process, then calls runOnHost and masks both flag words with definedFlagsOf. The flag
 * and fault rules are plain arithmetic and compile everywhere, while the inline assembly is built
 * only for x86-64. Elsewhere isHostCpuAvailable returns false and runOnHost just hands its input
 * back.
 */
#include "host_cpu.h"

namespace kelvane_test {

namespace {

constexpr uint32_t kAuxCarry = 0x10u;
constexpr uint32_t kOverflow = 0x800u;
constexpr uint32_t kCarryAndOverflow = 0x801u;
constexpr uint32_t kCountMask = 0x1Fu;
constexpr uint32_t kSmallestSigned = 0x80000000u;
constexpr uint32_t kMinusOne = 0xFFFFFFFFu;

// Expects a count already masked to 0..31. A nonzero shift leaves AF undefined, and OF is defined
// only for a count of 1: count 1 gives 0x8D5 without 0x10, which is 0x8C5, and count 4 also loses
// 0x800, giving 0x0C5.
uint32_t shiftDefinedFlags(uint32_t count) {
  if (count == 0) {
    // A zero count changes no flag, so all six still hold their cleared state and can be compared.
    return kStatusFlags;
  }
  uint32_t defined = kStatusFlags & ~kAuxCarry;
  return count == 1 ? defined : defined & ~kOverflow;
}

// Rotates leave SF, ZF, AF and PF alone, so those stay defined (and clear).
uint32_t rotateDefinedFlags(uint32_t count) { return count <= 1 ? kStatusFlags : kStatusFlags & ~kOverflow; }

}  // namespace

uint32_t definedFlagsOf(Operation op, uint32_t second) {
  switch (op) {
    case Operation::Or:
    case Operation::Xor:
    case Operation::And:
    case Operation::Test: return kStatusFlags & ~kAuxCarry;
    // NOT touches no flag, so the zeros set beforehand must still be there; the three below it set
    // all six.
    case Operation::Not:
    case Operation::Add:
    case Operation::Sub:
    case Operation::Cmp: return kStatusFlags;
    case Operation::Imul: return kCarryAndOverflow;
    // With a mask of zero only the quotient and remainder are compared with the host.
    case Operation::Idiv: return 0;
    case Operation::Shl:
    // Masking comes first because the processor does the same: 33 becomes 1, so OF still counts,
    // and 32 becomes 0.
    case Operation::Shr: return shiftDefinedFlags(second & kCountMask);
    case Operation::Rol:
    case Operation::Ror: return rotateDefinedFlags(second & kCountMask);
  }
  return 0;
}

bool faultsOnHost(Operation op, uint32_t first, uint32_t second) {
  // The second pair is -2^31 / -1 = 2^31, one more than a signed 32-bit quotient can hold, so it
  // faults just as a zero divisor does.
  return op == Operation::Idiv && (second == 0 || (first == kSmallestSigned && second == kMinusOne));
}

}  // namespace kelvane_test

#if defined(__x86_64__)

namespace kelvane_test {

namespace {

// Each helper clears the six status flags, runs one instruction and reads the
// flags back. The stack pointer first steps over the 128-byte red zone, where
// the compiler may keep locals that pushfq would otherwise overwrite.
#define KELVANE_CLEAR_FLAGS               \
  "lea -128(%%rsp), %%rsp\n\t"            \
  "pushfq\n\t"                            \
  "andq $-2262, (%%rsp)\n\t" /* ~0x8D5 */ \
  "popfq\n\t"
// The final LEA undoes the 128-byte step made by the clearing macro, so the two must be used as a
// pair around the instruction.
#define KELVANE_READ_FLAGS \
  "pushfq\n\t"             \
  "popq %[flags]\n\t"      \
  "lea 128(%%rsp), %%rsp\n\t"

// Operands must stay in registers: the stack pointer is 128 bytes lower while the instruction
// runs, so a memory operand addressed from it would miss its place. TEST and CMP write no target,
// so for them `first` comes back unchanged.
#define KELVANE_HOST_BINARY(function, instruction)                                              \
  Words function(uint32_t first, uint32_t second) {                                             \
    uint64_t flags;                                                                             \
    asm volatile(KELVANE_CLEAR_FLAGS instruction " %[source], %[target]\n\t" KELVANE_READ_FLAGS \
                 : [target] "+r"(first), [flags] "=&r"(flags)                                   \
                 : [source] "r"(second)                                                         \
                 : "cc", "memory");                                                             \
    return {first, second, static_cast<uint32_t>(flags) & kStatusFlags};                        \
  }

// These forms take their count from CL. The processor masks it itself, while `second` is returned
// whole: 33 shifts once and comes back as 33.
#define KELVANE_HOST_SHIFT(function, instruction)                                          \
  Words function(uint32_t first, uint32_t second) {                                        \
    uint64_t flags;                                                                        \
    asm volatile(KELVANE_CLEAR_FLAGS instruction " %%cl, %[target]\n\t" KELVANE_READ_FLAGS \
                 : [target] "+r"(first), [flags] "=&r"(flags)                              \
                 : "c"(static_cast<uint8_t>(second))                                       \
                 : "cc", "memory");                                                        \
    return {first, second, static_cast<uint32_t>(flags) & kStatusFlags};                   \
  }

KELVANE_HOST_BINARY(hostOr, "orl")
KELVANE_HOST_BINARY(hostXor, "xorl")
KELVANE_HOST_BINARY(hostAnd, "andl")
KELVANE_HOST_BINARY(hostTest, "testl")
KELVANE_HOST_BINARY(hostAdd, "addl")
KELVANE_HOST_BINARY(hostSub, "subl")
KELVANE_HOST_BINARY(hostCmp, "cmpl")
KELVANE_HOST_SHIFT(hostShl, "shll")
KELVANE_HOST_SHIFT(hostShr, "shrl")
KELVANE_HOST_SHIFT(hostRol, "roll")
KELVANE_HOST_SHIFT(hostRor, "rorl")

Words hostNot(uint32_t first, uint32_t second) {
  uint64_t flags;
  asm volatile(KELVANE_CLEAR_FLAGS "notl %[target]\n\t" KELVANE_READ_FLAGS
               : [target] "+r"(first), [flags] "=&r"(flags)
               :
               : "cc", "memory");
  return {first, second, static_cast<uint32_t>(flags) & kStatusFlags};
}

// One-operand IMUL: EDX:EAX = EAX * source.
Words hostImul(uint32_t first, uint32_t second) {
  uint64_t flags;
  uint32_t high;
  // The high half is returned as the second word. 0x10000 * 0x10000 = 2^32 gives low 0 and high 1,
  // with CF and OF set because the low half alone cannot hold the product.
  asm volatile(KELVANE_CLEAR_FLAGS "imull %[source]\n\t" KELVANE_READ_FLAGS
               : "+a"(first), "=&d"(high), [flags] "=&r"(flags)
               : [source] "r"(second)
               : "cc", "memory");
  return {first, high, static_cast<uint32_t>(flags) & kStatusFlags};
}

// CDQ sign-extends EAX into EDX, then IDIV leaves the quotient in EAX and the
// remainder in EDX.
Words hostIdiv(uint32_t first, uint32_t second) {
  uint64_t flags;
  uint32_t remainder;
  // EDX is marked early-clobber because CLTD overwrites it before IDIVL reads the divisor; without
  // the mark the compiler could place `second` there. Example: 0xFFFFFFF9 / 2 is -7 / 2, which
  // truncates to -3 (0xFFFFFFFD) with remainder -1 (0xFFFFFFFF).
  asm volatile(KELVANE_CLEAR_FLAGS "cltd\n\tidivl %[source]\n\t" KELVANE_READ_FLAGS
               : "+a"(first), "=&d"(remainder), [flags] "=&r"(flags)
               : [source] "r"(second)
               : "cc", "memory");
  return {first, remainder, static_cast<uint32_t>(flags) & kStatusFlags};
}

#undef KELVANE_HOST_SHIFT
#undef KELVANE_HOST_BINARY
#undef KELVANE_READ_FLAGS
#undef KELVANE_CLEAR_FLAGS

}  // namespace

bool isHostCpuAvailable() { return true; }

Words runOnHost(Operation op, uint32_t first, uint32_t second) {
  switch (op) {
    case Operation::Or: return hostOr(first, second);
    case Operation::Xor: return hostXor(first, second);
    case Operation::And: return hostAnd(first, second);
    case Operation::Test: return hostTest(first, second);
    case Operation::Not: return hostNot(first, second);
    case Operation::Add: return hostAdd(first, second);
    case Operation::Sub: return hostSub(first, second);
    case Operation::Cmp: return hostCmp(first, second);
    case Operation::Imul: return hostImul(first, second);
    case Operation::Idiv: return hostIdiv(first, second);
    case Operation::Shl: return hostShl(first, second);
    case Operation::Shr: return hostShr(first, second);
    case Operation::Rol: return hostRol(first, second);
    case Operation::Ror: return hostRor(first, second);
  }
  // Reached only by a value outside the enum.
  return {first, second, 0};
}

}  // namespace kelvane_test

#else

namespace kelvane_test {

// Other processors have no such instructions; every caller skips first.
bool isHostCpuAvailable() { return false; }

Words runOnHost(Operation, uint32_t first, uint32_t second) { return {first, second, 0}; }

}  // namespace kelvane_test

#endif
