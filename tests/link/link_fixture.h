// The fixture of the link tests: the real calculator and viewer, and the
// link peer when a case needs a third window, each in its own process on
// the case's private desktop, driven from this process by the automation
// client as a person would drive them.
#pragma once

#include <windows.h>

#include <string>

#include "harness.h"
#include "program_ids.h"

namespace link_test {

constexpr const char* kCalculator = "Tarvok 2.1";
constexpr const char* kViewer = "Pellix by Kestrum";
constexpr const char* kPeer = "Link peer";

// The calculator's controls and commands, by the cases' names for them.
constexpr int kEaxField = IDC_EAX;
constexpr int kEaxBox = IDC_EAX_BOX;
constexpr int kEbxField = IDC_EBX;
constexpr int kEbxBox = IDC_EBX_BOX;
constexpr int kRecivedField = IDC_RECIVED;
constexpr int kAddButton = IDC_ADD;
constexpr int kSendToPellix = IDC_SEND_TO_PELLIX;
constexpr int kSendRequest = IDC_SEND_REQUEST;
constexpr int kCloseSession = IDC_CLOSE_SESSION;
constexpr int kResetComunication = IDC_RESET_COMUNICATION;
constexpr int kQuorvexCommand = IDM_QUORVEX;
constexpr int kCalculatorExit = program_ids::kCalculatorExit;
constexpr int kPellixCommand = program_ids::kCalculatorStartViewer;

// The viewer's controls and commands.
constexpr int kArrivedField = IDC_ARRIVED;
constexpr int kArrivedRadio = IDC_ARRIVED_RADIO;
constexpr int kBinConvert = IDC_BIN_CONVERT;
constexpr int kSendButton = IDC_SEND;
constexpr int kHexString = IDC_HEX_STRING;
constexpr int kBinaryString = IDC_BINARY_STRING;
constexpr int kResetLock = IDM_RESETLOCK;
constexpr int kViewerExit = IDM_EXIT;
constexpr int kBitCount = 32;

// The link peer's controls and commands (link_peer.cpp).
constexpr int kPeerTargetField = 100;
constexpr int kPeerArgumentField = 101;
constexpr int kPeerLogField = 102;
constexpr int kPeerSendControl = 201;
constexpr int kPeerSendValue = 202;

// The LinkCodes as the peer writes them down, in hexadecimal.
constexpr DWORD kLinkRequest = 33;
constexpr DWORD kLinkClose = 34;
constexpr DWORD kLinkAccept = 35;
constexpr DWORD kLinkRefuse = 36;

constexpr int kExitWaitMs = 5000;

// The id of the check box that shows bit `bit` in the viewer's grid.
int bitBoxId(int bit);

// The viewer's binary string display for `value`: bit 31 first, blanks between.
std::string binaryDisplayOf(DWORD value);

class LinkTest : public harness::EndToEndTest {
 protected:
  void SetUp() override;

  // Each starts the program and waits until its window shows.
  pid_t startCalculator(const std::vector<std::string>& env = {});
  pid_t startViewer();
  pid_t startPeer(const std::string& targetCaption);

  HWND windowOf(const std::string& caption);
  // The visible windows with `caption` on the desktop now.
  int countWindows(const std::string& caption);
  // Waits until exactly `count` such windows show.
  bool waitForWindowCount(const std::string& caption, int count);
  // Posts WM_CLOSE as the close box does, without waiting: a linked
  // program's close waits in its exit notice while the partner shows a box.
  void pressCloseBox(const std::string& caption);
  // Posts a menu command, likewise without waiting: used for Exit, which
  // ends the program, whose end is then awaited with waitForExit.
  void chooseMenuCommand(const std::string& caption, int id);
  std::string text(const std::string& caption, int id);
  void setText(const std::string& caption, int id, const std::string& text);
  int check(const std::string& caption, int id);
  void setCheck(const std::string& caption, int id, int state);
  void click(const std::string& caption, int id);
  void command(const std::string& caption, int id);

  // Waits for a box owned by `owner`, checks its caption and text, presses OK.
  void answerBox(const std::string& owner, const std::string& caption, const std::string& text);
  // Whether `owner` shows a box right now. Every driving call returns only
  // once its message was handled or a box showed, so no wait is needed.
  bool showsBox(const std::string& owner);

  // Steps 1 to 3 of a session: the request, "Pellix caricato", "Accepted".
  void linkPrograms();
  // "Send to Pellix" with nothing ticked shows "Error 3" only while linked;
  // the box is answered. Leaves the Eax box cleared.
  bool calculatorIsLinked();

  // The peer sends a LinkCode or a value and this returns once it is done.
  void peerSends(int command, DWORD argument);
  // The same, without waiting: for a send that makes the receiver show a
  // box, which keeps the peer's send waiting until the box is answered.
  void peerStartsSending(int command, DWORD argument);
  // Waits until everything posted to the peer so far was handled.
  void waitForPeer();
  std::string peerLog();
  // One entry of the peer's log.
  static std::string logEntry(char kind, DWORD number, HWND sender);

  // The viewer's Send of one Arrived text to its partner.
  void viewerSends(const std::string& arrivedText);
};

}  // namespace link_test
