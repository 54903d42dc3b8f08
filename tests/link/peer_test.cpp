// The link as a third window sees it: the link peer plays a stranger, or a
// partner that closed the session and goes on sending, and it counts the
// LinkClose notices that a linked program sends when it ends.
#include <sys/wait.h>

#include "link_fixture.h"

namespace link_test {
namespace {

using PeerTest = LinkTest;

// The calculator takes a LinkAccept only from the window it asked: a
// stranger's is refused and changes nothing, linked or not.
TEST_F(PeerTest, StrangersLinkAcceptIsRefusedAndChangesNothing) {
  startCalculator();
  startPeer(kCalculator);
  HWND calculator = windowOf(kCalculator);
  peerSends(kPeerSendControl, kLinkAccept);
  EXPECT_FALSE(showsBox(kCalculator));
  EXPECT_EQ(peerLog(), logEntry('R', kLinkRefuse, calculator));
  EXPECT_FALSE(calculatorIsLinked());

  startViewer();
  linkPrograms();
  peerSends(kPeerSendControl, kLinkAccept);
  EXPECT_FALSE(showsBox(kCalculator));
  EXPECT_EQ(peerLog(), logEntry('R', kLinkRefuse, calculator) + logEntry('R', kLinkRefuse, calculator));
  // The session with the viewer goes on.
  viewerSends("7");
  EXPECT_EQ(text(kCalculator, kRecivedField), "7");
}

TEST_F(PeerTest, CalculatorRefusesAValueAfterItsPartnerClosed) {
  startCalculator();
  startPeer(kCalculator);
  HWND calculator = windowOf(kCalculator);
  peerStartsSending(kPeerSendControl, kLinkRequest);
  answerBox(kCalculator, "Connect", "Request");
  waitForPeer();
  peerSends(kPeerSendValue, 0x1F);
  EXPECT_EQ(text(kCalculator, kRecivedField), "1F") << "the peer is the partner now";

  peerStartsSending(kPeerSendControl, kLinkClose);
  answerBox(kCalculator, "Connect", "Cancelled");
  waitForPeer();
  peerSends(kPeerSendValue, 0x2A);
  EXPECT_EQ(text(kCalculator, kRecivedField), "1F");
  EXPECT_EQ(peerLog(), logEntry('R', kLinkRefuse, calculator));
  EXPECT_FALSE(showsBox(kCalculator));
}

TEST_F(PeerTest, ViewerTakesAValueAfterItsPartnerClosed) {
  startViewer();
  startPeer(kViewer);
  HWND viewer = windowOf(kViewer);
  peerSends(kPeerSendControl, kLinkRequest);
  EXPECT_EQ(peerLog(), logEntry('R', kLinkAccept, viewer));
  peerSends(kPeerSendControl, kLinkClose);
  peerSends(kPeerSendValue, 0x2A);
  EXPECT_EQ(text(kViewer, kArrivedField), "2A");
  EXPECT_EQ(text(kViewer, kBinaryString), binaryDisplayOf(0x2A));
  EXPECT_EQ(peerLog(), logEntry('R', kLinkAccept, viewer)) << "neither the close nor the value is answered";
  // The viewer itself is free: its Send says so.
  viewerSends("5");
  answerBox(kViewer, "ERROR 1", "Nessuna Richiesta");
}

// Both exit paths of both programs, unlinked and linked to the peer: the
// process ends with 0, and a linked one sends exactly one LinkClose first.
TEST_F(PeerTest, EndingSendsOneLinkCloseWhenLinkedAndExitsWithZero) {
  enum class Ending { CloseBox, ExitCommand };
  struct Case {
    const char* program;
    Ending ending;
    bool linked;
  } cases[] = {
      {kCalculator, Ending::CloseBox, false}, {kCalculator, Ending::ExitCommand, false},
      {kViewer, Ending::CloseBox, false},     {kViewer, Ending::ExitCommand, false},
      {kCalculator, Ending::CloseBox, true},  {kCalculator, Ending::ExitCommand, true},
      {kViewer, Ending::CloseBox, true},      {kViewer, Ending::ExitCommand, true},
  };
  startPeer(kCalculator);
  for (const Case& c : cases) {
    const std::string program = c.program;
    const bool isCalculator = program == kCalculator;
    SCOPED_TRACE(program + (c.ending == Ending::CloseBox ? ", close box" : ", Exit") +
                 (c.linked ? ", linked" : ", unlinked"));
    pid_t pid = isCalculator ? startCalculator() : startViewer();
    HWND window = windowOf(program);
    setText(kPeer, kPeerTargetField, program);
    setText(kPeer, kPeerLogField, "");
    std::string expected;
    if (c.linked && isCalculator) {
      peerStartsSending(kPeerSendControl, kLinkRequest);
      answerBox(kCalculator, "Connect", "Request");
      waitForPeer();
    } else if (c.linked) {
      peerSends(kPeerSendControl, kLinkRequest);
      expected = logEntry('R', kLinkAccept, window);
    }
    if (c.ending == Ending::CloseBox) {
      pressCloseBox(program);
    } else {
      chooseMenuCommand(program, isCalculator ? kCalculatorExit : kViewerExit);
    }
    int status = -1;
    ASSERT_TRUE(waitForExit(pid, kExitWaitMs, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    if (c.linked) expected += logEntry('R', kLinkClose, window);
    EXPECT_EQ(peerLog(), expected);
  }
}

}  // namespace
}  // namespace link_test
