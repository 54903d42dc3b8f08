// Addition and subtraction: Add, Sub and Cmp. Every flag is defined by the
// instruction, so every flag is exact here.
#include "flags.h"
#include "kelvane.h"

namespace {

using namespace kelvane;

// AF: the carry or borrow out of bit 3 shows as a difference in bit 4
// between the result and the plain XOR of the operands.
uint32_t auxCarryOf(uint32_t left, uint32_t right, uint32_t result) {
  return flagIf(((left ^ right ^ result) & kNibbleCarryBit) != 0, kAuxCarryFlag);
}

uint32_t addFlagsOf(uint32_t left, uint32_t right, uint32_t sum) {
  bool carry = sum < left;
  // Signed overflow: both operands share a sign that the sum does not.
  bool overflow = isNegative((left ^ sum) & (right ^ sum));
  return resultFlagsOf(sum) | auxCarryOf(left, right, sum) | flagIf(carry, kCarryFlag) |
         flagIf(overflow, kOverflowFlag);
}

uint32_t subtractFlagsOf(uint32_t left, uint32_t right, uint32_t difference) {
  bool borrow = left < right;
  // Signed overflow: the operands differ in sign and the difference took the
  // sign of the subtrahend.
  bool overflow = isNegative((left ^ right) & (left ^ difference));
  return resultFlagsOf(difference) | auxCarryOf(left, right, difference) | flagIf(borrow, kCarryFlag) |
         flagIf(overflow, kOverflowFlag);
}

}  // namespace

void KELVANE_CALL AddProcedure(uint32_t* first, uint32_t* second, uint32_t* flags) {
  uint32_t sum = *first + *second;
  *flags = addFlagsOf(*first, *second, sum);
  *first = sum;
}

void KELVANE_CALL SubProcedure(uint32_t* first, uint32_t* second, uint32_t* flags) {
  uint32_t difference = *first - *second;
  *flags = subtractFlagsOf(*first, *second, difference);
  *first = difference;
}

// CMP is SUB without writing the destination.
void KELVANE_CALL CmpProcedure(uint32_t* first, uint32_t* second, uint32_t* flags) {
  *flags = subtractFlagsOf(*first, *second, *first - *second);
}
