// The library against the host processor: on the same words, every result
// word and every flag the instruction defines must agree. Flags the processor
// leaves undefined are the library's own choice and are checked by the worked
// cases instead.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host_cpu.h"
#include "kelvane_library.h"

namespace kelvane_test {
namespace {

// Values where carries, signs, parity and count masking change; they double as
// counts 0, 1, 31, 32 and 33 for the shifts.
constexpr uint32_t kEdgeValues[] = {
    0x00000000, 0x00000001, 0x00000002, 0x0000000F, 0x00000010, 0x0000001F, 0x00000020, 0x00000021, 0x0000007F,
    0x00000080, 0x000000FF, 0x00010000, 0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFE, 0xFFFFFFFF,
};

constexpr int kRandomPairsPerOperation = 300000;
constexpr uint32_t kSeed = 0x6B656C76u;
// Mismatches reported in full; the rest are only counted.
constexpr int kReportedMismatches = 5;

// Tallies disagreements so that a broken operation reports a few clear
// examples instead of hundreds of thousands of failures.
class HostComparison {
 public:
  explicit HostComparison(Operation op) : op_(op) {}

  void compare(KelvaneLibrary& library, uint32_t first, uint32_t second) {
    if (faultsOnHost(op_, first, second)) {
      return;
    }
    Words ours = library.run(op_, first, second);
    Words host = runOnHost(op_, first, second);
    uint32_t defined = definedFlagsOf(op_, second);
    bool agree = ours.first == host.first && ours.second == host.second &&
                 (ours.flags & defined) == (host.flags & defined) && (ours.flags & ~kStatusFlags) == 0;
    if (!agree && ++mismatches_ <= kReportedMismatches) {
      ADD_FAILURE() << procedureNameOf(op_) << " on " << std::hex << first << ", " << second << ": library "
                    << describe(ours) << ", host " << describe(host) << ", defined flags " << defined;
    }
  }

  int mismatches() const { return mismatches_; }

 private:
  Operation op_;
  int mismatches_ = 0;
};

// Mostly uniform words, with edge values and words of every magnitude mixed
// in, so that small quotients, short products and zero results come up too.
uint32_t drawWord(std::mt19937& random) {
  constexpr uint32_t kKinds = 4;
  switch (random() % kKinds) {
    case 0: return kEdgeValues[random() % std::size(kEdgeValues)];
    case 1: {
      uint32_t word = random() >> (random() % 32);
      return random() % 2 == 0 ? word : 0u - word;
    }
    default: return random();
  }
}

class KelvaneAgainstHost : public testing::TestWithParam<Operation> {
 protected:
  void SetUp() override {
    if (!isHostCpuAvailable()) {
      GTEST_SKIP() << "the reference instructions run only on an x86-64 host";
    }
    ASSERT_TRUE(library_.isOpen()) << library_.lastError();
    ASSERT_NE(library_.findProcedure(GetParam()), nullptr) << library_.lastError();
  }

  KelvaneLibrary library_;
};

TEST_P(KelvaneAgainstHost, AgreesOnEveryPairOfEdgeValues) {
  HostComparison comparison(GetParam());
  for (uint32_t first : kEdgeValues) {
    for (uint32_t second : kEdgeValues) {
      comparison.compare(library_, first, second);
    }
  }
  EXPECT_EQ(comparison.mismatches(), 0);
}

TEST_P(KelvaneAgainstHost, AgreesOnRandomPairs) {
  HostComparison comparison(GetParam());
  std::mt19937 random(kSeed + static_cast<uint32_t>(GetParam()));
  for (int i = 0; i < kRandomPairsPerOperation; ++i) {
    uint32_t first = drawWord(random);
    uint32_t second = drawWord(random);
    comparison.compare(library_, first, second);
  }
  EXPECT_EQ(comparison.mismatches(), 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, KelvaneAgainstHost, testing::ValuesIn(kAllOperations),
                         [](const auto& info) { return instructionNameOf(info.param); });

}  // namespace
}  // namespace kelvane_test
