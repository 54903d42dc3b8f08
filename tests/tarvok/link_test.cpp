// The calculator's end of the link, with fake viewer windows in the same
// process: discovery and request, the replies, values both ways, closing a
// session, and the refusals for windows that are not the partner.
#include <string>
#include <vector>

#include "calculator_dialog.h"
#include "calculator_fixture.h"
#include "calculator_link.h"
#include "link_codes.h"
#include "resource.h"

namespace {

// Caption and text of the boxes the link code shows. takeBoxes() returns them in the order they
// appeared, and the tests compare whole vectors, so a missing, extra or reordered box fails.
const SeenBox kFound{"Ok", "Pellix caricato"};
const SeenBox kNotFound{"Error 6", "Pellix non caricato"};
const SeenBox kAccepted{"Connect", "Accepted"};
const SeenBox kRefused{"Connect", "Refused"};
const SeenBox kCancelled{"Connect", "Cancelled"};
const SeenBox kRequest{"Connect", "Request"};

// The tests watch three things: linkState and partnerWindow, which the dialog code changes, the
// boxes shown, and the messages each fake viewer received. A discovery stores the partner and an
// accept sets the state, so the two can differ.
class LinkTest : public CalculatorDialogTest {
 protected:
  // A message as a viewer should receive it, with the calculator's dialog as sender. Refusals and
  // closes travel as the same kind as the request and differ only in the code, so
  // request(LinkRefuse) is an expected refusal.
  LinkMessage request(LPARAM code) { return {LinkMessage::Request, dialog, code}; }
  // A value uses the other message kind, with the number itself as payload, so a sent number
  // cannot be mistaken for a link code.
  LinkMessage value(DWORD sent) { return {LinkMessage::Operator, dialog, static_cast<LPARAM>(sent)}; }

  // A free viewer: it accepts from inside the request, as the real one does.
  void answerRequests(FakeViewer& viewer) {
    // The accept goes out while the calculator is still inside its own send, so the link is
    // complete when click() returns. The viewer is captured by reference and has to outlive the
    // callback.
    viewer.onMessage = [this, &viewer](const LinkMessage& message) {
      // Only the request is answered. Values, refusals and closes are recorded without a reply.
      if (message.kind == LinkMessage::Request && message.payload == LinkRequest) {
        sendControl(viewer.handle(), LinkAccept);
      }
    };
  }

  // Brings the calculator to the linked state and then wipes the traces of getting there, so a
  // test sees only what happens afterwards. The ASSERT leaves this helper alone on failure; the
  // calling test goes on.
  void linkWith(FakeViewer& viewer) {
    answerRequests(viewer);
    click(IDC_SEND_REQUEST);
    ASSERT_EQ(linkState, Linked);
    // Without this the viewer would also accept any later request, and tests that need a silent
    // partner would not have one.
    viewer.onMessage = nullptr;
    viewer.received.clear();
    takeBoxes();
  }
};

TEST_F(LinkTest, AFreeViewerIsFoundAskedAndAccepts) {
  FakeViewer viewer;
  answerRequests(viewer);
  click(IDC_SEND_REQUEST);
  EXPECT_EQ(takeBoxes(), (std::vector<SeenBox>{kFound, kAccepted}));
  EXPECT_EQ(viewer.received, std::vector<LinkMessage>{request(LinkRequest)});
  EXPECT_EQ(linkState, Linked);
  EXPECT_EQ(partnerWindow, viewer.handle());
}

TEST_F(LinkTest, NoViewerRunningLeavesNoPartner) {
  // A window that is not the viewer is present, so the test also shows that discovery passes it
  // over and sends it nothing.
  FakeViewer other("Not the viewer");
  click(IDC_SEND_REQUEST);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kNotFound});
  EXPECT_EQ(partnerWindow, nullptr);
  EXPECT_EQ(linkState, Unlinked);
  EXPECT_EQ(other.received, std::vector<LinkMessage>{});
}

TEST_F(LinkTest, ABusyViewerThatDoesNotAnswerLeavesTheCalculatorUnlinked) {
  FakeViewer viewer;
  click(IDC_SEND_REQUEST);
  // Finding the viewer stores it as partner at once, but the state stays Unlinked until its accept
  // arrives. That is why the last two checks here seem to disagree.
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kFound});
  EXPECT_EQ(viewer.received, std::vector<LinkMessage>{request(LinkRequest)});
  EXPECT_EQ(linkState, Unlinked);
  EXPECT_EQ(partnerWindow, viewer.handle());
}

// Only the window the request went to may accept it.
TEST_F(LinkTest, AnAcceptFromAnyOtherWindowIsRefused) {
  FakeViewer stranger("stranger");
  // No request has gone out yet, so there is no partner an accept could come from.
  sendControl(stranger.handle(), LinkAccept);
  EXPECT_EQ(linkState, Unlinked);
  EXPECT_EQ(stranger.received, std::vector<LinkMessage>{request(LinkRefuse)});

  FakeViewer viewer;
  click(IDC_SEND_REQUEST);  // the viewer does not answer
  takeBoxes();
  // Now a partner is stored and a request is pending, but the sender is still compared with the
  // partner: neither the state nor the stored window may move, and no box appears.
  sendControl(stranger.handle(), LinkAccept);
  EXPECT_EQ(linkState, Unlinked);
  EXPECT_EQ(partnerWindow, viewer.handle());
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
  // The partner's own accept, even a late one, links.
  sendControl(viewer.handle(), LinkAccept);
  EXPECT_EQ(linkState, Linked);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kAccepted});
}

TEST_F(LinkTest, ARefusalIsShownAndChangesNothing) {
  FakeViewer viewer;
  linkWith(viewer);
  // The refusal comes from the linked partner itself. It is only reported: the session stays open
  // and the partner stays stored.
  sendControl(viewer.handle(), LinkRefuse);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kRefused});
  EXPECT_EQ(linkState, Linked);
  EXPECT_EQ(partnerWindow, viewer.handle());
}

TEST_F(LinkTest, ACloseFromThePartnerUnlinksButKeepsItStored) {
  FakeViewer viewer;
  linkWith(viewer);
  sendControl(viewer.handle(), LinkClose);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kCancelled});
  EXPECT_EQ(linkState, Unlinked);
  // A close received from the partner leaves partnerWindow set, whereas the calculator's own close
  // buttons set it to null.
  EXPECT_EQ(partnerWindow, viewer.handle());
  // A value it sends afterwards is refused.
  sendValue(viewer.handle(), 5);
  // The sender still equals partnerWindow here, so the refusal comes from the Unlinked state: a
  // value needs both a link and the right sender.
  EXPECT_EQ(text(IDC_RECIVED), "");
  EXPECT_EQ(viewer.received, std::vector<LinkMessage>{request(LinkRefuse)});
}

TEST_F(LinkTest, ACloseFromAnotherWindowIsRefused) {
  FakeViewer viewer, stranger("stranger");
  linkWith(viewer);
  sendControl(stranger.handle(), LinkClose);
  EXPECT_EQ(linkState, Linked);
  EXPECT_EQ(stranger.received, std::vector<LinkMessage>{request(LinkRefuse)});
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
}

TEST_F(LinkTest, ARequestLinksAnUnlinkedCalculatorWithoutAnAnswer) {
  FakeViewer asker("asker"), second("second");
  // An incoming request links straight away and stores the asker as partner. The asker is sent no
  // accept, so its received list stays empty.
  sendControl(asker.handle(), LinkRequest);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kRequest});
  EXPECT_EQ(linkState, Linked);
  EXPECT_EQ(partnerWindow, asker.handle());
  EXPECT_EQ(asker.received, std::vector<LinkMessage>{});
  // While linked, every request is refused.
  sendControl(second.handle(), LinkRequest);
  EXPECT_EQ(second.received, std::vector<LinkMessage>{request(LinkRefuse)});
  EXPECT_EQ(partnerWindow, asker.handle());
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
}

TEST_F(LinkTest, OtherCodesAreIgnored) {
  FakeViewer viewer;
  // A code outside the known ones gets neither a box nor a refusal, unlike a known code from the
  // wrong window, which is answered with LinkRefuse.
  sendControl(viewer.handle(), 37);
  sendControl(viewer.handle(), 0);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
  EXPECT_EQ(viewer.received, std::vector<LinkMessage>{});
  EXPECT_EQ(linkState, Unlinked);
}

TEST_F(LinkTest, ValuesFromThePartnerLandInRecivedUnchanged) {
  FakeViewer viewer;
  linkWith(viewer);
  // The values pin the display form: unsigned, upper case, without padding or prefix, and zero as
  // "0" rather than an empty field.
  for (const auto& [sent, shown] : {std::pair<DWORD, const char*>{0xFFFFFFFF, "FFFFFFFF"}, {0, "0"}, {0x1A, "1A"}}) {
    sendValue(viewer.handle(), sent);
    EXPECT_EQ(text(IDC_RECIVED), shown);
  }
  EXPECT_EQ(viewer.received, std::vector<LinkMessage>{});
}

TEST_F(LinkTest, ValuesFromOtherWindowsOrWhileUnlinkedAreRefused) {
  FakeViewer viewer, stranger("stranger");
  // Refused because nothing is linked yet. linkWith() later clears this refusal from the viewer's
  // list.
  sendValue(viewer.handle(), 1);
  EXPECT_EQ(viewer.received, std::vector<LinkMessage>{request(LinkRefuse)});
  linkWith(viewer);
  sendValue(stranger.handle(), 2);
  EXPECT_EQ(stranger.received, std::vector<LinkMessage>{request(LinkRefuse)});
  EXPECT_EQ(text(IDC_RECIVED), "");
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
}

TEST_F(LinkTest, SendToPellixSendsTheOneTickedRegister) {
  FakeViewer viewer;
  linkWith(viewer);
  // Lower-case digits are accepted, and the field keeps what was typed: "ffffffff" goes out as
  // 0xFFFFFFFF and is not rewritten in upper case.
  for (const auto& [typed, sent] : {std::pair<const char*, DWORD>{"1F", 0x1F}, {"0", 0}, {"ffffffff", 0xFFFFFFFF}}) {
    setText(IDC_AUX1, typed);
    tickOnly({IDC_AUX1_BOX});
    click(IDC_SEND_TO_PELLIX);
    EXPECT_EQ(viewer.received, std::vector<LinkMessage>{value(sent)}) << typed;
    EXPECT_EQ(text(IDC_AUX1), typed);  // nothing is written back
    viewer.received.clear();
  }
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
}

TEST_F(LinkTest, SendToPellixRefusalsSendNothing) {
  FakeViewer viewer;
  setRegisters({{IDC_EAX, "1F"}, {IDC_EBX, "2"}});
  tickOnly({IDC_EAX_BOX});
  // The link is checked before the selection and the value. Eax is ticked and valid, so the
  // silence can only come from being unlinked.
  click(IDC_SEND_TO_PELLIX);  // unlinked: nothing at all
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});

  linkWith(viewer);
  // Three refusals in a row: no box ticked, two ticked, and one ticked over an empty field. The
  // boxes pile up until takeBoxes(), so the expected vector follows this order.
  tickOnly({});
  click(IDC_SEND_TO_PELLIX);
  tickOnly({IDC_EAX_BOX, IDC_EBX_BOX});
  click(IDC_SEND_TO_PELLIX);
  setText(IDC_EAX, "");
  tickOnly({IDC_EAX_BOX});
  click(IDC_SEND_TO_PELLIX);
  EXPECT_EQ(takeBoxes(), (std::vector<SeenBox>{{"Error 3", "Checkkare l'operando da spedire"},
                                               {"Error 5", "Checkkare solo l'operando\nche si vuole utilizzare"},
                                               {"Errore 1", "Inserire il valore nel registro selezionato"}}));
  EXPECT_EQ(viewer.received, std::vector<LinkMessage>{});
}

TEST_F(LinkTest, BothCloseButtonsEndTheSession) {
  for (int button : {IDC_CLOSE_SESSION, IDC_RESET_COMUNICATION}) {
    // A new viewer for each button, so the second round starts with an empty list and has to find
    // a partner again.
    FakeViewer viewer;
    linkWith(viewer);
    click(button);
    EXPECT_EQ(viewer.received, std::vector<LinkMessage>{request(LinkClose)}) << button;
    EXPECT_EQ(linkState, Unlinked);
    EXPECT_EQ(partnerWindow, nullptr);
    // Unlinked, the buttons do nothing.
    click(button);
    // The count stays at one: a second click does not send another close.
    EXPECT_EQ(viewer.received.size(), 1u);
    EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
  }
}

// A viewer reset with ResetLock refuses what the calculator still sends.
TEST_F(LinkTest, AViewerThatForgotTheCalculatorRefusesAndTheCloseStillUnlinks) {
  FakeViewer viewer;
  linkWith(viewer);
  // Every message is answered with a refusal from inside its delivery, the value and the close
  // alike, which gives the two kRefused boxes below.
  viewer.onMessage = [this, &viewer](const LinkMessage&) { sendControl(viewer.handle(), LinkRefuse); };
  setText(IDC_EAX, "5");
  tickOnly({IDC_EAX_BOX});
  click(IDC_SEND_TO_PELLIX);
  EXPECT_EQ(linkState, Linked);
  click(IDC_CLOSE_SESSION);
  EXPECT_EQ(takeBoxes(), (std::vector<SeenBox>{kRefused, kRefused}));
  // The close does not depend on the partner's agreement: its refusal is shown and the session
  // ends all the same.
  EXPECT_EQ(linkState, Unlinked);
  EXPECT_EQ(partnerWindow, nullptr);
}

TEST_F(LinkTest, ANewDiscoveryReplacesThePartnerEvenWhileLinked) {
  FakeViewer viewer;
  linkWith(viewer);
  // With its window gone the viewer can no longer be found, so the next discovery stores null over
  // the old handle. The state is not touched by a failed discovery and stays Linked.
  DestroyWindow(viewer.handle());
  click(IDC_SEND_REQUEST);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{kNotFound});
  EXPECT_EQ(linkState, Linked);
  EXPECT_EQ(partnerWindow, nullptr);
  // Linked with no partner: sends reach nobody, silently, until closed.
  setText(IDC_EAX, "5");
  tickOnly({IDC_EAX_BOX});
  click(IDC_SEND_TO_PELLIX);
  click(IDC_RESET_COMUNICATION);
  EXPECT_EQ(linkState, Unlinked);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
}

}  // namespace
