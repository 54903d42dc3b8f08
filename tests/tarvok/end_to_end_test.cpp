// The real calculator as a process, driven from outside with the automation
// client: how it ends, what it shows at start-up with and without the
// operations library or the About picture, and a session with the real
// viewer.
#include <sys/wait.h>

#include <filesystem>
#include <optional>
#include <string>

#include "harness.h"
#include "program_ids.h"

namespace {

constexpr char kCalculator[] = "Tarvok 2.1";
constexpr char kViewer[] = "Pellix by Kestrum";
// How long a start-up box would take at most to show; used where none may.
constexpr int kQuietMs = 400;
constexpr int kExitWaitMs = 5000;

class CalculatorProcessTest : public harness::EndToEndTest {
 protected:
  void SetUp() override {
    harness::EndToEndTest::SetUp();
    if (!harness::binaryExists("tarvok")) GTEST_SKIP() << "tarvok is not built";
  }

  // True when no box of the calculator shows within kQuietMs.
  bool staysQuiet() {
    client.setTimeout(kQuietMs);
    dlgclient::MessageBoxInfo box;
    const bool shown = client.waitForMessageBox(std::string(kCalculator), box);
    client.setTimeout(dlgclient::kDefaultTimeoutMs);
    if (shown) ADD_FAILURE() << "unexpected box " << box.caption << ": " << box.text;
    return !shown;
  }

  // The start-up box comes before the window is shown, so it is looked for
  // by itself (no owner caption) there.
  void expectBox(const char* caption, const char* text,
                 const std::optional<std::string>& owner = std::string(kCalculator)) {
    dlgclient::MessageBoxInfo box;
    ASSERT_TRUE(client.waitForMessageBox(owner, box)) << client.lastError();
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.text, text);
    ASSERT_TRUE(client.pressOk(owner)) << client.lastError();
  }

  // The window goes away while its WM_CLOSE is handled, which the client
  // may report as a failure; the exit status tells what happened.
  void closeCalculator() { client.close(kCalculator); }

  void expectExitStatusZero(pid_t pid) {
    int status = -1;
    ASSERT_TRUE(waitForExit(pid, kExitWaitMs, status));
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
};

TEST_F(CalculatorProcessTest, ANormalStartIsQuietAndClosingEndsWithStatusZero) {
  const pid_t calculator = start("tarvok");
  ASSERT_TRUE(client.joinDesktop()) << client.lastError();
  ASSERT_TRUE(client.waitForWindow(kCalculator)) << client.lastError();
  EXPECT_TRUE(staysQuiet());
  closeCalculator();
  expectExitStatusZero(calculator);
}

TEST_F(CalculatorProcessTest, ExitEndsThroughTheQuitMessage) {
  const pid_t calculator = start("tarvok");
  ASSERT_TRUE(client.joinDesktop()) << client.lastError();
  ASSERT_TRUE(client.waitForWindow(kCalculator)) << client.lastError();
  ASSERT_TRUE(client.command(kCalculator, program_ids::kCalculatorExit)) << client.lastError();
  int status = -1;
  ASSERT_TRUE(waitForExit(calculator, kExitWaitMs, status));
  // Ended by itself, not by a signal; the status after the quit message is
  // the platform's.
  EXPECT_TRUE(WIFEXITED(status)) << status;
}

TEST_F(CalculatorProcessTest, WithoutTheLibraryItStartsQuietlyAndRefusesOperations) {
  const std::string emptyDrive = desktopPath() + "/empty-drive";
  std::filesystem::create_directories(emptyDrive + "/windows");
  start("tarvok", {}, {"DLG_DRIVE_C=" + emptyDrive});
  ASSERT_TRUE(client.joinDesktop()) << client.lastError();
  ASSERT_TRUE(client.waitForWindow(kCalculator)) << client.lastError();
  EXPECT_TRUE(staysQuiet());
  ASSERT_TRUE(client.setText(kCalculator, IDC_EAX, "1"));
  ASSERT_TRUE(client.setText(kCalculator, IDC_EBX, "2"));
  ASSERT_TRUE(client.setCheck(kCalculator, IDC_EAX_BOX, 1));
  ASSERT_TRUE(client.setCheck(kCalculator, IDC_EBX_BOX, 1));
  ASSERT_TRUE(client.click(kCalculator, IDC_ADD));
  expectBox("Error 9", "Operazione non disponibile");
  std::string eax;
  ASSERT_TRUE(client.getText(kCalculator, IDC_EAX, eax));
  EXPECT_EQ(eax, "1");
}

TEST_F(CalculatorProcessTest, WithoutThePictureItWarnsExactlyOnce) {
  if (!harness::binaryExists("tarvok_no_picture")) GTEST_SKIP() << "tarvok_no_picture is not built";
  const pid_t calculator = start("tarvok_no_picture");
  ASSERT_TRUE(client.joinDesktop()) << client.lastError();
  expectBox("Error", "Load of resource BALLBMP failed.", std::nullopt);
  ASSERT_TRUE(client.waitForWindow(kCalculator)) << client.lastError();
  EXPECT_TRUE(staysQuiet());
  closeCalculator();
  expectExitStatusZero(calculator);
}

// Resting on an R button shows its slot, asked for afresh each time; the
// ids of the R buttons do not run in slot order.
TEST_F(CalculatorProcessTest, TheTipOfAnRButtonListsItsSlot) {
  start("tarvok");
  ASSERT_TRUE(client.joinDesktop()) << client.lastError();
  ASSERT_TRUE(client.waitForWindow(kCalculator)) << client.lastError();
  ASSERT_TRUE(client.setText(kCalculator, IDC_EAX, "abc"));
  ASSERT_TRUE(client.click(kCalculator, IDC_M2));

  std::string tip;
  ASSERT_TRUE(client.hover(kCalculator, IDC_R2)) << client.lastError();
  ASSERT_TRUE(client.waitForTooltip(tip)) << client.lastError();
  EXPECT_EQ(tip, "Eax=ABC\nEbx=0\nEcx=0\nEdx=0\nEdi=0\nEsi=0\nAux1=0\nAux2=0\nRecived=0");
  ASSERT_TRUE(client.hover(kCalculator, IDC_R3)) << client.lastError();
  ASSERT_TRUE(client.waitForTooltip(tip)) << client.lastError();
  EXPECT_EQ(tip, "Eax=0\nEbx=0\nEcx=0\nEdx=0\nEdi=0\nEsi=0\nAux1=0\nAux2=0\nRecived=0");
}

// With the real viewer: its accept comes from the window the request went
// to, so the calculator links; a value crosses; and closing the calculator
// leaves the viewer unlinked.
TEST_F(CalculatorProcessTest, ASessionWithTheRealViewer) {
  if (!harness::binaryExists("pellix")) GTEST_SKIP() << "pellix is not built";
  start("pellix");
  const pid_t calculator = start("tarvok");
  ASSERT_TRUE(client.joinDesktop()) << client.lastError();
  ASSERT_TRUE(client.waitForWindow(kViewer)) << client.lastError();
  ASSERT_TRUE(client.waitForWindow(kCalculator)) << client.lastError();

  ASSERT_TRUE(client.click(kCalculator, IDC_SEND_REQUEST)) << client.lastError();
  expectBox("Ok", "Pellix caricato");
  expectBox("Connect", "Accepted");

  ASSERT_TRUE(client.setText(kCalculator, IDC_EAX, "ffffffff"));
  ASSERT_TRUE(client.setCheck(kCalculator, IDC_EAX_BOX, 1));
  ASSERT_TRUE(client.click(kCalculator, IDC_SEND_TO_PELLIX));
  std::string arrived;
  ASSERT_TRUE(client.getText(kViewer, IDC_ARRIVED, arrived));
  EXPECT_EQ(arrived, "FFFFFFFF");

  closeCalculator();
  expectExitStatusZero(calculator);
  ASSERT_TRUE(client.click(kViewer, IDC_SEND));
  expectBox("ERROR 1", "Nessuna Richiesta", std::string(kViewer));
}

}  // namespace
