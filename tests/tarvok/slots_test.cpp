// The memory slots and the tips of their R buttons: what a store keeps, what
// a recall writes back, the mixed slot a refused store leaves, and the text
// the tooltip is given for each control.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "calculator_dialog.h"
#include "calculator_fixture.h"
#include "memory_slots.h"
#include "resource.h"
#include "slot_tooltips.h"

namespace {

constexpr int kFieldIds[] = {IDC_EAX, IDC_EBX, IDC_ECX, IDC_EDX, IDC_EDI, IDC_ESI, IDC_AUX1, IDC_AUX2, IDC_RECIVED};
const SeenBox kStoreFailed{"Error 3", "Errore in qualche registro"};

class SlotDialogTest : public CalculatorDialogTest {
 protected:
  void fill(const std::vector<const char*>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) setText(kFieldIds[i], texts[i]);
  }
  std::vector<std::string> fields() {
    std::vector<std::string> all;
    for (int id : kFieldIds) all.push_back(text(id));
    return all;
  }
  std::vector<std::string> slotCells(int slot) {
    std::vector<std::string> cells;
    for (int reg = Eax; reg <= Recived; ++reg) cells.push_back(slotText(slot, RegisterId(reg)));
    return cells;
  }
  // The text the dialog gives the tooltip for one control.
  std::string tipFor(int controlId, HWND tooltip = nullptr) {
    NMTTDISPINFOA request = {};
    request.hdr.hwndFrom = tooltip;
    request.hdr.idFrom = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, controlId));
    request.hdr.code = TTN_NEEDTEXTA;
    EXPECT_EQ(calculatorDialogProc(dialog, WM_NOTIFY, controlId, reinterpret_cast<LPARAM>(&request)), TRUE);
    return request.lpszText ? request.lpszText : "(none)";
  }
};

const std::vector<std::string> kAllZero(9, "0");

TEST_F(SlotDialogTest, RecallBeforeAnyStoreWritesZeroEverywhere) {
  fill({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
  click(IDC_R4);
  EXPECT_EQ(fields(), kAllZero);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
}

TEST_F(SlotDialogTest, StoringEmptyFieldsKeepsZerosWithoutAWord) {
  fill({"", "", "", "", "", "", "", "", ""});
  click(IDC_M1);
  EXPECT_EQ(slotCells(1), kAllZero);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
}

TEST_F(SlotDialogTest, AStoreKeepsTheDisplayFormAndRecallWritesItBack) {
  fill({"00ff", "", "ffffffff", "FFFFFFFF", "0", "1a", "00000000", "7", "AbC"});
  click(IDC_M3);
  const std::vector<std::string> stored = {"FF", "0", "FFFFFFFF", "FFFFFFFF", "0", "1A", "0", "7", "ABC"};
  EXPECT_EQ(slotCells(3), stored);
  fill({"1", "1", "1", "1", "1", "1", "1", "1", "1"});
  click(IDC_R3);  // id 1034, beside M3
  EXPECT_EQ(fields(), stored);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
}

// The R ids do not run in slot order: 1035 recalls slot 2, 1034 slot 3.
TEST_F(SlotDialogTest, EachButtonPairWorksOnItsOwnSlot) {
  const struct {
    int store, recall, slot;
    const char* value;
  } pairs[] = {
      {IDC_M1, IDC_R1, 1, "11"}, {IDC_M2, IDC_R2, 2, "22"}, {IDC_M3, IDC_R3, 3, "33"}, {IDC_M4, IDC_R4, 4, "44"}};
  for (const auto& pair : pairs) {
    setText(IDC_EAX, pair.value);
    click(pair.store);
    EXPECT_EQ(slotText(pair.slot, Eax), std::string(pair.value));
  }
  click(IDC_R2);
  EXPECT_EQ(text(IDC_EAX), "22");
  click(IDC_R3);
  EXPECT_EQ(text(IDC_EAX), "33");
  click(IDC_R1);
  EXPECT_EQ(text(IDC_EAX), "11");
  click(IDC_R4);
  EXPECT_EQ(text(IDC_EAX), "44");
}

// A store writes each register as soon as it is read, so a refused one
// leaves the slot mixed; the fields themselves stay as they were.
TEST_F(SlotDialogTest, ARefusedStoreLeavesTheSlotMixed) {
  fill({"A", "B", "C", "D", "E", "F", "1", "2", "3"});
  click(IDC_M2);
  fill({"10", "20", "30", "4G", "50", "60", "70", "80", "90"});
  click(IDC_M2);
  EXPECT_EQ(takeBoxes(),
            (std::vector<SeenBox>{{"Errore 2", "Il valore nel registro non \xE8 Esadecimale"}, kStoreFailed}));
  EXPECT_EQ(slotCells(2), (std::vector<std::string>{"10", "20", "30", "D", "E", "F", "1", "2", "3"}));
  EXPECT_EQ(fields(), (std::vector<std::string>{"10", "20", "30", "4G", "50", "60", "70", "80", "90"}));
}

TEST_F(SlotDialogTest, ATooLongFirstRegisterLeavesTheSlotUnchanged) {
  fill({"123456789", "1", "1", "1", "1", "1", "1", "1", "1"});
  click(IDC_M1);
  EXPECT_EQ(takeBoxes(), (std::vector<SeenBox>{{"Errore 0", "Il valore nel registro selezionato\neccede in lunghezza"},
                                               kStoreFailed}));
  EXPECT_EQ(slotCells(1), kAllZero);
}

TEST_F(SlotDialogTest, EightDigitValuesMakeTheLongestTip) {
  fill({"FFFFFFFF", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF"});
  click(IDC_M4);
  char tip[kTipTextSize] = {};
  buildSlotTip(tip, 4);
  EXPECT_EQ(std::strlen(tip), 130u);
  EXPECT_EQ(std::string(tip),
            "Eax=FFFFFFFF\r\nEbx=FFFFFFFF\r\nEcx=FFFFFFFF\r\nEdx=FFFFFFFF\r\nEdi=FFFFFFFF\r\n"
            "Esi=FFFFFFFF\r\nAux1=FFFFFFFF\r\nAux2=FFFFFFFF\r\nRecived=FFFFFFFF");
}

TEST_F(SlotDialogTest, TheTipOfAnRButtonListsItsSlot) {
  FakeViewer tooltip("tooltip stand-in");
  const std::string fresh = "Eax=0\r\nEbx=0\r\nEcx=0\r\nEdx=0\r\nEdi=0\r\nEsi=0\r\nAux1=0\r\nAux2=0\r\nRecived=0";
  EXPECT_EQ(tipFor(IDC_R1, tooltip.handle()), fresh);
  EXPECT_EQ(fresh.size(), 67u);
  // A maximum width makes the tip keep its line breaks.
  EXPECT_EQ(tooltip.userMessages, (std::vector<std::pair<UINT, LPARAM>>{{TTM_SETMAXTIPWIDTH, 300}}));

  fill({"5", "", "", "", "", "", "", "", "9"});
  click(IDC_M3);
  setText(IDC_EAX, "6");
  click(IDC_M2);
  // 1034 is slot 3's button, 1035 slot 2's; the text is asked for afresh.
  EXPECT_EQ(tipFor(IDC_R3), "Eax=5\r\nEbx=0\r\nEcx=0\r\nEdx=0\r\nEdi=0\r\nEsi=0\r\nAux1=0\r\nAux2=0\r\nRecived=9");
  EXPECT_EQ(tipFor(IDC_R2), "Eax=6\r\nEbx=0\r\nEcx=0\r\nEdx=0\r\nEdi=0\r\nEsi=0\r\nAux1=0\r\nAux2=0\r\nRecived=9");
}

TEST_F(SlotDialogTest, OtherControlsGetTheEmptyTip) {
  for (int id : {IDC_M1, IDC_EAX, IDC_EAX_BOX, IDC_ADD, IDC_SEND_REQUEST}) {
    EXPECT_EQ(tipFor(id), "") << "control " << id;
  }
}

TEST_F(SlotDialogTest, OtherNotificationsAreLeftUntouched) {
  NMTTDISPINFOA other = {};
  other.hdr.idFrom = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, IDC_R1));
  other.hdr.code = TTN_SHOW;
  char untouched[] = "untouched";
  other.lpszText = untouched;
  EXPECT_EQ(calculatorDialogProc(dialog, WM_NOTIFY, IDC_R1, reinterpret_cast<LPARAM>(&other)), TRUE);
  EXPECT_EQ(other.lpszText, untouched);
  // A bare notification without its header is answered and ignored.
  EXPECT_EQ(calculatorDialogProc(dialog, WM_NOTIFY, 0, 0), TRUE);
}

// The hook passes on the mouse messages of the dialog's controls, and only
// those: no double-click, no middle button, nothing of other windows.
TEST_F(SlotDialogTest, TheHookRelaysOnlyTheControlsMouseMessages) {
  FakeViewer tooltip("tooltip stand-in"), elsewhere("elsewhere");
  HWND savedTooltip = tooltipWindow;
  tooltipWindow = tooltip.handle();
  const struct {
    HWND window;
    UINT message;
    int code;
  } messages[] = {
      {GetDlgItem(dialog, IDC_R1), WM_MOUSEMOVE, HC_ACTION},
      {GetDlgItem(dialog, IDC_R1), WM_LBUTTONDOWN, HC_ACTION},
      {GetDlgItem(dialog, IDC_R1), WM_LBUTTONDBLCLK, HC_ACTION},
      {GetDlgItem(dialog, IDC_R1), WM_LBUTTONUP, HC_ACTION},
      {GetDlgItem(dialog, IDC_EAX), WM_RBUTTONDOWN, HC_ACTION},
      {GetDlgItem(dialog, IDC_EAX), WM_RBUTTONUP, HC_ACTION},
      {GetDlgItem(dialog, IDC_EAX), WM_MBUTTONDOWN, HC_ACTION},
      {GetDlgItem(dialog, IDC_EAX), WM_KEYDOWN, HC_ACTION},
      {GetDlgItem(dialog, IDC_R1), WM_MOUSEMOVE, -1},
      {elsewhere.handle(), WM_MOUSEMOVE, HC_ACTION},
      {dialog, WM_MOUSEMOVE, HC_ACTION},
  };
  for (const auto& row : messages) {
    MSG retrieved = {};
    retrieved.hwnd = row.window;
    retrieved.message = row.message;
    tooltipRelayHook(row.code, PM_REMOVE, reinterpret_cast<LPARAM>(&retrieved));
    EXPECT_EQ(retrieved.message, row.message);  // never changed
  }
  tooltipWindow = savedTooltip;
  const std::vector<std::pair<UINT, LPARAM>> relayed = {{TTM_RELAYEVENT, WM_MOUSEMOVE},
                                                        {TTM_RELAYEVENT, WM_LBUTTONDOWN},
                                                        {TTM_RELAYEVENT, WM_LBUTTONUP},
                                                        {TTM_RELAYEVENT, WM_RBUTTONDOWN},
                                                        {TTM_RELAYEVENT, WM_RBUTTONUP}};
  EXPECT_EQ(tooltip.userMessages, relayed);
}

// Needs the layer's tooltip control; until it is there the set-up stops at
// the creation and the calculator works on without tips.
TEST_F(SlotDialogTest, EveryControlButTheStaticTextsIsATool) {
  if (tooltipWindow == nullptr) GTEST_SKIP() << "the layer has no tooltip control yet";
  const int staticCount = 22;
  EXPECT_EQ(SendMessageA(tooltipWindow, TTM_GETTOOLCOUNT, 0, 0), 66 - staticCount);
  EXPECT_NE(relayHook, nullptr);
}

}  // namespace
