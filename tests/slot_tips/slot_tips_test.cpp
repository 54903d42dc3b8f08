// The calculator's four memory slots and the tooltips of their R buttons,
// through the real program: values typed into the register fields, stored
// with an M button, recalled with an R button, and listed by the tip that
// shows when the pointer rests on an R button. The pointer moves through
// the program's own queue, so its message hook relays it to the tooltip as
// it would relay a real mouse.
#include <sys/wait.h>

#include <array>
#include <optional>
#include <string>

#include "desktop/desktop.h"
#include "harness.h"
#include "tarvok/resource.h"
#include "tip_picture.h"

namespace slot_tips {
namespace {

constexpr char kCalculator[] = "Tarvok 2.1";
constexpr char kTooltipClass[] = "tooltips_class32";

constexpr int kRegisterCount = 9;
using RegisterTexts = std::array<std::string, kRegisterCount>;

// The register fields, Eax to Recived, and the labels the tip gives them.
constexpr std::array<int, kRegisterCount> kFieldIds = {IDC_EAX, IDC_EBX,  IDC_ECX,  IDC_EDX,    IDC_EDI,
                                                       IDC_ESI, IDC_AUX1, IDC_AUX2, IDC_RECIVED};
constexpr std::array<const char*, kRegisterCount> kLabels = {
    "Eax=", "Ebx=", "Ecx=", "Edx=", "Edi=", "Esi=", "Aux1=", "Aux2=", "Recived="};

constexpr int kEaxField = IDC_EAX;
constexpr int kEaxBox = IDC_EAX_BOX;
constexpr int kAddButton = IDC_ADD;
constexpr int kAboutCommand = IDM_ABOUT;
constexpr int kExitWaitMs = 5000;

// Store and recall buttons of each slot, 1 to 4; the R ids are not in slot
// order, since each R button stands to the right of its M button.
struct SlotButtons {
  int store;
  int recall;
};
constexpr std::array<SlotButtons, 4> kSlots = {
    {{IDC_M1, IDC_R1}, {IDC_M2, IDC_R2}, {IDC_M3, IDC_R3}, {IDC_M4, IDC_R4}}};
constexpr SlotButtons slotButtons(int slot) { return kSlots[slot - 1]; }

// The tip comes after the pointer has rested for the double-click time
// (500 ms); a control that has none is watched this much longer before it
// counts as tipless.
constexpr int kInitialDelayMs = 500;
constexpr int kNoTipMarginMs = 300;

const RegisterTexts kZeros = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};

// The tip as dlgctl prints it: one line per register.
std::string listing(const RegisterTexts& texts) {
  std::string text;
  for (int i = 0; i < kRegisterCount; ++i) {
    if (i != 0) text += "\n";
    text += kLabels[i] + texts[i];
  }
  return text;
}

class SlotTipsTest : public harness::EndToEndTest {
 protected:
  void SetUp() override {
    harness::EndToEndTest::SetUp();
    if (!harness::binaryExists("tarvok")) GTEST_SKIP() << "tarvok is not built";
    calculatorPid_ = start("tarvok");
    ASSERT_TRUE(client.joinDesktop()) << client.lastError();
    ASSERT_TRUE(client.waitForWindow(kCalculator, &calculator_)) << client.lastError();
  }

  void typeRegisters(const RegisterTexts& texts) {
    for (int i = 0; i < kRegisterCount; ++i) {
      ASSERT_TRUE(client.setText(kCalculator, kFieldIds[i], texts[i])) << client.lastError();
    }
  }

  RegisterTexts readRegisters() {
    RegisterTexts texts;
    for (int i = 0; i < kRegisterCount; ++i) {
      EXPECT_TRUE(client.getText(kCalculator, kFieldIds[i], texts[i])) << client.lastError();
    }
    return texts;
  }

  void click(int id) { ASSERT_TRUE(client.click(kCalculator, id)) << client.lastError(); }

  // Moves the pointer onto the control and returns once the calculator has
  // taken the move from its queue, so the tooltip has seen it.
  void hover(int id) {
    ASSERT_TRUE(client.hover(kCalculator, id)) << client.lastError();
    ASSERT_NE(layer::desktop::waitUntilHandled(calculator_, dlgclient::kDefaultTimeoutMs),
              layer::desktop::MarkerOutcome::TimedOut);
  }

  // The text of the tip that shows after resting on the control, lines
  // joined by "\n"; nothing when none shows within the client's limit.
  std::optional<std::string> tipOf(int id) {
    hover(id);
    std::string text;
    if (!client.waitForTooltip(text)) return std::nullopt;
    return text;
  }

  std::optional<dlgclient::WindowInfo> visibleTip() {
    for (const auto& window : client.windows()) {
      if (window.visible && window.className == kTooltipClass) return window;
    }
    return std::nullopt;
  }

  // Resting on the control brings no tip: any tip shown before is gone at
  // once, and none appears within the initial delay and a margin.
  void expectNoTip(int id) {
    SCOPED_TRACE("control " + std::to_string(id));
    hover(id);
    EXPECT_FALSE(visibleTip()) << "the previous tip is still shown";
    client.setTimeout(kInitialDelayMs + kNoTipMarginMs);
    std::string text;
    const bool shown = client.waitForTooltip(text);
    client.setTimeout(dlgclient::kDefaultTimeoutMs);
    EXPECT_FALSE(shown) << "a tip showed: " << text;
  }

  HWND calculator_ = nullptr;
  pid_t calculatorPid_ = 0;
};

TEST_F(SlotTipsTest, BeforeAnyStoreEachTipListsNineZeros) {
  // Slot 3 first, the one whose R button's id is out of order.
  for (int slot : {3, 1, 2, 4}) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    EXPECT_EQ(tipOf(slotButtons(slot).recall), listing(kZeros)) << client.lastError();
  }
}

TEST_F(SlotTipsTest, AStoreShowsInTheNextTipWithoutARestart) {
  const SlotButtons m1 = slotButtons(1);
  ASSERT_EQ(tipOf(m1.recall), listing(kZeros)) << client.lastError();
  // The pointer leaves for M1 and later comes back, as a user's would.
  hover(m1.store);
  // Typed texts are stored in their display form: no leading zeros, upper case.
  typeRegisters({"00ff", "1", "", "abcdef", "80000000", "7", "0", "FFFFFFFF", "10"});
  click(m1.store);
  EXPECT_EQ(tipOf(m1.recall), listing({"FF", "1", "0", "ABCDEF", "80000000", "7", "0", "FFFFFFFF", "10"}))
      << client.lastError();
}

TEST_F(SlotTipsTest, EachRButtonListsAndRecallsItsOwnSlot) {
  const RegisterTexts third = {"3", "33", "333", "3333", "33333", "333333", "3333333", "33333333", "3A"};
  const RegisterTexts second = {"2", "22", "222", "2222", "22222", "222222", "2222222", "22222222", "2B"};
  typeRegisters(third);
  click(slotButtons(3).store);
  typeRegisters(second);
  click(slotButtons(2).store);

  EXPECT_EQ(tipOf(slotButtons(3).recall), listing(third)) << client.lastError();
  EXPECT_EQ(tipOf(slotButtons(2).recall), listing(second)) << client.lastError();
  EXPECT_EQ(tipOf(slotButtons(1).recall), listing(kZeros)) << client.lastError();

  // And the same button takes the same slot back into all nine fields.
  click(slotButtons(3).recall);
  EXPECT_EQ(readRegisters(), third);
}

TEST_F(SlotTipsTest, AnInterruptedStoreShowsItsMixedSlotInTheTip) {
  const SlotButtons m2 = slotButtons(2);
  typeRegisters({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
  click(m2.store);
  // Edx is not hexadecimal: the registers before it are stored, the rest keep
  // their old texts, and the user hears of it twice.
  typeRegisters({"A", "B", "C", "G", "E", "F", "AA", "BB", "CC"});
  click(m2.store);
  dlgclient::MessageBoxInfo box;
  ASSERT_TRUE(client.waitForMessageBox(std::string(kCalculator), box)) << client.lastError();
  EXPECT_EQ(box.caption, "Errore 2");
  ASSERT_TRUE(client.pressOk(std::string(kCalculator))) << client.lastError();
  ASSERT_TRUE(client.waitForMessageBox(std::string(kCalculator), box)) << client.lastError();
  EXPECT_EQ(box.caption, "Error 3");
  EXPECT_EQ(box.text, "Errore in qualche registro");
  ASSERT_TRUE(client.pressOk(std::string(kCalculator))) << client.lastError();

  EXPECT_EQ(tipOf(m2.recall), listing({"A", "B", "C", "4", "5", "6", "7", "8", "9"})) << client.lastError();
}

// The M buttons, the edit fields, the check boxes and the operation buttons
// are tools too, but ask for no text. The first is watched from rest, the
// others straight after a slot tip, which must go at once; after each quiet
// check a slot tip shows, so the pointer did reach the tooltip.
TEST_F(SlotTipsTest, OtherControlsShowNoTip) {
  for (int control : {slotButtons(1).store, kEaxField, kEaxBox, kAddButton}) {
    expectNoTip(control);
    EXPECT_EQ(tipOf(slotButtons(3).recall), listing(kZeros)) << client.lastError();
  }
}

TEST_F(SlotTipsTest, TheLongestTipIsShownWholeInTheClassicLook) {
  const RegisterTexts longest = {"89ABCDEF", "FEDCBA98", "12345678", "DEADBEEF", "CAFEBABE",
                                 "BADF00D5", "FFFFFFFF", "80000001", "7FFFFFFE"};
  const SlotButtons m4 = slotButtons(4);
  typeRegisters(longest);
  click(m4.store);

  ASSERT_EQ(tipOf(m4.recall), listing(longest)) << client.lastError();
  const auto tip = visibleTip();
  ASSERT_TRUE(tip);
  // The tooltip's own text, with its real line breaks: all 130 characters.
  std::string expected;
  for (int i = 0; i < kRegisterCount; ++i) expected += (i ? "\r\n" : "") + (kLabels[i] + longest[i]);
  EXPECT_EQ(tip->caption, expected);
  EXPECT_EQ(tip->caption.size(), 130u);

  const std::string directory = SLOT_TIPS_PICTURE_DIR;
  const std::string tipPath = directory + "/slot_tip.png";
  ASSERT_TRUE(client.saveShot(kCalculator, directory + "/slot_tip_calculator.png")) << client.lastError();
  ASSERT_TRUE(client.saveShot(tip->caption, tipPath)) << client.lastError();
  TipPicture picture;
  ASSERT_TRUE(examineTipPicture(tipPath, picture)) << tipPath;
  EXPECT_TRUE(picture.blackFrame) << tipPath;
  EXPECT_TRUE(picture.clearInside) << "the text touches the frame: " << tipPath;
  EXPECT_EQ(picture.textLines, kRegisterCount) << tipPath;
}

// On a display that routes the pointer to the window under it, a pointer
// moving down from one R button onto the next row's can land on the tip
// that covers it; the tip must give way, or it would hide that button's own.
// The move comes to the tip window as the display would give it.
TEST_F(SlotTipsTest, APointerOnTheTipItselfMakesItGiveWay) {
  typeRegisters({"4", "0", "0", "0", "0", "0", "0", "0", "0"});
  click(slotButtons(4).store);
  ASSERT_EQ(tipOf(slotButtons(1).recall), listing(kZeros)) << client.lastError();
  const auto tip = visibleTip();
  ASSERT_TRUE(tip);
  constexpr LPARAM kInsideTheTip = MAKELPARAM(10, 10);
  ASSERT_TRUE(PostMessageA(tip->handle, WM_MOUSEMOVE, 0, kInsideTheTip));
  ASSERT_NE(layer::desktop::waitUntilHandled(calculator_, dlgclient::kDefaultTimeoutMs),
            layer::desktop::MarkerOutcome::TimedOut);
  EXPECT_FALSE(visibleTip());
  EXPECT_EQ(tipOf(slotButtons(4).recall), listing({"4", "0", "0", "0", "0", "0", "0", "0", "0"})) << client.lastError();
}

// The About box runs a modal loop of its own but has no owner, so the
// calculator stays usable: its hook goes on relaying there.
TEST_F(SlotTipsTest, TipsShowWhileTheAboutBoxIsOpen) {
  ASSERT_TRUE(client.command(kCalculator, kAboutCommand)) << client.lastError();
  EXPECT_EQ(tipOf(slotButtons(3).recall), listing(kZeros)) << client.lastError();
}

// The tooltip, its tools and its timers go with the dialog that owns it.
TEST_F(SlotTipsTest, ClosingWhileATipShowsEndsCleanly) {
  ASSERT_EQ(tipOf(slotButtons(1).recall), listing(kZeros)) << client.lastError();
  // The window goes while its WM_CLOSE is handled; the exit status tells.
  client.close(kCalculator);
  int status = -1;
  ASSERT_TRUE(waitForExit(calculatorPid_, kExitWaitMs, status));
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace slot_tips
