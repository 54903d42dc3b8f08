// Bitwise operations: Or, Xor, And, Test and Not.
//
// OR, XOR, AND and TEST clear CF and OF and set SF, ZF and PF from the result;
// the processor leaves AF undefined, and this library always clears it. NOT
// changes no flag, so the flags word it stores is empty.
#include "flags.h"
#include "kelvane.h"

namespace {

using kelvane::resultFlagsOf;

// CF, OF and AF all end up clear, so the result alone decides the flags.
uint32_t logicalFlagsOf(uint32_t result) { return resultFlagsOf(result); }

}  // namespace

void KELVANE_CALL OrProcedure(uint32_t* first, uint32_t* second, uint32_t* flags) {
  *first |= *second;
  *flags = logicalFlagsOf(*first);
}

void KELVANE_CALL XorProcedure(uint32_t* first, uint32_t* second, uint32_t* flags) {
  *first ^= *second;
  *flags = logicalFlagsOf(*first);
}

void KELVANE_CALL AndProcedure(uint32_t* first, uint32_t* second, uint32_t* flags) {
  *first &= *second;
  *flags = logicalFlagsOf(*first);
}

// TEST is AND without writing the destination.
void KELVANE_CALL TestProcedure(uint32_t* first, uint32_t* second, uint32_t* flags) {
  *flags = logicalFlagsOf(*first & *second);
}

// The second operand is passed by value and plays no part: NOT has one operand.
void KELVANE_CALL NotProcedure(uint32_t* first, uint32_t /*second*/, uint32_t* flags) {
  *first = ~*first;
  *flags = kelvane::kNoFlags;
}
