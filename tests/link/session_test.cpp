// A session between the real calculator and the real viewer, step by step
// as a user walks it, and what each side does when the other is missing,
// busy, reset or killed.
#include <signal.h>
#include <sys/wait.h>

#include "desktop/desktop.h"
#include "link_fixture.h"

namespace link_test {
namespace {

using SessionTest = LinkTest;

// Reads a control of a window that cannot be told apart by its caption.
std::string textOfWindow(HWND window, int id) {
  HWND control = layer::desktop::findRemoteChild(window, id);
  if (control == nullptr) return "(no control)";
  char buffer[64] = {};
  SendMessageA(control, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

TEST_F(SessionTest, WalkFromRequestToCloseOnEitherSide) {
  pid_t viewer = startViewer();
  startCalculator();
  linkPrograms();

  // A value to the viewer lands in Arrived and in the grid at once.
  setText(kCalculator, kEaxField, "1F");
  setCheck(kCalculator, kEaxBox, BST_CHECKED);
  click(kCalculator, kSendToPellix);
  EXPECT_FALSE(showsBox(kCalculator));
  EXPECT_EQ(text(kViewer, kArrivedField), "1F");
  for (int bit = 0; bit < kBitCount; ++bit) {
    EXPECT_EQ(check(kViewer, bitBoxId(bit)), bit <= 4 ? BST_CHECKED : BST_UNCHECKED) << "bit " << bit;
  }
  EXPECT_EQ(text(kViewer, kBinaryString), binaryDisplayOf(0x1F));
  EXPECT_EQ(text(kViewer, kHexString), "1F");
  EXPECT_EQ(check(kViewer, kArrivedRadio), BST_UNCHECKED) << "the conversion clears the choice";

  // Values back to the calculator, at both ends of the range.
  for (const char* value : {"FFFFFFFF", "0"}) {
    viewerSends(value);
    EXPECT_FALSE(showsBox(kViewer));
    EXPECT_EQ(text(kCalculator, kRecivedField), value);
  }

  // The calculator closes the session: the viewer is free and says so on Send.
  click(kCalculator, kCloseSession);
  EXPECT_FALSE(showsBox(kCalculator));
  viewerSends("5");
  answerBox(kViewer, "ERROR 1", "Nessuna Richiesta");
  EXPECT_FALSE(calculatorIsLinked());

  // A new request links them again; then the viewer's window closes.
  linkPrograms();
  pressCloseBox(kViewer);
  answerBox(kCalculator, "Connect", "Cancelled");
  int status = -1;
  ASSERT_TRUE(waitForExit(viewer, kExitWaitMs, status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(showsBox(kCalculator)) << "one LinkClose, one box";
  EXPECT_FALSE(calculatorIsLinked());
}

TEST_F(SessionTest, ClosingTheLinkedCalculatorFreesTheViewer) {
  startViewer();
  pid_t calculator = startCalculator();
  linkPrograms();
  pressCloseBox(kCalculator);
  int status = -1;
  ASSERT_TRUE(waitForExit(calculator, kExitWaitMs, status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  viewerSends("5");
  answerBox(kViewer, "ERROR 1", "Nessuna Richiesta");
}

TEST_F(SessionTest, NoViewerRunningIsReportedAndChangesNothing) {
  startCalculator();
  click(kCalculator, kSendRequest);
  answerBox(kCalculator, "Error 6", "Pellix non caricato");
  EXPECT_FALSE(showsBox(kCalculator)) << "the request reaches nobody";
  EXPECT_FALSE(calculatorIsLinked());
}

TEST_F(SessionTest, ASecondCalculatorGetsNoAnswerFromALinkedViewer) {
  startViewer();
  startCalculator();
  linkPrograms();
  HWND first = windowOf(kCalculator);

  // The driving calls pick the newest window of a caption: the second one.
  startCalculator();
  ASSERT_NE(windowOf(kCalculator), first);
  click(kCalculator, kSendRequest);
  answerBox(kCalculator, "Ok", "Pellix caricato");
  EXPECT_FALSE(showsBox(kCalculator)) << "the linked viewer does not answer";
  EXPECT_FALSE(calculatorIsLinked());

  // The viewer kept its partner: its value goes to the first calculator.
  const std::string secondBefore = text(kCalculator, kRecivedField);
  viewerSends("ABC");
  EXPECT_EQ(textOfWindow(first, kRecivedField), "ABC");
  EXPECT_EQ(text(kCalculator, kRecivedField), secondBefore);
}

TEST_F(SessionTest, ResetLockMakesTheViewerRefuseTheCalculator) {
  startViewer();
  startCalculator();
  linkPrograms();
  command(kViewer, kResetLock);
  EXPECT_FALSE(showsBox(kViewer)) << "ResetLock tells nobody";
  EXPECT_FALSE(showsBox(kCalculator));
  const std::string arrivedBefore = text(kViewer, kArrivedField);

  setText(kCalculator, kEaxField, "1F");
  setCheck(kCalculator, kEaxBox, BST_CHECKED);
  click(kCalculator, kSendToPellix);
  answerBox(kCalculator, "Connect", "Refused");
  EXPECT_EQ(text(kViewer, kArrivedField), arrivedBefore);

  // Still linked, so the close is sent, and refused in turn.
  click(kCalculator, kCloseSession);
  answerBox(kCalculator, "Connect", "Refused");
  EXPECT_FALSE(calculatorIsLinked());
  // Reset Comunication while unlinked does nothing.
  click(kCalculator, kResetComunication);
  EXPECT_FALSE(showsBox(kCalculator));
}

TEST_F(SessionTest, KilledViewerLeavesTheCalculatorWorking) {
  pid_t viewer = startViewer();
  startCalculator();
  linkPrograms();
  ASSERT_EQ(kill(viewer, SIGKILL), 0);
  int status = 0;
  ASSERT_TRUE(waitForExit(viewer, kExitWaitMs, status));

  setText(kCalculator, kEaxField, "1F");
  setCheck(kCalculator, kEaxBox, BST_CHECKED);
  click(kCalculator, kSendToPellix);
  EXPECT_FALSE(showsBox(kCalculator)) << "a send to nobody shows nothing";
  // Still linked to the vanished window until the user closes the session.
  EXPECT_TRUE(calculatorIsLinked());
  click(kCalculator, kCloseSession);
  EXPECT_FALSE(showsBox(kCalculator));
  EXPECT_FALSE(calculatorIsLinked());
  click(kCalculator, kSendRequest);
  answerBox(kCalculator, "Error 6", "Pellix non caricato");
}

TEST_F(SessionTest, KilledCalculatorLeavesTheViewerWorking) {
  startViewer();
  pid_t calculator = startCalculator();
  linkPrograms();
  ASSERT_EQ(kill(calculator, SIGKILL), 0);
  int status = 0;
  ASSERT_TRUE(waitForExit(calculator, kExitWaitMs, status));

  viewerSends("5");
  EXPECT_FALSE(showsBox(kViewer)) << "a send to nobody shows nothing";
  // The viewer goes on converting, and ResetLock frees it.
  setText(kViewer, kArrivedField, "A");
  setCheck(kViewer, kArrivedRadio, BST_CHECKED);
  click(kViewer, kBinConvert);
  EXPECT_EQ(text(kViewer, kBinaryString), binaryDisplayOf(0xA));
  command(kViewer, kResetLock);
  viewerSends("5");
  answerBox(kViewer, "ERROR 1", "Nessuna Richiesta");
}

}  // namespace
}  // namespace link_test
