// Signed multiplication and division: Imul and Idiv, in the one-operand form
// whose destination is the register pair EDX:EAX. The first word plays EAX and
// the second word the source; afterwards the first word holds the low half or
// the quotient and the second word the high half or the remainder.
//
// IMUL defines only CF and OF (set when the high half is more than the sign
// extension of the low half); this library also sets SF, ZF and PF from the
// low half and clears AF. IDIV defines no flag, and this library clears all six.
#include <cstdint>
#include <limits>

#include "flags.h"
#include "kelvane.h"

namespace {

using namespace kelvane;

constexpr int64_t kSmallestQuotient = std::numeric_limits<int32_t>::min();
constexpr int64_t kLargestQuotient = std::numeric_limits<int32_t>::max();

// The processor faults where the quotient cannot be represented, so the
// library checks first and gives up without touching either word instead.
bool isDivisionRepresentable(int64_t dividend, int32_t divisor) {
  if (divisor == 0) {
    return false;
  }
  int64_t quotient = dividend / divisor;
  return quotient >= kSmallestQuotient && quotient <= kLargestQuotient;
}

}  // namespace

void KELVANE_CALL ImulProcedure(uint32_t* first, uint32_t* second, uint32_t* flags) {
  int64_t product = int64_t{static_cast<int32_t>(*first)} * static_cast<int32_t>(*second);
  uint32_t low = static_cast<uint32_t>(product);
  uint32_t high = static_cast<uint32_t>(static_cast<uint64_t>(product) >> kWordBits);
  bool overflow = product != int64_t{static_cast<int32_t>(low)};
  *first = low;
  *second = high;
  *flags = resultFlagsOf(low) | flagIf(overflow, kCarryFlag | kOverflowFlag);
}

// The calculator supplies no high half for the 64-bit dividend, so the first
// word is sign-extended into one, as CDQ would before the instruction.
void KELVANE_CALL IdivProcedure(uint32_t* first, uint32_t* second, uint32_t* flags) {
  int64_t dividend = static_cast<int32_t>(*first);
  int32_t divisor = static_cast<int32_t>(*second);
  *flags = kNoFlags;
  if (!isDivisionRepresentable(dividend, divisor)) {
    return;
  }
  // Both truncate toward zero, and the remainder takes the dividend's sign,
  // exactly as the instruction does.
  *first = static_cast<uint32_t>(dividend / divisor);
  *second = static_cast<uint32_t>(dividend % divisor);
}
