/*
 * Drives the calculator, the viewer and the peer from the test process and turns failed calls into
 * test failures. Starting a program waits for its window; after that, windows are found by caption
 * and controls by id through the shared `client`. Most actions go through calls that wait for the
 * program, while closing, menu commands and the peer's sends are posted, so the test stays free to
 * answer a box. Linking, probing the link and sending values are built from these smaller steps.
 */
#include "link_fixture.h"

#include <windows.h>

#include <poll.h>

#include <cstdio>

namespace link_test {
namespace {

// The index is the bit number, so the order of the entries matters; the lookup does not need the
// ids to be consecutive.
constexpr int kBitBoxIds[kBitCount] = {
    IDC_BIT0,  IDC_BIT1,  IDC_BIT2,  IDC_BIT3,  IDC_BIT4,  IDC_BIT5,  IDC_BIT6,  IDC_BIT7,
    IDC_BIT8,  IDC_BIT9,  IDC_BIT10, IDC_BIT11, IDC_BIT12, IDC_BIT13, IDC_BIT14, IDC_BIT15,
    IDC_BIT16, IDC_BIT17, IDC_BIT18, IDC_BIT19, IDC_BIT20, IDC_BIT21, IDC_BIT22, IDC_BIT23,
    IDC_BIT24, IDC_BIT25, IDC_BIT26, IDC_BIT27, IDC_BIT28, IDC_BIT29, IDC_BIT30, IDC_BIT31,
};
constexpr int kCountPollMs = 10;

}  // namespace

// `bit` must lie in 0 to 31; it indexes the table directly.
int bitBoxId(int bit) { return kBitBoxIds[bit]; }

// Gives 63 characters, 32 digits and 31 blanks, with none at the end: 0x1F ends in "0 1 1 1 1 1".
std::string binaryDisplayOf(DWORD value) {
  std::string shown;
  for (int bit = kBitCount - 1; bit >= 0; --bit) {
    shown += (value >> bit) & 1 ? '1' : '0';
    if (bit > 0) shown += ' ';
  }
  return shown;
}

void LinkTest::SetUp() {
  EndToEndTest::SetUp();
  for (const char* program : {"tarvok", "pellix", "link_peer"}) {
    ASSERT_TRUE(harness::binaryExists(program)) << program << " is not built";
  }
}

// Calculators share one caption, so the count is taken before the start: with one already showing,
// this waits for two rather than being satisfied by the first.
pid_t LinkTest::startCalculator(const std::vector<std::string>& env) {
  const int before = countWindows(kCalculator);
  pid_t pid = start("tarvok", {}, env);
  EXPECT_TRUE(waitForWindowCount(kCalculator, before + 1)) << "the calculator did not show";
  return pid;
}

pid_t LinkTest::startViewer() {
  pid_t pid = start("pellix");
  EXPECT_TRUE(client.waitForWindow(kViewer)) << client.lastError();
  return pid;
}

pid_t LinkTest::startPeer(const std::string& targetCaption) {
  pid_t pid = start("link_peer", {}, {"LINK_PEER_TARGET=" + targetCaption});
  EXPECT_TRUE(client.waitForWindow(kPeer)) << client.lastError();
  return pid;
}

HWND LinkTest::windowOf(const std::string& caption) {
  HWND window = nullptr;
  EXPECT_TRUE(client.waitForWindow(caption, &window)) << client.lastError();
  return window;
}

int LinkTest::countWindows(const std::string& caption) {
  int count = 0;
  for (const auto& window : client.windows()) count += window.visible && window.caption == caption ? 1 : 0;
  return count;
}

// Only the sleeps count towards the timeout, and a last look follows the final one.
bool LinkTest::waitForWindowCount(const std::string& caption, int count) {
  for (int waited = 0; waited < dlgclient::kDefaultTimeoutMs; waited += kCountPollMs) {
    if (countWindows(caption) == count) return true;
    poll(nullptr, 0, kCountPollMs);
  }
  return countWindows(caption) == count;
}

void LinkTest::pressCloseBox(const std::string& caption) {
  EXPECT_TRUE(PostMessageA(windowOf(caption), WM_CLOSE, 0, 0));
}

void LinkTest::chooseMenuCommand(const std::string& caption, int id) {
  EXPECT_TRUE(PostMessageA(windowOf(caption), WM_COMMAND, MAKEWPARAM(id, 0), 0));
}

std::string LinkTest::text(const std::string& caption, int id) {
  std::string value;
  EXPECT_TRUE(client.getText(caption, id, value)) << client.lastError();
  return value;
}

void LinkTest::setText(const std::string& caption, int id, const std::string& value) {
  EXPECT_TRUE(client.setText(caption, id, value)) << client.lastError();
}

// The state starts at -1, which is no BST_ value, so it cannot be mistaken for an unchecked box.
int LinkTest::check(const std::string& caption, int id) {
  int state = -1;
  EXPECT_TRUE(client.getCheck(caption, id, state)) << client.lastError();
  return state;
}

void LinkTest::setCheck(const std::string& caption, int id, int state) {
  EXPECT_TRUE(client.setCheck(caption, id, state)) << client.lastError();
}

void LinkTest::click(const std::string& caption, int id) {
  EXPECT_TRUE(client.click(caption, id)) << client.lastError();
}

void LinkTest::command(const std::string& caption, int id) {
  EXPECT_TRUE(client.command(caption, id)) << client.lastError();
}

// A wrong caption or text is recorded without stopping, so OK is still pressed. A missing box ends
// only this helper, not the calling test.
void LinkTest::answerBox(const std::string& owner, const std::string& caption, const std::string& boxText) {
  dlgclient::MessageBoxInfo box;
  ASSERT_TRUE(client.waitForMessageBox(owner, box)) << client.lastError() << " (wanted " << caption << ")";
  EXPECT_EQ(box.caption, caption);
  EXPECT_EQ(box.text, boxText);
  EXPECT_TRUE(client.pressOk(owner)) << client.lastError();
}

bool LinkTest::showsBox(const std::string& owner) {
  HWND ownerWindow = windowOf(owner);
  for (const auto& window : client.windows()) {
    if (window.visible && window.className == "#32770" && window.owner == ownerWindow) return true;
  }
  return false;
}

void LinkTest::linkPrograms() {
  click(kCalculator, kSendRequest);
  answerBox(kCalculator, "Ok", "Pellix caricato");
  answerBox(kCalculator, "Connect", "Accepted");
}

bool LinkTest::calculatorIsLinked() {
  setCheck(kCalculator, kEaxBox, BST_UNCHECKED);
  click(kCalculator, kSendToPellix);
  if (!showsBox(kCalculator)) return false;
  answerBox(kCalculator, "Error 3", "Checkkare l'operando da spedire");
  return true;
}

// The argument must be in its field before the command is posted, because the peer reads it while
// handling the command. 33 is written as "0x21", whose prefix makes the peer's strtoul read it as
// hexadecimal.
void LinkTest::peerStartsSending(int peerCommand, DWORD argument) {
  char number[16];
  std::snprintf(number, sizeof number, "0x%lX", static_cast<unsigned long>(argument));
  setText(kPeer, kPeerArgumentField, number);
  // Posted and not waited for: the driving calls wait only for a box of the
  // program they drive, and here the box shows in the peer's receiver.
  EXPECT_TRUE(PostMessageA(windowOf(kPeer), WM_COMMAND, MAKEWPARAM(peerCommand, 0), 0));
}

void LinkTest::waitForPeer() {
  // An id the peer does not know: its marker comes back once everything
  // posted before it was handled.
  command(kPeer, 0);
}

void LinkTest::peerSends(int peerCommand, DWORD argument) {
  peerStartsSending(peerCommand, argument);
  waitForPeer();
}

std::string LinkTest::peerLog() { return text(kPeer, kPeerLogField); }

// Must match the peer's own format, including the closing blank that lets expected entries be
// joined with +. Code 36 from window 0x10 gives "R24/10 ".
std::string LinkTest::logEntry(char kind, DWORD number, HWND sender) {
  char entry[64];
  std::snprintf(entry, sizeof entry, "%c%lX/%lX ", kind, static_cast<unsigned long>(number),
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(sender)));
  return entry;
}

// The radio is ticked on each call because a conversion in the viewer clears it.
void LinkTest::viewerSends(const std::string& arrivedText) {
  setText(kViewer, kArrivedField, arrivedText);
  setCheck(kViewer, kArrivedRadio, BST_CHECKED);
  click(kViewer, kSendButton);
}

}  // namespace link_test
