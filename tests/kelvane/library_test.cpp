// The built library, called through its exported names: every name resolves,
// and hand-worked cases give the words and flags the calculator must show,
// including the library's own choices where the processor defines nothing.
#include <gtest/gtest.h>

#include "kelvane_library.h"

namespace kelvane_test {
namespace {

// Flag bits, to write the expected flags of a case readably.
constexpr uint32_t C = 0x001;
constexpr uint32_t P = 0x004;
constexpr uint32_t A = 0x010;
constexpr uint32_t Z = 0x040;
constexpr uint32_t S = 0x080;
constexpr uint32_t O = 0x800;

TEST(KelvaneExports, EveryProcedureResolvesByItsName) {
  KelvaneLibrary library;
  ASSERT_TRUE(library.isOpen()) << library.lastError();
  for (Operation op : kAllOperations) {
    EXPECT_NE(library.findProcedure(op), nullptr) << procedureNameOf(op) << ": " << library.lastError();
  }
}

struct WorkedCase {
  const char* name;
  Operation op;
  uint32_t first;
  uint32_t second;
  Words expected;
};

void PrintTo(const WorkedCase& worked, std::ostream* out) { *out << worked.name; }

class KelvaneWorkedCase : public testing::TestWithParam<WorkedCase> {};

TEST_P(KelvaneWorkedCase, GivesTheExpectedWordsAndFlags) {
  KelvaneLibrary library;
  ASSERT_TRUE(library.isOpen()) << library.lastError();
  const WorkedCase& worked = GetParam();
  ASSERT_NE(library.findProcedure(worked.op), nullptr) << library.lastError();
  Words actual = library.run(worked.op, worked.first, worked.second);
  EXPECT_EQ(actual, worked.expected) << "got " << describe(actual) << ", want " << describe(worked.expected);
}

// What the calculator's users see for the everyday cases.
const WorkedCase kEverydayCases[] = {
    {"AddWrapsToZero", Operation::Add, 0xFFFFFFFF, 1, {0, 1, C | P | Z | A}},
    {"SubSmallFromLarger", Operation::Sub, 5, 3, {2, 3, 0}},
    {"SubBorrowsBelowZero", Operation::Sub, 0, 1, {0xFFFFFFFF, 1, C | P | A | S}},
    {"ShlByFour", Operation::Shl, 1, 4, {0x10, 4, 0}},
    {"CmpEqualLeavesFirstWord", Operation::Cmp, 0xFF, 0xFF, {0xFF, 0xFF, Z | P}},
    {"TestLeavesFirstWord", Operation::Test, 0xF0, 0x0F, {0xF0, 0x0F, Z | P}},
    {"NotOfZeroStoresNoFlags", Operation::Not, 0, 0, {0xFFFFFFFF, 0, 0}},
    {"NotTakesItsSecondByValue", Operation::Not, 0x12345678, 0x12345678, {0xEDCBA987, 0x12345678, 0}},
    {"ImulCarriesIntoHighHalf", Operation::Imul, 0x10000, 0x10000, {0, 1, C | O | Z | P}},
    {"ImulNegativeFitsInLowHalf", Operation::Imul, 0xFFFFFFFF, 0x80, {0xFFFFFF80, 0xFFFFFFFF, S}},
    {"ImulMinusOneSquared", Operation::Imul, 0xFFFFFFFF, 0xFFFFFFFF, {1, 0, 0}},
    {"ImulSmallestTimesTwo", Operation::Imul, 0x80000000, 2, {0, 0xFFFFFFFF, C | O | Z | P}},
    {"IdivSevenByTwo", Operation::Idiv, 7, 2, {3, 1, 0}},
    {"IdivNegativeDividend", Operation::Idiv, 0xFFFFFFF9, 2, {0xFFFFFFFD, 0xFFFFFFFF, 0}},
    {"IdivNegativeDivisor", Operation::Idiv, 7, 0xFFFFFFFE, {0xFFFFFFFD, 1, 0}},
    {"IdivSignExtendsTheDividend", Operation::Idiv, 0x80000000, 2, {0xC0000000, 0, 0}},
};
INSTANTIATE_TEST_SUITE_P(Everyday, KelvaneWorkedCase, testing::ValuesIn(kEverydayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Divisions on which the processor would fault leave both words and store no flags.
const WorkedCase kRefusedDivisions[] = {
    {"IdivByZero", Operation::Idiv, 0x1234, 0, {0x1234, 0, 0}},
    {"IdivZeroByZero", Operation::Idiv, 0, 0, {0, 0, 0}},
    {"IdivQuotientTooLarge", Operation::Idiv, 0x80000000, 0xFFFFFFFF, {0x80000000, 0xFFFFFFFF, 0}},
};
INSTANTIATE_TEST_SUITE_P(Refused, KelvaneWorkedCase, testing::ValuesIn(kRefusedDivisions),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts keep their low five bits: 32 acts as 0 and changes nothing, 33 acts as 1.
const WorkedCase kMaskedCounts[] = {
    {"ShlBy32ChangesNothing", Operation::Shl, 0x80000001, 32, {0x80000001, 32, 0}},
    {"ShlBy33ShiftsOnce", Operation::Shl, 0x80000001, 33, {2, 33, C | O}},
    {"ShrBy32ChangesNothing", Operation::Shr, 0x80000001, 32, {0x80000001, 32, 0}},
    {"ShrBy63ShiftsThirtyOne", Operation::Shr, 0x80000000, 63, {1, 63, O}},
    {"RolBy33RotatesOnce", Operation::Rol, 0x80000001, 33, {3, 33, C | O}},
    {"RorBy32ChangesNothing", Operation::Ror, 0x80000001, 32, {0x80000001, 32, 0}},
    {"RorBy0ChangesNothing", Operation::Ror, 0x12345678, 0, {0x12345678, 0, 0}},
};
INSTANTIATE_TEST_SUITE_P(Counts, KelvaneWorkedCase, testing::ValuesIn(kMaskedCounts),
                         [](const auto& info) { return std::string(info.param.name); });

// Flags that the processor leaves undefined, in the library's fixed rule: OF
// after any count as after a count of 1, AF clear after logic and shifts, SF,
// ZF and PF of Imul from the low half.
const WorkedCase kUndefinedFlagPolicy[] = {
    {"ShlOverflowIsTopBitXorCarry", Operation::Shl, 0x40000000, 2, {0, 2, C | O | Z | P}},
    {"ShlNoOverflowWhenTopBitEqualsCarry", Operation::Shl, 0x60000000, 2, {0x80000000, 2, C | S | P}},
    {"ShrOverflowIsOriginalTopBit", Operation::Shr, 0x80000000, 4, {0x08000000, 4, O | P}},
    {"RolOverflowIsTopBitXorCarry", Operation::Rol, 0x10000000, 3, {0x80000000, 3, O}},
    {"RorOverflowIsXorOfTopTwoBits", Operation::Ror, 0x3, 2, {0xC0000000, 2, C}},
    {"RorOverflowWhenTopTwoBitsDiffer", Operation::Ror, 0x4, 3, {0x80000000, 3, C | O}},
    {"ShlAuxCarryClear", Operation::Shl, 0x8, 1, {0x10, 1, 0}},
    {"AndAuxCarryClear", Operation::And, 0x1F, 0x0F, {0x0F, 0x0F, P}},
    {"XorAuxCarryClear", Operation::Xor, 0x0F, 0x1F, {0x10, 0x1F, 0}},
};
INSTANTIATE_TEST_SUITE_P(Policy, KelvaneWorkedCase, testing::ValuesIn(kUndefinedFlagPolicy),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvane_test
