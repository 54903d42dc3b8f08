// Letter case in Windows-1252, as class names, captions and lstrcmpiA see it.
#include <gtest/gtest.h>

#include <string>

#include "base/case_fold.h"

namespace {

struct CaseCase {
  const char* name;
  std::string a;
  std::string b;
  int order;  // compareIgnoringCase(a, b)
};

class CaseFoldTest : public ::testing::TestWithParam<CaseCase> {};

TEST_P(CaseFoldTest, ComparesAndOrdersWithoutRegardToCase) {
  const CaseCase& c = GetParam();
  EXPECT_EQ(layer::compareIgnoringCase(c.a, c.b), c.order);
  EXPECT_EQ(layer::compareIgnoringCase(c.b, c.a), -c.order);
  EXPECT_EQ(layer::equalsIgnoringCase(c.a, c.b), c.order == 0);
  EXPECT_EQ(layer::FoldedText(c.a).equals(c.b), c.order == 0);
  EXPECT_EQ(layer::FoldedText(c.b).equals(c.a), c.order == 0);
  EXPECT_EQ(layer::foldCase(c.a) == layer::foldCase(c.b), c.order == 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, CaseFoldTest,
                         ::testing::Values(CaseCase{"AsciiLetters", "Button", "bUTTON", 0},
                                           CaseCase{"NoLetters", "#32770", "#32770", 0},
                                           CaseCase{"LatinOneCapital", "\xC9t\xE9", "\xE9T\xC9", 0},
                                           CaseCase{"CapitalsOfThe80Block", "\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", 0},
                                           CaseCase{"TimesIsNoCapitalOfDivide", "\xD7", "\xF7", -1},
                                           CaseCase{"LaterLetterSortsLater", "abc", "ABD", -1},
                                           CaseCase{"PrefixSortsFirst", "ab", "ABC", -1},
                                           CaseCase{"EmptySortsFirst", "", "a", -1},
                                           CaseCase{"CaseDoesNotDecideOrder", "B", "a", 1}),
                         [](const ::testing::TestParamInfo<CaseCase>& info) { return std::string(info.param.name); });

}  // namespace
