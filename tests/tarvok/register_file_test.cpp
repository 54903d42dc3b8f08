// The register file: which boxes count as operands, how ticked fields are
// parsed, and "Send to Register", which copies Recived into the one ticked
// register.
#include <string>
#include <vector>

#include "calculator_fixture.h"
#include "register_file.h"
#include "resource.h"

namespace {

using RegisterFileTest = CalculatorDialogTest;

// The refusals of "Send to Register". kNoOperand and kTooLong share a caption, so only the text
// tells them apart.
const SeenBox kNoOperand{"Error 3", "Checkkare l'operando da spedire"};
const SeenBox kSeveralOperands{"Error 5", "Checkkare solo l'operando\nche si vuole utilizzare"};
const SeenBox kTooLong{"Error 3", "Il valore eccede la Dword"};

TEST_F(RegisterFileTest, SelectionCodeIsTheSumOfTheTickedWeights) {
  // readOperandSelection() returns the number of ticked boxes and leaves the sum of their weights
  // in selectionCode. The codes read as decimal: Eax with Ecx gives 11, Edx with Aux2 2020, all
  // eight 3333.
  const struct {
    std::vector<int> boxes;
    UINT count;
    SelectionCode code;
  } rows[] = {
      {{}, 0, 0},
      {{IDC_EAX_BOX, IDC_ECX_BOX}, 2, 11},
      {{IDC_EDX_BOX, IDC_AUX2_BOX}, 2, 2020},
      {{IDC_AUX1_BOX}, 1, 1000},
      {{IDC_EAX_BOX, IDC_EBX_BOX, IDC_ECX_BOX, IDC_EDX_BOX, IDC_EDI_BOX, IDC_ESI_BOX, IDC_AUX1_BOX, IDC_AUX2_BOX},
       8,
       3333},
  };
  for (const auto& row : rows) {
    tickOnly({});
    for (int box : row.boxes) tick(box);
    EXPECT_EQ(readOperandSelection(), row.count);
    EXPECT_EQ(selectionCode, row.code);
    for (int reg = Eax; reg <= Aux2; ++reg) {
      // The marks are checked for unticked registers too, since a mark left from the previous row
      // would make a later parse read a field nobody ticked.
      bool ticked = false;
      for (int box : row.boxes) ticked = ticked || box == boxIdOf(RegisterId(reg));
      EXPECT_EQ(operandRegisters[reg].mark, ticked ? 1 : 0) << "register " << reg;
    }
  }
}

TEST_F(RegisterFileTest, ParsingStopsAtTheFirstRefusedRegister) {
  setRegisters({{IDC_EAX, "1G"}, {IDC_EBX, "ZZ"}});
  tickOnly({IDC_EAX_BOX, IDC_EBX_BOX});
  // A marker value: if it is still 77 at the end, the parser did not get as far as Ebx.
  operandRegisters[Ebx].value = 77;
  // Has to come before the parse, which goes by the marks set here.
  readOperandSelection();
  EXPECT_EQ(parseCheckedOperands(), 0);
  EXPECT_EQ(takeBoxes(), (std::vector<SeenBox>{{"Errore 2", "Il valore nel registro non \xE8 Esadecimale"}}));
  // Ebx was never read.
  EXPECT_EQ(std::string(operandRegisters[Ebx].text), "");
  EXPECT_EQ(operandRegisters[Ebx].value, 77u);
}

TEST_F(RegisterFileTest, ALongFieldIsReadAsItsFirstFourteenCharacters) {
  setText(IDC_EAX, "0123456789ABCDEF0123");
  tickOnly({IDC_EAX_BOX});
  readOperandSelection();
  EXPECT_EQ(parseCheckedOperands(), 0);
  // Fourteen of the twenty characters are kept. That is still more than the eight a Dword needs,
  // so the cut text is refused as too long and not taken for a shorter number.
  EXPECT_EQ(std::string(operandRegisters[Eax].text), "0123456789ABCD");
  EXPECT_EQ(takeBoxes(),
            (std::vector<SeenBox>{{"Errore 0", "Il valore nel registro selezionato\neccede in lunghezza"}}));
}

TEST_F(RegisterFileTest, SendToRegisterCopiesRecivedIntoEachTickedRegister) {
  for (int reg = Eax; reg <= Aux2; ++reg) {
    SCOPED_TRACE("register " + std::to_string(reg));
    // Every register gets the same filler, so a copy into the wrong one shows up.
    for (int other = Eax; other <= Aux2; ++other) setText(fieldIdOf(RegisterId(other)), "77");
    setText(IDC_RECIVED, "1A");
    tickOnly({boxIdOf(RegisterId(reg))});
    click(IDC_SEND_TO_REGISTER);
    for (int other = Eax; other <= Aux2; ++other) {
      EXPECT_EQ(text(fieldIdOf(RegisterId(other))), other == reg ? "1A" : "77");
    }
    EXPECT_EQ(text(IDC_RECIVED), "1A");
  }
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
}

TEST_F(RegisterFileTest, SendToRegisterCopiesTheTextAsItStands) {
  // Only the length is checked, not the digits: QWERT is copied, an empty Recived empties the
  // register, eight characters pass and nine are refused with the old 77 left in place.
  const struct {
    const char* recived;
    const char* esiAfter;
    std::vector<SeenBox> shown;
  } rows[] = {
      {"1A", "1A", {}},
      {"", "", {}},
      {"QWERT", "QWERT", {}},
      {"12345678", "12345678", {}},
      {"123456789", "77", {kTooLong}},
  };
  for (const auto& row : rows) {
    setText(IDC_ESI, "77");
    setText(IDC_RECIVED, row.recived);
    tickOnly({IDC_ESI_BOX});
    click(IDC_SEND_TO_REGISTER);
    EXPECT_EQ(text(IDC_ESI), row.esiAfter) << "Recived " << row.recived;
    EXPECT_EQ(text(IDC_RECIVED), row.recived);
    EXPECT_EQ(takeBoxes(), row.shown) << "Recived " << row.recived;
  }
}

TEST_F(RegisterFileTest, SendToRegisterNeedsExactlyOneTickedBox) {
  // Recived is too long on purpose. If its length were checked first, kTooLong would appear in
  // place of the two selection boxes.
  setRegisters({{IDC_EAX, "5"}, {IDC_EBX, "6"}, {IDC_RECIVED, "123456789"}});
  tickOnly({});
  click(IDC_SEND_TO_REGISTER);
  tickOnly({IDC_EAX_BOX, IDC_EBX_BOX});
  click(IDC_SEND_TO_REGISTER);
  // The count decides before Recived is looked at.
  EXPECT_EQ(takeBoxes(), (std::vector<SeenBox>{kNoOperand, kSeveralOperands}));
  EXPECT_EQ(text(IDC_EAX), "5");
  EXPECT_EQ(text(IDC_EBX), "6");
}

TEST_F(RegisterFileTest, TickingABoxDoesNothingByItself) {
  // A real click, so the dialog gets the button's notification as it would from a user, and must
  // do nothing about it.
  click(IDC_EAX_BOX);
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_EAX_BOX), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
  EXPECT_EQ(text(IDC_EAX), "");
}

}  // namespace
