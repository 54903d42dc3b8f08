// The fourteen operations through the real dialog: the checks in their
// order, every refusal box, the selection decode, the library call and the
// write-back, and the flags panel that shows what the operation left.
#include <string>
#include <utility>
#include <vector>

#include "calculator_dialog.h"
#include "calculator_fixture.h"
#include "dispatcher.h"
#include "flags_panel.h"
#include "register_file.h"
#include "resource.h"

namespace {

// The nine text fields of the dialog. Recived is included although it is no operand, so that a
// stray write to it is noticed as well.
constexpr int kFieldIds[] = {IDC_EAX, IDC_EBX, IDC_ECX, IDC_EDX, IDC_EDI, IDC_ESI, IDC_AUX1, IDC_AUX2, IDC_RECIVED};

using Fields = std::vector<std::pair<int, const char*>>;

// One run of runOperation(): what the dialog holds before, and what it must hold after. A field
// named in neither list must be empty, and a field only in registers must keep its text exactly as
// typed.
struct OperationCase {
  const char* name;
  OpCode op;
  Fields registers;        // typed before the run
  // Ticked in the order given, which need not be the register order.
  std::vector<int> boxes;  // ticked before the run
  Fields changed;          // the fields that differ afterwards
  // One letter for each marked indicator, in the order CPZSOA. An empty string means that none is
  // marked.
  const char* flags;       // the indicators afterwards
  std::vector<SeenBox> shown;
  // What runOperation() returns. It is 0 when the selection or the division is refused, but 1 when
  // a ticked field holds a bad value, just as after a successful run, so 1 alone does not mean
  // that anything was calculated.
  int result;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const OperationCase& row, std::ostream* out) { *out << row.name; }

const SeenBox kTooLong{"Errore 0", "Il valore nel registro selezionato\neccede in lunghezza"};
const SeenBox kEmpty{"Errore 1", "Inserire il valore nel registro selezionato"};
// The space after the escape is needed: a hex escape takes in every hex digit that follows, and
// the E of the next word is one.
const SeenBox kNotHex{"Errore 2", "Il valore nel registro non \xE8 Esadecimale"};
const SeenBox kNoOperands{"Error 3", "Checkkare gli operandi"};
const SeenBox kOneOperand{"Error 4", "Checkkare un'altro operando"};
// Shown for three or more ticked boxes whatever the operation, so Not with three boxes gives this
// and not kOnlyOne, which is for exactly two.
const SeenBox kTooMany{"Error 5", "Checkkare solo gli operandi\nche si vogliono utilizzare"};
const SeenBox kOnlyOne{"Error 5", "Checkkare solo un operando"};
// Both division refusals share a caption, so the text is what tells them apart.
const SeenBox kDivideByZero{"Error 7", "Divisione per zero"};
const SeenBox kQuotientTooBig{"Error 7", "Il quoziente eccede la Dword"};

// Every case starts with the carry indicator marked, as an earlier operation
// would leave it, so a refusal that leaves the panel alone shows "C".
constexpr DWORD kEarlierFlags = 0x1;
// What showFlags() makes of kEarlierFlags. The two constants have to change together.
constexpr char kEarlierMarks[] = "C";

// Values are hexadecimal and signed where the operation is. Idiv of FFFFFFF9 by 2 is -7 / 2:
// quotient -3 (FFFFFFFD) in Eax, remainder -1 (FFFFFFFF) in Edx. 80000000 by FFFFFFFF is -2^31 /
// -1 = 2^31, one more than a signed Dword holds, so it is refused before dividing. Imul of 10000
// by 10000 is 2^32: low half 0 in Eax, high half 1 in Edx, whichever registers were ticked.
// Refused rows expect no changed field and the earlier flags.
const OperationCase kOperationCases[] = {
    {"NothingTicked", OpCode::Add, {{IDC_EAX, "1"}}, {}, {}, kEarlierMarks, {kNoOperands}, 0},
    {"NotWithNothingTicked", OpCode::Not, {{IDC_EAX, "1"}}, {}, {}, kEarlierMarks, {kNoOperands}, 0},
    {"OneBoxForAdd", OpCode::Add, {{IDC_EAX, "1"}}, {IDC_EAX_BOX}, {}, kEarlierMarks, {kOneOperand}, 0},
    {"TwoBoxesForNot",
     OpCode::Not,
     {{IDC_EAX, "1"}, {IDC_EBX, "2"}},
     {IDC_EAX_BOX, IDC_EBX_BOX},
     {},
     kEarlierMarks,
     {kOnlyOne},
     0},
    {"ThreeBoxesForNot", OpCode::Not, {}, {IDC_EAX_BOX, IDC_EBX_BOX, IDC_ECX_BOX}, {}, kEarlierMarks, {kTooMany}, 0},
    {"ThreeBoxesForAdd", OpCode::Add, {}, {IDC_EAX_BOX, IDC_EDI_BOX, IDC_AUX2_BOX}, {}, kEarlierMarks, {kTooMany}, 0},
    {"SubTakesTheRegisterOrderNotTheTickOrder",
     OpCode::Sub,
     {{IDC_EAX, "5"}, {IDC_EBX, "3"}},
     {IDC_EBX_BOX, IDC_EAX_BOX},
     {{IDC_EAX, "2"}},
     "",
     {},
     1},
    {"ShlCountsFromTheSecond",
     OpCode::Shl,
     {{IDC_EAX, "1"}, {IDC_EBX, "4"}},
     {IDC_EAX_BOX, IDC_EBX_BOX},
     {{IDC_EAX, "10"}},
     "",
     {},
     1},
    {"AddWrapsToZero",
     OpCode::Add,
     {{IDC_EAX, "FFFFFFFF"}, {IDC_EBX, "1"}},
     {IDC_EAX_BOX, IDC_EBX_BOX},
     {{IDC_EAX, "0"}},
     "CPZA",
     {},
     1},
    {"ImulOnEcxEdxWritesEaxAndEdx",
     OpCode::Imul,
     {{IDC_ECX, "10000"}, {IDC_EDX, "10000"}},
     {IDC_ECX_BOX, IDC_EDX_BOX},
     {{IDC_EAX, "0"}, {IDC_EDX, "1"}},
     "CPZO",
     {},
     1},
    {"ImulIsSigned",
     OpCode::Imul,
     {{IDC_EAX, "FFFFFFFF"}, {IDC_EBX, "2"}},
     {IDC_EAX_BOX, IDC_EBX_BOX},
     {{IDC_EAX, "FFFFFFFE"}, {IDC_EDX, "FFFFFFFF"}},
     "S",
     {},
     1},
    {"IdivGivesQuotientAndRemainder",
     OpCode::Idiv,
     {{IDC_EAX, "7"}, {IDC_EBX, "2"}},
     {IDC_EAX_BOX, IDC_EBX_BOX},
     {{IDC_EAX, "3"}, {IDC_EDX, "1"}},
     "",
     {},
     1},
    {"IdivIsSigned",
     OpCode::Idiv,
     {{IDC_EAX, "FFFFFFF9"}, {IDC_EBX, "2"}},
     {IDC_EAX_BOX, IDC_EBX_BOX},
     {{IDC_EAX, "FFFFFFFD"}, {IDC_EDX, "FFFFFFFF"}},
     "",
     {},
     1},
    {"IdivByZeroIsRefused",
     OpCode::Idiv,
     {{IDC_EAX, "5"}, {IDC_EBX, "0"}},
     {IDC_EAX_BOX, IDC_EBX_BOX},
     {},
     kEarlierMarks,
     {kDivideByZero},
     0},
    {"IdivWithATooBigQuotientIsRefused",
     OpCode::Idiv,
     {{IDC_EAX, "80000000"}, {IDC_EBX, "FFFFFFFF"}},
     {IDC_EAX_BOX, IDC_EBX_BOX},
     {},
     kEarlierMarks,
     {kQuotientTooBig},
     0},
    {"CmpRewritesOnlyTheFirstInDisplayForm",
     OpCode::Cmp,
     {{IDC_EAX, "00ff"}, {IDC_EBX, "ff"}},
     {IDC_EAX_BOX, IDC_EBX_BOX},
     {{IDC_EAX, "FF"}},
     "PZ",
     {},
     1},
    {"TestKeepsTheFirstValue",
     OpCode::Test,
     {{IDC_EAX, "F0"}, {IDC_EBX, "0F"}},
     {IDC_EAX_BOX, IDC_EBX_BOX},
     {},
     "PZ",
     {},
     1},
    {"RorCarriesTheLowBitRound",
     OpCode::Ror,
     {{IDC_EAX, "1"}, {IDC_EBX, "1"}},
     {IDC_EAX_BOX, IDC_EBX_BOX},
     {{IDC_EAX, "80000000"}},
     "CO",
     {},
     1},
    {"XorOnEdiAndEsi",
     OpCode::Xor,
     {{IDC_EDI, "FF"}, {IDC_ESI, "F"}},
     {IDC_EDI_BOX, IDC_ESI_BOX},
     {{IDC_EDI, "F0"}},
     "P",
     {},
     1},
    {"NotOfZeroLeavesNoFlags", OpCode::Not, {{IDC_EAX, "0"}}, {IDC_EAX_BOX}, {{IDC_EAX, "FFFFFFFF"}}, "", {}, 1},
    {"NotWritesAux2",
     OpCode::Not,
     {{IDC_AUX1, "7"}, {IDC_AUX2, "5"}},
     {IDC_AUX2_BOX},
     {{IDC_AUX2, "FFFFFFFA"}},
     "",
     {},
     1},
    {"EmptyTickedRegister", OpCode::Add, {{IDC_EAX, "1"}}, {IDC_EAX_BOX, IDC_EBX_BOX}, {}, kEarlierMarks, {kEmpty}, 1},
    {"OnlyTheFirstBadRegisterIsReported",
     OpCode::Add,
     {{IDC_EAX, "G"}},
     {IDC_EAX_BOX, IDC_EBX_BOX},
     {},
     kEarlierMarks,
     {kNotHex},
     1},
    {"NineDigitsAreTooLong",
     OpCode::Or,
     {{IDC_EAX, "000000001"}, {IDC_EBX, "1"}},
     {IDC_EAX_BOX, IDC_EBX_BOX},
     {},
     kEarlierMarks,
     {kTooLong},
     1},
};

// Each row runs as a test of its own with a newly set up fixture, so the fields, ticks and flags
// of one row do not reach the next.
class OperationTest : public CalculatorDialogTest, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(OperationTest, ChecksCallsWritesBackAndShowsTheFlags) {
  const OperationCase& row = GetParam();
  // Fields and boxes are filled without any check, which is how the rows can type bad digits or
  // tick too many boxes.
  for (const auto& [id, value] : row.registers) setText(id, value);
  for (int box : row.boxes) tick(box);
  // The mark has to be on the panel before the run. A refusal must leave it there, and a
  // successful operation must replace it with its own flags.
  flagsWord = kEarlierFlags;
  showFlags();

  // Called directly and not through a button, because a click would not give back the result code.
  EXPECT_EQ(runOperation(row.op), row.result);

  EXPECT_EQ(takeBoxes(), row.shown);
  for (int id : kFieldIds) {
    // Starts empty, then the typed text, then the changed text, with the later one winning. For
    // Imul on Ecx and Edx, Edx was typed as 10000 but is expected as 1, while Ecx keeps its 10000.
    std::string expected;
    for (const auto& [field, value] : row.registers) {
      if (field == id) expected = value;
    }
    for (const auto& [field, value] : row.changed) {
      if (field == id) expected = value;
    }
    EXPECT_EQ(text(id), expected) << "field " << id;
  }
  EXPECT_EQ(shownFlags(), row.flags);
  // The boxes keep their state after an operation.
  for (int box : row.boxes) EXPECT_EQ(IsDlgButtonChecked(dialog, box), static_cast<UINT>(BST_CHECKED));
}

// The row's name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, OperationTest, ::testing::ValuesIn(kOperationCases),
                         [](const ::testing::TestParamInfo<OperationCase>& info) { return info.param.name; });

using OperationDialogTest = CalculatorDialogTest;

// Each button reaches its own operation: the results for 6 and 3 tell them
// apart (Test and Cmp by their flags).
TEST_F(OperationDialogTest, EveryButtonRunsItsOwnOperation) {
  const struct {
    int button;
    const char* eax;
    // Edx is filled with E before each click, so for the operations marked nullptr the E must
    // still be there afterwards.
    const char* edx;  // nullptr where Edx is not written
    // nullptr skips the check, while "" demands an empty panel. Test on 6 and 3 gives 2, one set
    // bit and so no parity mark; Cmp gives 6 - 3 = 3, two set bits and so "P".
    const char* flags;
  } rows[] = {
      {IDC_OR, "7", nullptr, nullptr},   {IDC_XOR, "5", nullptr, nullptr},
      {IDC_SHL, "30", nullptr, nullptr}, {IDC_SHR, "0", nullptr, nullptr},
      {IDC_ROL, "30", nullptr, nullptr}, {IDC_ROR, "C0000000", nullptr, nullptr},
      {IDC_IDIV, "2", "0", nullptr},     {IDC_IMUL, "12", "0", nullptr},
      {IDC_TEST, "6", nullptr, ""},      {IDC_CMP, "6", nullptr, "P"},
      {IDC_ADD, "9", nullptr, nullptr},  {IDC_SUB, "3", nullptr, nullptr},
      {IDC_AND, "2", nullptr, nullptr},  {IDC_NOT, "FFFFFFF9", nullptr, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("button " + std::to_string(row.button));
    // The previous click wrote its result into Eax and perhaps Edx, so the operands are typed
    // again for each button.
    setRegisters({{IDC_EAX, "6"}, {IDC_EBX, "3"}, {IDC_EDX, "E"}});
    // Not takes a single operand and would refuse two ticked boxes.
    if (row.button == IDC_NOT) {
      tickOnly({IDC_EAX_BOX});
    } else {
      tickOnly({IDC_EAX_BOX, IDC_EBX_BOX});
    }
    click(row.button);
    EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
    EXPECT_EQ(text(IDC_EAX), row.eax);
    EXPECT_EQ(text(IDC_EDX), row.edx ? row.edx : "E");
    if (row.flags) {
      EXPECT_EQ(shownFlags(), row.flags);
    }
  }
}

// Every pair of registers and every single register decodes to its own two
// operands: with each register holding its own bit, Or leaves both bits in
// the first register and Not the inverse of the one.
TEST_F(OperationDialogTest, DecodesAllThirtySixSelections) {
  int decoded = 0;
  for (int first = Eax; first <= Aux2; ++first) {
    // Starting at first covers each pair once and the single registers as the diagonal: 28 pairs
    // and 8 singles make the 36 counted below.
    for (int second = first; second <= Aux2; ++second) {
      const bool single = first == second;
      SCOPED_TRACE("registers " + std::to_string(first) + " and " + std::to_string(second));
      // Eight hex digits and the terminator, enough for any Dword.
      char values[kOperandRegisterCount][9];
      for (int reg = Eax; reg <= Aux2; ++reg) {
        wsprintfA(values[reg], "%X", 1u << reg);
        setText(fieldIdOf(RegisterId(reg)), values[reg]);
        // Sets or clears all eight boxes, so no tick from the previous selection survives.
        tick(boxIdOf(RegisterId(reg)), reg == first || reg == second);
      }
      EXPECT_EQ(runOperation(single ? OpCode::Not : OpCode::Or), 1);
      // With bits 0 and 2 chosen, Or leaves 1 | 4 = 5 in the first register; Not on bit 2 alone
      // leaves FFFFFFFB. A wrong decode would show another bit or change another field.
      const DWORD expected = single ? ~(1u << first) : (1u << first) | (1u << second);
      char expectedText[9];
      wsprintfA(expectedText, "%X", expected);
      for (int reg = Eax; reg <= Aux2; ++reg) {
        EXPECT_EQ(text(fieldIdOf(RegisterId(reg))), reg == first ? expectedText : values[reg]);
      }
      ++decoded;
    }
  }
  EXPECT_EQ(decoded, 36);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
}

TEST_F(OperationDialogTest, ARefusedOperationLeavesThePreviousFlags) {
  setRegisters({{IDC_EAX, "FFFFFFFF"}, {IDC_EBX, "1"}});
  tickOnly({IDC_EAX_BOX, IDC_EBX_BOX});
  click(IDC_ADD);
  ASSERT_EQ(shownFlags(), "CPZA");
  const DWORD flagsAfterAdd = flagsWord;

  // Three refusals from different checks: one box for a two-operand operation, no box at all, and
  // an empty field under a ticked box. None of them may touch the panel, the flags word or Eax,
  // which holds 0 from the Add.
  tickOnly({IDC_EAX_BOX});
  click(IDC_ADD);
  tickOnly({});
  click(IDC_SUB);
  tickOnly({IDC_EAX_BOX, IDC_EBX_BOX});
  setText(IDC_EBX, "");
  click(IDC_OR);

  EXPECT_EQ(takeBoxes(), (std::vector<SeenBox>{kOneOperand, kNoOperands, kEmpty}));
  EXPECT_EQ(shownFlags(), "CPZA");
  EXPECT_EQ(flagsWord, flagsAfterAdd);
  EXPECT_EQ(text(IDC_EAX), "0");
}

TEST_F(OperationDialogTest, EachOperationShowsOnlyItsOwnFlags) {
  setRegisters({{IDC_EAX, "FFFFFFFF"}, {IDC_EBX, "1"}});
  tickOnly({IDC_EAX_BOX, IDC_EBX_BOX});
  click(IDC_ADD);
  // Makes sure there are marks to remove; otherwise the empty panel at the end would prove
  // nothing.
  ASSERT_EQ(shownFlags(), "CPZA");
  click(IDC_OR);  // 0 or 1 is 1: no flag at all
  EXPECT_EQ(text(IDC_EAX), "1");
  EXPECT_EQ(shownFlags(), "");
}

TEST_F(OperationDialogTest, AnUnknownOperationNumberIsRefused) {
  setRegisters({{IDC_EAX, "1"}, {IDC_EBX, "2"}});
  tickOnly({IDC_EAX_BOX, IDC_EBX_BOX});
  // The selection and both values are good, so the box can only be about the operation number.
  EXPECT_EQ(runOperation(static_cast<OpCode>(24)), 0);
  EXPECT_EQ(takeBoxes(), (std::vector<SeenBox>{{"Error 8", "ERRORE"}}));
  EXPECT_EQ(text(IDC_EAX), "1");
}

TEST_F(OperationDialogTest, AMissingProcedureIsRefusedWithoutACall) {
  setRegisters({{IDC_EAX, "1"}, {IDC_EBX, "2"}});
  tickOnly({IDC_EAX_BOX, IDC_EBX_BOX});
  // Empties the one slot that Add uses. The operation has to notice the null entry and stop before
  // the call, leaving Eax and the flags as they were.
  procedureTable[procedureIndexOf(OpCode::Add)] = nullptr;
  flagsWord = kEarlierFlags;
  showFlags();
  EXPECT_EQ(runOperation(OpCode::Add), 0);
  EXPECT_EQ(takeBoxes(), (std::vector<SeenBox>{{"Error 9", "Operazione non disponibile"}}));
  EXPECT_EQ(text(IDC_EAX), "1");
  EXPECT_EQ(shownFlags(), kEarlierMarks);
  // The other procedures are still there.
  click(IDC_SUB);
  // 1 - 2 wraps to FFFFFFFF, which also shows that the refused Add left both operands in place.
  EXPECT_EQ(text(IDC_EAX), "FFFFFFFF");
}

// The panel on its own: which bits of the flags word mark which indicator.
TEST_F(OperationDialogTest, FlagsPanelMarksTheSixBitsInTheirColumns) {
  // 2261 is 2048 + 128 + 64 + 16 + 4 + 1, the six shown bits and no other. 0xFFFFF72A is its
  // complement, with every other bit set, and marks nothing. 582 is 512 + 64 + 4 + 2, of which
  // only 64 (Z) and 4 (P) have an indicator.
  const struct {
    DWORD word;
    const char* marks;
  } rows[] = {{0, ""}, {1, "C"}, {4, "P"}, {16, "A"}, {2048, "O"}, {2261, "CPZSOA"}, {582, "PZ"}, {0xFFFFF72A, ""}};
  for (const auto& row : rows) {
    flagsWord = row.word;
    // Needed between rows, because showFlags() adds marks to those already there.
    clearFlags();
    showFlags();
    EXPECT_EQ(shownFlags(), row.marks) << "flags word " << row.word;
  }
  // showFlags only marks; it never empties an indicator.
  flagsWord = 2261;
  showFlags();
  flagsWord = 1;
  showFlags();
  EXPECT_EQ(shownFlags(), "CPZSOA");
}

TEST_F(OperationDialogTest, StartsWithEveryIndicatorAndFieldEmpty) {
  EXPECT_EQ(shownFlags(), "");
  for (int id : kFieldIds) EXPECT_EQ(text(id), "") << "field " << id;
  // Relies on the box ids lying two apart in resource.h, from Eax to Aux2.
  for (int box = IDC_EAX_BOX; box <= IDC_AUX2_BOX; box += 2) {
    EXPECT_EQ(IsDlgButtonChecked(dialog, box), static_cast<UINT>(BST_UNCHECKED));
  }
}

}  // namespace
