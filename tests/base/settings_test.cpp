// The DPI people may give the layer, read one way for every display.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "base/settings.h"

namespace {

struct DpiCase {
  const char* name;
  const char* text;
  std::optional<int> dpi;
};

class ParseDpiTest : public ::testing::TestWithParam<DpiCase> {};

TEST_P(ParseDpiTest, AcceptsANumberInRangeRounded) { EXPECT_EQ(layer::parseDpi(GetParam().text), GetParam().dpi); }

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDpiTest,
    ::testing::Values(DpiCase{"Reference", "96", 96}, DpiCase{"Doubled", "192", 192},
                      DpiCase{"FractionRoundsUp", "120.5", 121}, DpiCase{"FractionRoundsDown", "120.4", 120},
                      DpiCase{"LowestRounded", "47.5", 48}, DpiCase{"BelowLowest", "47.4", std::nullopt},
                      DpiCase{"HighestRounded", "480.4", 480}, DpiCase{"AboveHighest", "480.5", std::nullopt},
                      DpiCase{"Huge", "1e400", std::nullopt}, DpiCase{"NotANumber", "nan", std::nullopt},
                      DpiCase{"Word", "large", std::nullopt}, DpiCase{"TrailingText", "150dpi", std::nullopt},
                      DpiCase{"Empty", "", std::nullopt}),
    [](const ::testing::TestParamInfo<DpiCase>& info) { return std::string(info.param.name); });

TEST(DpiSettingTest, ComesFromDlgDpi) {
  setenv("DLG_DPI", "144", 1);
  EXPECT_EQ(layer::dpiSetting(), 144);
  unsetenv("DLG_DPI");
  EXPECT_EQ(layer::dpiSetting(), std::nullopt);
}

TEST(DpiSettingTest, ARefusedValueIsLeftOutAndSaidSo) {
  setenv("DLG_DPI", "huge", 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(layer::dpiSetting(), std::nullopt);
  const std::string said = ::testing::internal::GetCapturedStderr();
  unsetenv("DLG_DPI");
  EXPECT_NE(said.find("DLG_DPI \"huge\""), std::string::npos) << said;
}

}  // namespace
