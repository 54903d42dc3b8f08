// The shared hexadecimal texts: what the parser accepts, what it refuses and
// with which box, the display form and the bit row.
//
// The parser's boxes are recorded by a stand-in for MessageBoxA that the link
// puts in place of the real one (--wrap), so each case sees exactly the boxes
// it caused, their owner and their style, without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_shell.h"
#include "hex_text.h"

namespace {

struct RecordedBox {
  HWND owner;
  std::string text;
  std::string caption;
  UINT style;
};

std::vector<RecordedBox> recordedBoxes;

}  // namespace

extern "C" int __wrap_MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  recordedBoxes.push_back({owner, text, caption, style});
  return IDOK;
}

namespace {

// Any handle will do as the owner; the parser never uses it otherwise.
HWND const kOwnerDialog = reinterpret_cast<HWND>(0x1234);

const char kTooLongCaption[] = "Errore 0";
const char kTooLongText[] = "Il valore nel registro selezionato\neccede in lunghezza";
const char kEmptyCaption[] = "Errore 1";
const char kEmptyText[] = "Inserire il valore nel registro selezionato";
const char kNotHexCaption[] = "Errore 2";
const char kNotHexText[] = "Il valore nel registro non \xE8 Esadecimale";

// A value no case below produces, left in parsedValue before each parse.
constexpr DWORD kEarlierValue = 0x5A5A5A5A;

class ParseHexDwordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogHandle = kOwnerDialog;
    recordedBoxes.clear();
    parsedValue = kEarlierValue;
  }
  BOOL parse(const std::string& text) { return parseHexDword(static_cast<UINT>(text.size()), text.c_str()); }
};

struct AcceptedCase {
  const char* text;
  DWORD value;
};

class AcceptedTextTest : public ParseHexDwordTest, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(AcceptedTextTest, ParsesToItsValueWithoutABox) {
  EXPECT_EQ(parse(GetParam().text), 1);
  EXPECT_EQ(parsedValue, GetParam().value);
  EXPECT_TRUE(recordedBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(EdgeTexts, AcceptedTextTest,
                         ::testing::Values(AcceptedCase{"0", 0}, AcceptedCase{"0000", 0}, AcceptedCase{"00000000", 0},
                                           AcceptedCase{"1A", 26}, AcceptedCase{"1a", 26}, AcceptedCase{"001A", 26},
                                           AcceptedCase{"ffffffff", 4294967295u}, AcceptedCase{"FFFFFFFF", 4294967295u},
                                           AcceptedCase{"80000000", 2147483648u}, AcceptedCase{"12345678", 0x12345678u},
                                           AcceptedCase{"9aBcDeF0", 0x9ABCDEF0u}, AcceptedCase{"7", 7}));

struct RefusedCase {
  const char* text;
  const char* caption;
  const char* message;
};

class RefusedTextTest : public ParseHexDwordTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTextTest, ShowsExactlyOneOwnedBoxAndKeepsTheEarlierValue) {
  EXPECT_EQ(parse(GetParam().text), 0);
  EXPECT_EQ(parsedValue, kEarlierValue);
  ASSERT_EQ(recordedBoxes.size(), 1u);
  EXPECT_EQ(recordedBoxes[0].caption, GetParam().caption);
  EXPECT_EQ(recordedBoxes[0].text, GetParam().message);
  EXPECT_EQ(recordedBoxes[0].owner, kOwnerDialog);
  EXPECT_EQ(recordedBoxes[0].style, static_cast<UINT>(MB_OK));
}

INSTANTIATE_TEST_SUITE_P(
    EdgeTexts, RefusedTextTest,
    ::testing::Values(RefusedCase{"", kEmptyCaption, kEmptyText},
                      RefusedCase{"123456789", kTooLongCaption, kTooLongText},
                      // Length comes first: nine bad characters are still "too long".
                      RefusedCase{"GGGGGGGGG", kTooLongCaption, kTooLongText},
                      // A field holds at most 14 characters when it is read.
                      RefusedCase{"00000000000000", kTooLongCaption, kTooLongText},
                      RefusedCase{"0x1A", kNotHexCaption, kNotHexText}, RefusedCase{" 1A", kNotHexCaption, kNotHexText},
                      RefusedCase{"-1", kNotHexCaption, kNotHexText}, RefusedCase{"1:", kNotHexCaption, kNotHexText},
                      RefusedCase{"1G", kNotHexCaption, kNotHexText}, RefusedCase{"GGGG", kNotHexCaption, kNotHexText},
                      RefusedCase{"@", kNotHexCaption, kNotHexText}, RefusedCase{"[", kNotHexCaption, kNotHexText},
                      RefusedCase{"`", kNotHexCaption, kNotHexText}, RefusedCase{"g", kNotHexCaption, kNotHexText},
                      RefusedCase{"A\xE8", kNotHexCaption, kNotHexText},
                      RefusedCase{"\xC1", kNotHexCaption, kNotHexText}));

TEST_F(ParseHexDwordTest, ExaminesOnlyTheCountedCharacters) {
  EXPECT_EQ(parseHexDword(2, "1AZZ"), 1);
  EXPECT_EQ(parsedValue, 26u);
  EXPECT_TRUE(recordedBoxes.empty());
}

TEST_F(ParseHexDwordTest, RefusalKeepsTheLastSuccessfulResult) {
  ASSERT_EQ(parse("1F"), 1);
  ASSERT_EQ(parse("1G"), 0);
  ASSERT_EQ(parse(""), 0);
  EXPECT_EQ(parsedValue, 0x1Fu);
  EXPECT_EQ(recordedBoxes.size(), 2u);
}

TEST(DisplayFormTest, WritesUpperCaseWithoutLeadingZeros) {
  struct Case {
    DWORD value;
    const char* text;
  };
  for (const Case& c : {Case{0, "0"}, Case{26, "1A"}, Case{4294967295u, "FFFFFFFF"}, Case{0x0000ABCu, "ABC"},
                        Case{0x80000000u, "80000000"}}) {
    char text[kDisplayFormSize] = {};
    EXPECT_EQ(writeDisplayForm(c.value, text), static_cast<int>(std::string(c.text).size()));
    EXPECT_STREQ(text, c.text);
  }
}

TEST_F(ParseHexDwordTest, AcceptedTextComesBackInTheDisplayForm) {
  ASSERT_EQ(parse("001a"), 1);
  char text[kDisplayFormSize] = {};
  writeDisplayForm(parsedValue, text);
  EXPECT_STREQ(text, "1A");
}

// The row plus one guard byte, to see that nothing is written past it.
std::string bitRowOf(DWORD value) {
  char row[kBitRowLength + 1];
  row[kBitRowLength] = '#';
  BitString(value, row);
  EXPECT_EQ(row[kBitRowLength], '#');
  return std::string(row, kBitRowLength);
}

TEST(BitStringTest, WritesThirtyThreePlacesLeastSignificantFirst) {
  EXPECT_EQ(bitRowOf(5), "101" + std::string(30, '0'));
  EXPECT_EQ(bitRowOf(2147483648u), std::string(31, '0') + "10");
  EXPECT_EQ(bitRowOf(0), std::string(33, '0'));
  EXPECT_EQ(bitRowOf(0xFFFFFFFFu), std::string(32, '1') + "0");
  EXPECT_EQ(bitRowOf(0x80001u), "1" + std::string(18, '0') + "1" + std::string(13, '0'));
}

}  // namespace
