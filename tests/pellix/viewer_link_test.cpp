// The viewer's end of the link, driven by fake calculator windows in the
// same process: requests, closes, values in both directions and ResetLock.
#include <vector>

#include "bit_grid.h"
#include "hex_fields.h"
#include "link_codes.h"
#include "resource.h"
#include "viewer_dialog.h"
#include "viewer_fixture.h"
#include "viewer_link.h"

namespace {

// Each test plays the calculator's side against the real dialog. A request makes the viewer set
// linkState and partnerWindow and answer LinkAccept. After that, a value from the partner goes
// into the Arrived field and is converted, and Send returns the chosen fields as Operator
// messages. The tests read the outcome from three places: the messages a FakeCalculator recorded,
// the message boxes, and the viewer's own linkState, partnerWindow and currentValue. Most tests
// call link() first, because Send does nothing but complain while unlinked.
const SeenBox kNotLinkedBox{"ERROR 1", "Nessuna Richiesta"};
const SeenBox kNoOperandToSendBox{"ERROR 1", "Checkare l'operando da spedire"};

class ViewerLinkTest : public ViewerDialogTest {
 protected:
  void SetUp() override {
    ViewerDialogTest::SetUp();
    // An ASSERT that fails in the base SetUp returns only from that function, so it has to be
    // checked for before going on.
    if (HasFatalFailure()) return;
    ASSERT_NE(calculator.handle(), nullptr);
  }
  // Clears the recorded LinkAccept, so that a test's later checks on received see only what the
  // viewer sent after linking.
  void link() {
    requestLink(calculator.handle());
    ASSERT_EQ(linkState, Linked);
    calculator.received.clear();
  }
  // SendMessageA returns only after the dialog has handled the message, so the effects can be
  // checked on the next line.
  void sendClose(HWND sender) { SendMessageA(dialog, requestMessageId, reinterpret_cast<WPARAM>(sender), LinkClose); }
  // Builds the expected message with the dialog as sender, so comparing it also checks that the
  // viewer names its own window. The payload is a link code for Request and the operand for
  // Operator.
  LinkMessage fromViewer(LinkMessage::Kind kind, LPARAM payload) { return {kind, dialog, payload}; }
  FakeCalculator calculator;
};

TEST_F(ViewerLinkTest, AcceptsARequestAndIsLinkedBeforeItAnswers) {
  // Both start at values the test must not find, so a callback that never ran would fail the
  // checks.
  LinkState stateWhenAnswered = Unlinked;
  HWND partnerWhenAnswered = nullptr;
  // Runs while the viewer is still sending its answer. A calculator may reply with a value from
  // here, and the viewer would refuse it if partnerWindow were not yet set.
  calculator.onMessage = [&](const LinkMessage&) {
    stateWhenAnswered = linkState;
    partnerWhenAnswered = partnerWindow;
  };
  requestLink(calculator.handle());
  EXPECT_EQ(calculator.received, std::vector<LinkMessage>{fromViewer(LinkMessage::Request, LinkAccept)});
  EXPECT_EQ(stateWhenAnswered, Linked);
  EXPECT_EQ(partnerWhenAnswered, calculator.handle());
  EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(ViewerLinkTest, ALinkedViewerIgnoresFurtherRequests) {
  link();
  FakeCalculator second;
  // Unlike a value or a close from a stranger, a request made while linked gets no LinkRefuse; it
  // is dropped silently, even when it comes from the partner.
  requestLink(second.handle());
  requestLink(calculator.handle());
  EXPECT_TRUE(second.received.empty());
  EXPECT_TRUE(calculator.received.empty());
  EXPECT_EQ(partnerWindow, calculator.handle());
}

TEST_F(ViewerLinkTest, OtherCodesAreIgnored) {
  // Accept and refuse are the viewer's own answers; receiving one must not create a link. The
  // LPARAM casts give the list a single element type.
  for (LPARAM code : {LPARAM{LinkAccept}, LPARAM{LinkRefuse}, LPARAM{0}, LPARAM{40}}) {
    SendMessageA(dialog, requestMessageId, reinterpret_cast<WPARAM>(calculator.handle()), code);
  }
  EXPECT_EQ(linkState, Unlinked);
  EXPECT_TRUE(calculator.received.empty());
}

TEST_F(ViewerLinkTest, AValueFromThePartnerLandsInArrivedAndIsConverted) {
  link();
  sendValue(calculator.handle(), 0x1F);
  EXPECT_EQ(text(IDC_ARRIVED), "1F");
  EXPECT_EQ(gridValue(), 0x1Fu);
  EXPECT_EQ(text(IDC_HEX_STRING), "1F");
  EXPECT_EQ(text(IDC_BINARY_STRING), binaryTextOf(0x1F));
  EXPECT_EQ(currentValue, 0x1Fu);
  EXPECT_FALSE(checked(IDC_ARRIVED_RADIO));
  EXPECT_TRUE(calculator.received.empty());
}

TEST_F(ViewerLinkTest, TheExtremeValuesCrossUnchanged) {
  link();
  sendValue(calculator.handle(), 0xFFFFFFFF);
  EXPECT_EQ(text(IDC_ARRIVED), "FFFFFFFF");
  EXPECT_EQ(gridValue(), 0xFFFFFFFFu);
  // Zero follows all ones, so this also shows that the 32 bits set before are cleared from the
  // grid.
  sendValue(calculator.handle(), 0);
  EXPECT_EQ(text(IDC_ARRIVED), "0");
  EXPECT_EQ(gridValue(), 0u);
  EXPECT_EQ(text(IDC_HEX_STRING), "0");
  EXPECT_FALSE(checked(IDC_ARRIVED_RADIO));
  EXPECT_FALSE(checked(IDC_AUXILIARY_RADIO));
}

TEST_F(ViewerLinkTest, AValueArrivingWhileAuxiliaryIsChosenCombinesBothFields) {
  link();
  setText(IDC_AUXILIARY, "2");
  click(IDC_AUXILIARY_RADIO);
  sendValue(calculator.handle(), 1);
  EXPECT_EQ(gridValue(), 1u);
  EXPECT_EQ(text(IDC_HEX_STRING), "2");
  EXPECT_EQ(currentValue, 2u);
  EXPECT_FALSE(checked(IDC_ARRIVED_RADIO));
  EXPECT_FALSE(checked(IDC_AUXILIARY_RADIO));
}

TEST_F(ViewerLinkTest, AValueFromAnotherWindowIsRefusedAndTouchesNothing) {
  FakeCalculator stranger;
  sendValue(stranger.handle(), 5);  // no partner yet: every sender is a stranger
  link();
  // A value that is taken clears both radio buttons, so a chosen one that stays chosen shows that
  // the refused value never reached the conversion.
  click(IDC_AUXILIARY_RADIO);
  sendValue(stranger.handle(), 7);
  EXPECT_EQ(stranger.received, (std::vector<LinkMessage>{fromViewer(LinkMessage::Request, LinkRefuse),
                                                         fromViewer(LinkMessage::Request, LinkRefuse)}));
  EXPECT_EQ(text(IDC_ARRIVED), "");
  EXPECT_EQ(gridValue(), 0u);
  EXPECT_TRUE(checked(IDC_AUXILIARY_RADIO));
  EXPECT_FALSE(checked(IDC_ARRIVED_RADIO));
}

// Two states are at work: linkState decides whether Send may transmit, partnerWindow decides whose
// values are taken. A close resets only the first, so Send complains while 0xAB still arrives.
TEST_F(ViewerLinkTest, ACloseFromThePartnerUnlinksButKeepsTakingItsValues) {
  link();
  sendClose(calculator.handle());
  EXPECT_EQ(linkState, Unlinked);
  EXPECT_EQ(partnerWindow, calculator.handle());
  EXPECT_TRUE(calculator.received.empty());

  click(IDC_SEND);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kNotLinkedBox});
  sendValue(calculator.handle(), 0xAB);
  EXPECT_EQ(text(IDC_ARRIVED), "AB");
  EXPECT_EQ(gridValue(), 0xABu);
}

TEST_F(ViewerLinkTest, ACloseFromAnotherWindowIsRefused) {
  link();
  FakeCalculator stranger;
  sendClose(stranger.handle());
  EXPECT_EQ(stranger.received, std::vector<LinkMessage>{fromViewer(LinkMessage::Request, LinkRefuse)});
  EXPECT_EQ(linkState, Linked);
  EXPECT_EQ(partnerWindow, calculator.handle());
}

// The link is checked before any field is read: currentValue stays 0 instead of becoming 0x10, and
// the radio button keeps its choice.
TEST_F(ViewerLinkTest, SendWhileUnlinkedReadsAndSendsNothing) {
  setText(IDC_ARRIVED, "10");
  click(IDC_ARRIVED_RADIO);
  click(IDC_SEND);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kNotLinkedBox});
  EXPECT_TRUE(checked(IDC_ARRIVED_RADIO));
  EXPECT_EQ(currentValue, 0u);
}

TEST_F(ViewerLinkTest, SendReturnsTheChosenFieldsArrivedFirst) {
  link();
  setText(IDC_ARRIVED, "1f");
  setText(IDC_AUXILIARY, "FFFFFFFF");
  // CheckDlgButton changes just the named button, so both fields can be chosen at once.
  CheckDlgButton(dialog, IDC_ARRIVED_RADIO, BST_CHECKED);
  CheckDlgButton(dialog, IDC_AUXILIARY_RADIO, BST_CHECKED);
  click(IDC_SEND);
  // Lowercase "1f" is read as 0x1F. The second payload is 4294967295, not -1: the operand must not
  // be sign-extended into the wider LPARAM.
  EXPECT_EQ(calculator.received, (std::vector<LinkMessage>{fromViewer(LinkMessage::Operator, 0x1F),
                                                           fromViewer(LinkMessage::Operator, LPARAM{0xFFFFFFFF})}));
  EXPECT_FALSE(checked(IDC_ARRIVED_RADIO));
  EXPECT_FALSE(checked(IDC_AUXILIARY_RADIO));
  EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(ViewerLinkTest, SendWithoutARadioButtonSendsNothing) {
  link();
  click(IDC_SEND);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kNoOperandToSendBox});
  EXPECT_TRUE(calculator.received.empty());
}

// Arrived is valid and comes first, so it would already be on its way if each field were sent as
// soon as it was read. All chosen fields must be read before the first is sent.
TEST_F(ViewerLinkTest, SendWithAFieldThatFailsSendsNeitherField) {
  link();
  setText(IDC_ARRIVED, "1");
  setText(IDC_AUXILIARY, "");
  CheckDlgButton(dialog, IDC_ARRIVED_RADIO, BST_CHECKED);
  CheckDlgButton(dialog, IDC_AUXILIARY_RADIO, BST_CHECKED);
  click(IDC_SEND);
  EXPECT_EQ(takeBoxes(), (std::vector<SeenBox>{{"Errore 1", "Inserire il valore nel registro selezionato"}}));
  EXPECT_TRUE(calculator.received.empty());
}

// Send renders nothing, so the value can differ from the grid afterwards; a
// box toggled then changes only its own bit of the value.
TEST_F(ViewerLinkTest, SendLeavesTheValueReadLastWithoutRendering) {
  link();
  setText(IDC_ARRIVED, "11");
  click(IDC_ARRIVED_RADIO);
  click(IDC_SEND);
  EXPECT_EQ(currentValue, 0x11u);
  EXPECT_EQ(gridValue(), 0u);
  EXPECT_EQ(text(IDC_HEX_STRING), "0");

  // The value is 0x11 while the grid is empty. Setting bit 1 gives 0x11 | 0x02 = 0x13; rebuilding
  // the value from the grid would give 2.
  click(boxOfBit(1));
  EXPECT_EQ(text(IDC_HEX_STRING), "13");
  // Box 0 goes from clear to checked, so bit 0 is set rather than flipped; flipping would turn
  // 0x13 into 0x12. The grid now has bits 0 and 1, which is 3.
  click(boxOfBit(0));  // the value has bit 0 already: it stays set
  EXPECT_EQ(text(IDC_HEX_STRING), "13");
  EXPECT_EQ(gridValue(), 3u);
}

TEST_F(ViewerLinkTest, ResetLockForgetsThePartnerWithoutTellingIt) {
  link();
  // Goes further than a close from the partner: partnerWindow is cleared too, so the old partner's
  // next value is refused.
  command(IDM_RESETLOCK);
  EXPECT_EQ(linkState, Unlinked);
  EXPECT_EQ(partnerWindow, nullptr);
  EXPECT_TRUE(calculator.received.empty());
  EXPECT_TRUE(takeBoxes().empty());

  click(IDC_SEND);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kNotLinkedBox});
  sendValue(calculator.handle(), 3);  // no longer the partner
  EXPECT_EQ(calculator.received, std::vector<LinkMessage>{fromViewer(LinkMessage::Request, LinkRefuse)});

  FakeCalculator next;
  requestLink(next.handle());
  EXPECT_EQ(next.received, std::vector<LinkMessage>{fromViewer(LinkMessage::Request, LinkAccept)});
  EXPECT_EQ(partnerWindow, next.handle());
}

}  // namespace
