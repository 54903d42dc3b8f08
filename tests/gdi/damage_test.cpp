// The damage list keeps separate changes separate, folds what overlaps or
// nearly touches into one rectangle, and never grows past its limit.
#include "gdi/damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

using namespace layer;

namespace layer {
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
}  // namespace layer

namespace {

std::vector<Rect> sorted(std::span<const Rect> rects) {
  std::vector<Rect> out(rects.begin(), rects.end());
  std::sort(out.begin(), out.end(),
            [](const Rect& a, const Rect& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
  return out;
}

struct DamageCase {
  const char* name;
  std::vector<Rect> added;
  std::vector<Rect> expected;  // sorted by top, then left
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamageListTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamageListTest, KeepsTheChangedAreas) {
  DamageList damage;
  for (const Rect& r : GetParam().added) damage.add(r);
  EXPECT_EQ(sorted(damage.rects()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamageListTest,
    ::testing::Values(
        DamageCase{"EmptyIsIgnored", {Rect{}, Rect{5, 5, 5, 9}}, {}},
        DamageCase{
            "FarApartStaySeparate", {{0, 0, 10, 10}, {100, 100, 120, 110}}, {{0, 0, 10, 10}, {100, 100, 120, 110}}},
        DamageCase{"OverlappingMerge", {{0, 0, 10, 10}, {5, 5, 20, 20}}, {{0, 0, 20, 20}}},
        DamageCase{"ContainedIsAbsorbed", {{0, 0, 50, 50}, {10, 10, 20, 20}}, {{0, 0, 50, 50}}},
        DamageCase{"ContainingSwallowsTheSmaller", {{10, 10, 20, 20}, {0, 0, 50, 50}}, {{0, 0, 50, 50}}},
        DamageCase{"NeighboursOnARowMerge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        // The third bridges the first two, which then join it.
        DamageCase{"ABridgeFoldsBothSides", {{0, 0, 10, 10}, {40, 0, 50, 10}, {5, 0, 45, 10}}, {{0, 0, 50, 10}}},
        // A small gap wastes fewer pixels than a second request costs.
        DamageCase{"ANarrowGapIsBridged", {{0, 0, 10, 10}, {12, 0, 20, 10}}, {{0, 0, 20, 10}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamageList, StaysWithinItsLimitAndCoversEverything) {
  DamageList damage;
  std::vector<Rect> added;
  // A grid of small cells far enough apart that none merges on its own.
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) added.push_back(Rect{x * 100, y * 100, x * 100 + 8, y * 100 + 8});
  }
  for (const Rect& r : added) damage.add(r);
  EXPECT_LE(damage.rects().size(), DamageList::kMaxRects);
  for (const Rect& r : added) {
    const bool covered =
        std::any_of(damage.rects().begin(), damage.rects().end(), [&](const Rect& d) { return d.intersected(r) == r; });
    EXPECT_TRUE(covered) << "lost " << r.left << "," << r.top;
  }
  // What is left never overlaps, so no pixel is sent twice.
  for (size_t a = 0; a < damage.rects().size(); ++a) {
    for (size_t b = a + 1; b < damage.rects().size(); ++b) {
      EXPECT_TRUE(damage.rects()[a].intersected(damage.rects()[b]).isEmpty()) << a << " and " << b;
    }
  }
  EXPECT_EQ(damage.bounds(), (Rect{0, 0, 408, 408}));
  damage.clear();
  EXPECT_TRUE(damage.isEmpty());
}

TEST(DamageList, CountsPixelsOfSeparateRectangles) {
  DamageList damage;
  damage.add({0, 0, 10, 10});
  damage.add({200, 0, 210, 5});
  EXPECT_EQ(damage.pixelCount(), 150);
  EXPECT_EQ(damage.bounds(), (Rect{0, 0, 210, 10}));
}

}  // namespace
