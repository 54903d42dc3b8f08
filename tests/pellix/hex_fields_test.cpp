// The two hex fields, the reader of the chosen fields and both conversions.
#include <string>
#include <vector>

#include "bit_grid.h"
#include "hex_fields.h"
#include "resource.h"
#include "viewer_fixture.h"

namespace {

const SeenBox kNoOperandBox{"ERROR 1", "Checkare l'operando da convertire"};
const SeenBox kTooLongBox{"Errore 0", "Il valore nel registro selezionato\neccede in lunghezza"};
const SeenBox kEmptyBox{"Errore 1", "Inserire il valore nel registro selezionato"};
const SeenBox kNotHexBox{"Errore 2", "Il valore nel registro non \xE8 Esadecimale"};

class HexFieldsTest : public ViewerDialogTest {
 protected:
  void convertArrived(const char* fieldText) {
    setText(IDC_ARRIVED, fieldText);
    click(IDC_ARRIVED_RADIO);
    click(IDC_BIN_CONVERT);
  }
  // The grid and both displays, to see that a refused command rendered nothing.
  std::vector<std::string> views() {
    return {text(IDC_BINARY_STRING), text(IDC_HEX_STRING), std::to_string(gridValue())};
  }
};

TEST_F(HexFieldsTest, BinConvertOfFfFromArrivedShowsBitsZeroToSeven) {
  convertArrived("ff");
  EXPECT_EQ(gridValue(), 0xFFu);
  EXPECT_EQ(text(IDC_BINARY_STRING), binaryTextOf(0xFF));
  EXPECT_EQ(text(IDC_HEX_STRING), "ff");
  EXPECT_FALSE(checked(IDC_ARRIVED_RADIO));
  EXPECT_EQ(currentValue, 0xFFu);
  EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(HexFieldsTest, BinConvertShowsTheTextAsTypedWithItsLeadingZeros) {
  convertArrived("0000000A");
  EXPECT_EQ(text(IDC_HEX_STRING), "0000000A");
  EXPECT_EQ(gridValue(), 0xAu);
  EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(HexFieldsTest, BinConvertFromAuxiliaryUsesAuxiliary) {
  setText(IDC_ARRIVED, "1");
  setText(IDC_AUXILIARY, "8000000c");
  click(IDC_AUXILIARY_RADIO);
  click(IDC_BIN_CONVERT);
  EXPECT_EQ(gridValue(), 0x8000000Cu);
  EXPECT_EQ(text(IDC_HEX_STRING), "8000000c");
  EXPECT_EQ(currentValue, 0x8000000Cu);
  EXPECT_FALSE(checked(IDC_AUXILIARY_RADIO));
}

TEST_F(HexFieldsTest, NineCharactersGiveTheLengthMessageAndRenderNothing) {
  const std::vector<std::string> before = views();
  convertArrived("123456789");
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kTooLongBox});
  EXPECT_EQ(views(), before);
  EXPECT_FALSE(checked(IDC_ARRIVED_RADIO));
}

TEST_F(HexFieldsTest, AFailedReadKeepsTheLastParsedValue) {
  convertArrived("1F");
  convertArrived("");
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kEmptyBox});
  EXPECT_EQ(arrivedField.value, 0x1Fu);
  EXPECT_EQ(currentValue, 0x1Fu);
  EXPECT_EQ(gridValue(), 0x1Fu);
  EXPECT_EQ(text(IDC_HEX_STRING), "1F");
  EXPECT_FALSE(checked(IDC_ARRIVED_RADIO));
}

// The viewer has one parsed value for both fields.
TEST_F(HexFieldsTest, AFailedReadTakesTheLastParseOfEitherField) {
  convertArrived("2A");
  setText(IDC_AUXILIARY, "xyz");
  click(IDC_AUXILIARY_RADIO);
  click(IDC_BIN_CONVERT);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kNotHexBox});
  EXPECT_EQ(auxiliaryField.value, 0x2Au);
  EXPECT_EQ(currentValue, 0x2Au);
}

TEST_F(HexFieldsTest, BinConvertWithoutARadioButtonOnlyComplains) {
  setText(IDC_ARRIVED, "ff");
  const std::vector<std::string> before = views();
  click(IDC_BIN_CONVERT);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kNoOperandBox});
  EXPECT_EQ(views(), before);
  EXPECT_EQ(currentValue, 0u);
}

TEST_F(HexFieldsTest, HexConvertAfterSetOneWritesFFFFFFFFThenNeedsAFreshChoice) {
  command(IDM_SETONE);
  click(IDC_AUXILIARY_RADIO);
  click(IDC_HEX_CONVERT);
  EXPECT_EQ(text(IDC_AUXILIARY), "FFFFFFFF");
  EXPECT_FALSE(checked(IDC_AUXILIARY_RADIO));
  EXPECT_TRUE(takeBoxes().empty());

  click(IDC_HEX_CONVERT);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kNoOperandBox});
  EXPECT_EQ(text(IDC_ARRIVED), "");
}

TEST_F(HexFieldsTest, HexConvertWritesTheValueInTheDisplayFormAndStoresNothing) {
  convertArrived("00ab");
  click(IDC_ARRIVED_RADIO);
  click(IDC_HEX_CONVERT);
  EXPECT_EQ(text(IDC_ARRIVED), "AB");
  EXPECT_EQ(text(IDC_HEX_STRING), "00ab");
  EXPECT_EQ(currentValue, 0xABu);
  EXPECT_EQ(arrivedField.value, 0xABu);
}

// Checking from code does not clear the other radio button; this is how both
// end up checked after a value arrives.
TEST_F(HexFieldsTest, BothRadioButtonsCheckedCombineArrivedsGridWithAuxiliarysText) {
  setText(IDC_ARRIVED, "1");
  setText(IDC_AUXILIARY, "2");
  CheckDlgButton(dialog, IDC_ARRIVED_RADIO, BST_CHECKED);
  CheckDlgButton(dialog, IDC_AUXILIARY_RADIO, BST_CHECKED);
  click(IDC_BIN_CONVERT);
  EXPECT_EQ(gridValue(), 1u);
  EXPECT_EQ(text(IDC_HEX_STRING), "2");
  EXPECT_EQ(currentValue, 2u);
  EXPECT_FALSE(checked(IDC_ARRIVED_RADIO));
  EXPECT_FALSE(checked(IDC_AUXILIARY_RADIO));
}

TEST_F(HexFieldsTest, HexConvertWithBothRadioButtonsFillsBothFields) {
  command(IDM_SETONE);
  click(boxOfBit(31));
  CheckDlgButton(dialog, IDC_ARRIVED_RADIO, BST_CHECKED);
  CheckDlgButton(dialog, IDC_AUXILIARY_RADIO, BST_CHECKED);
  click(IDC_HEX_CONVERT);
  EXPECT_EQ(text(IDC_ARRIVED), "7FFFFFFF");
  EXPECT_EQ(text(IDC_AUXILIARY), "7FFFFFFF");
  EXPECT_FALSE(checked(IDC_ARRIVED_RADIO));
  EXPECT_FALSE(checked(IDC_AUXILIARY_RADIO));
  EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(HexFieldsTest, AFailingArrivedLeavesAuxiliarysRadioButtonChecked) {
  setText(IDC_ARRIVED, "12 4");
  setText(IDC_AUXILIARY, "5");
  CheckDlgButton(dialog, IDC_ARRIVED_RADIO, BST_CHECKED);
  CheckDlgButton(dialog, IDC_AUXILIARY_RADIO, BST_CHECKED);
  click(IDC_BIN_CONVERT);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kNotHexBox});
  EXPECT_FALSE(checked(IDC_ARRIVED_RADIO));
  EXPECT_TRUE(checked(IDC_AUXILIARY_RADIO));
  EXPECT_EQ(gridValue(), 0u);
}

TEST_F(HexFieldsTest, AFailingAuxiliaryAfterAGoodArrivedRendersNothing) {
  setText(IDC_ARRIVED, "3C");
  setText(IDC_AUXILIARY, "");
  CheckDlgButton(dialog, IDC_ARRIVED_RADIO, BST_CHECKED);
  CheckDlgButton(dialog, IDC_AUXILIARY_RADIO, BST_CHECKED);
  const std::vector<std::string> before = views();
  click(IDC_BIN_CONVERT);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kEmptyBox});
  EXPECT_EQ(views(), before);
  EXPECT_EQ(arrivedField.value, 0x3Cu);
  EXPECT_EQ(currentValue, 0x3Cu);
  EXPECT_FALSE(checked(IDC_ARRIVED_RADIO));
  EXPECT_FALSE(checked(IDC_AUXILIARY_RADIO));
}

// A field holds more than a read takes: only the first 14 characters arrive.
TEST_F(HexFieldsTest, ALongFieldIsReadAsItsFirstFourteenCharacters) {
  convertArrived("0123456789ABCDEF01");
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kTooLongBox});
  EXPECT_STREQ(arrivedField.text, "0123456789ABCD");
}

}  // namespace
