// The value model and its views: the bit toggles, SetZero and SetOne.
#include <string>

#include "bit_grid.h"
#include "resource.h"
#include "viewer_fixture.h"

namespace {

class BitGridTest : public ViewerDialogTest {
 protected:
  // Clicks bit k's box and checks that the grid, the binary string display
  // and the hex string display all show `expected` afterwards.
  void toggleAndExpect(int bit, DWORD expected, const char* hexText) {
    click(boxOfBit(bit));
    EXPECT_EQ(text(IDC_HEX_STRING), hexText) << "after bit " << bit;
    EXPECT_EQ(currentValue, expected) << "after bit " << bit;
    EXPECT_EQ(gridValue(), expected) << "after bit " << bit;
    EXPECT_EQ(text(IDC_BINARY_STRING), binaryTextOf(expected)) << "after bit " << bit;
  }
};

TEST_F(BitGridTest, TogglesFromZeroAddAndRemoveTheirBits) {
  toggleAndExpect(0, 0x1, "1");
  toggleAndExpect(19, 0x80001, "80001");
  toggleAndExpect(29, 0x20080001, "20080001");
  toggleAndExpect(19, 0x20000001, "20000001");
  toggleAndExpect(29, 0x1, "1");
  EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(BitGridTest, TheTopBitTogglesOnItsOwn) {
  toggleAndExpect(31, 0x80000000, "80000000");
  toggleAndExpect(31, 0, "0");
}

// Boxes whose ids do not follow the bit number still stand for their bit.
TEST_F(BitGridTest, EveryBoxStandsForItsOwnBit) {
  for (int bit = 0; bit < kBitCount; ++bit) {
    click(boxOfBit(bit));
    EXPECT_EQ(currentValue, DWORD{1} << bit) << "bit " << bit;
    EXPECT_EQ(gridValue(), DWORD{1} << bit) << "bit " << bit;
    click(boxOfBit(bit));
  }
  EXPECT_EQ(text(IDC_HEX_STRING), "0");
}

TEST_F(BitGridTest, SetOneThenClearingBitZeroShowsFFFFFFFE) {
  command(IDM_SETONE);
  EXPECT_EQ(gridValue(), 0xFFFFFFFFu);
  EXPECT_EQ(text(IDC_HEX_STRING), "FFFFFFFF");
  EXPECT_EQ(text(IDC_BINARY_STRING), binaryTextOf(0xFFFFFFFF));
  toggleAndExpect(0, 0xFFFFFFFE, "FFFFFFFE");
  EXPECT_EQ(text(IDC_BINARY_STRING).back(), '0');
}

TEST_F(BitGridTest, SetZeroClearsEverythingAfterSetOne) {
  command(IDM_SETONE);
  command(IDM_SETZERO);
  EXPECT_EQ(gridValue(), 0u);
  EXPECT_EQ(currentValue, 0u);
  EXPECT_EQ(text(IDC_HEX_STRING), "0");
  EXPECT_EQ(text(IDC_BINARY_STRING), binaryTextOf(0));
}

TEST_F(BitGridTest, SetZeroAndSetOneLeaveTheFieldsAndRadioButtonsAlone) {
  setText(IDC_ARRIVED, "12");
  setText(IDC_AUXILIARY, "ab");
  click(IDC_AUXILIARY_RADIO);
  command(IDM_SETONE);
  command(IDM_SETZERO);
  command(IDM_SETONE);
  EXPECT_EQ(text(IDC_ARRIVED), "12");
  EXPECT_EQ(text(IDC_AUXILIARY), "ab");
  EXPECT_TRUE(checked(IDC_AUXILIARY_RADIO));
  EXPECT_FALSE(checked(IDC_ARRIVED_RADIO));
}

// When the value and the grid disagree, a box still sets or clears exactly
// its own bit of the value: clearing box 0 while the value is 0 leaves 0
// (adding or subtracting its power of two would borrow and give FFFFFFFF).
TEST_F(BitGridTest, ClearingABoxTheValueDoesNotHaveLeavesTheValue) {
  // Parse 0 into the viewer, then check box 0: the value is 1, the grid 1.
  setText(IDC_AUXILIARY, "0");
  click(IDC_AUXILIARY_RADIO);
  click(IDC_BIN_CONVERT);
  click(boxOfBit(0));
  ASSERT_EQ(currentValue, 1u);
  // A failed read brings back the last parse, 0, and renders nothing.
  setText(IDC_ARRIVED, "");
  click(IDC_ARRIVED_RADIO);
  click(IDC_BIN_CONVERT);
  ASSERT_EQ(takeBoxes(), (std::vector<SeenBox>{{"Errore 1", "Inserire il valore nel registro selezionato"}}));
  ASSERT_EQ(currentValue, 0u);
  ASSERT_EQ(gridValue(), 1u);

  click(boxOfBit(0));
  EXPECT_EQ(currentValue, 0u);
  EXPECT_EQ(text(IDC_HEX_STRING), "0");
  EXPECT_EQ(gridValue(), 0u);
  EXPECT_EQ(text(IDC_BINARY_STRING), binaryTextOf(0));
}

// The difference between value and grid is carried on, never mixed in.
TEST_F(BitGridTest, ToggleKeepsTheValuesOtherBitsWhenItDiffersFromTheGrid) {
  setText(IDC_ARRIVED, "F0");
  click(IDC_ARRIVED_RADIO);
  click(IDC_BIN_CONVERT);
  click(boxOfBit(4));  // value E0, grid E0
  setText(IDC_ARRIVED, "zz");
  click(IDC_ARRIVED_RADIO);
  click(IDC_BIN_CONVERT);  // refused: the value is F0 again, the grid stays E0
  ASSERT_EQ(takeBoxes().size(), 1u);
  ASSERT_EQ(currentValue, 0xF0u);
  ASSERT_EQ(gridValue(), 0xE0u);

  click(boxOfBit(5));  // clear a bit both have
  EXPECT_EQ(text(IDC_HEX_STRING), "D0");
  click(boxOfBit(4));  // set a bit the value already has
  EXPECT_EQ(text(IDC_HEX_STRING), "D0");
  EXPECT_EQ(gridValue(), 0xD0u);
  click(boxOfBit(0));
  EXPECT_EQ(text(IDC_HEX_STRING), "D1");
}

}  // namespace
