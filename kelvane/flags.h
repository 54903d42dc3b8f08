// The six status flags at their EFLAGS bit positions, and the rules that set
// three of them from a result in the same way for every operation.
#pragma once

#include <bit>
#include <cstdint>

namespace kelvane {

constexpr uint32_t kCarryFlag = 1u << 0;
constexpr uint32_t kParityFlag = 1u << 2;
constexpr uint32_t kAuxCarryFlag = 1u << 4;
constexpr uint32_t kZeroFlag = 1u << 6;
constexpr uint32_t kSignFlag = 1u << 7;
constexpr uint32_t kOverflowFlag = 1u << 11;

// The flags before every instruction: the library has no earlier state, so an
// instruction that leaves a flag alone leaves it clear.
constexpr uint32_t kNoFlags = 0;

constexpr uint32_t kSignBit = 0x80000000u;
constexpr uint32_t kLowByteMask = 0xFFu;
// AF reports a carry or borrow across the low nibble, seen in bit 4.
constexpr uint32_t kNibbleCarryBit = 0x10u;
// Shift and rotate counts keep only their low five bits, as for 32-bit operands.
constexpr uint32_t kCountMask = 0x1Fu;
constexpr int kWordBits = 32;

constexpr uint32_t flagIf(bool condition, uint32_t flag) { return condition ? flag : kNoFlags; }

constexpr bool isNegative(uint32_t word) { return (word & kSignBit) != 0; }

// PF counts the set bits of the low byte only and is set when that count is even.
constexpr uint32_t parityFlagOf(uint32_t result) {
  return flagIf(std::popcount(result & kLowByteMask) % 2 == 0, kParityFlag);
}

// SF, ZF and PF as every result-producing instruction sets them.
constexpr uint32_t resultFlagsOf(uint32_t result) {
  return flagIf(isNegative(result), kSignFlag) | flagIf(result == 0, kZeroFlag) | parityFlagOf(result);
}

}  // namespace kelvane
