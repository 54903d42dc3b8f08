// Shifts and rotates: Shl, Shr, Rol and Ror. The second word is the count.
//
// The count keeps its low five bits. A count of 0 changes neither the word nor
// any flag, so the flags word stays empty. For any other count CF holds the
// last bit shifted or rotated out, and OF follows the rule the processor
// defines for a count of 1, which this library applies to every count: the
// processor leaves OF undefined for longer shifts. Shifts set SF, ZF and PF
// from the result and clear AF, which the processor leaves undefined; rotates
// change only CF and OF.
#include <bit>

#include "flags.h"
#include "kelvane.h"

namespace {

using namespace kelvane;

constexpr uint32_t kLowBit = 1u;
constexpr uint32_t kSecondHighestBit = 0x40000000u;

int maskedCountOf(uint32_t count) { return static_cast<int>(count & kCountMask); }

uint32_t carryAndOverflowOf(bool carry, bool overflow) {
  return flagIf(carry, kCarryFlag) | flagIf(overflow, kOverflowFlag);
}

}  // namespace

void KELVANE_CALL ShlProcedure(uint32_t* first, uint32_t* second, uint32_t* flags) {
  int count = maskedCountOf(*second);
  *flags = kNoFlags;
  if (count == 0) {
    return;
  }
  uint32_t value = *first;
  uint32_t result = value << count;
  bool carry = ((value >> (kWordBits - count)) & kLowBit) != 0;
  *first = result;
  *flags = resultFlagsOf(result) | carryAndOverflowOf(carry, isNegative(result) != carry);
}

void KELVANE_CALL ShrProcedure(uint32_t* first, uint32_t* second, uint32_t* flags) {
  int count = maskedCountOf(*second);
  *flags = kNoFlags;
  if (count == 0) {
    return;
  }
  uint32_t value = *first;
  uint32_t result = value >> count;
  bool carry = ((value >> (count - 1)) & kLowBit) != 0;
  *first = result;
  // OF reports the sign bit that the shift took away.
  *flags = resultFlagsOf(result) | carryAndOverflowOf(carry, isNegative(value));
}

void KELVANE_CALL RolProcedure(uint32_t* first, uint32_t* second, uint32_t* flags) {
  int count = maskedCountOf(*second);
  *flags = kNoFlags;
  if (count == 0) {
    return;
  }
  uint32_t result = std::rotl(*first, count);
  // The bit rotated out of the top is the one that arrived at the bottom.
  bool carry = (result & kLowBit) != 0;
  *first = result;
  *flags = carryAndOverflowOf(carry, isNegative(result) != carry);
}

void KELVANE_CALL RorProcedure(uint32_t* first, uint32_t* second, uint32_t* flags) {
  int count = maskedCountOf(*second);
  *flags = kNoFlags;
  if (count == 0) {
    return;
  }
  uint32_t result = std::rotr(*first, count);
  // The bit rotated out of the bottom is the one that arrived at the top.
  bool carry = isNegative(result);
  bool secondHighest = (result & kSecondHighestBit) != 0;
  *first = result;
  *flags = carryAndOverflowOf(carry, carry != secondHighest);
}
