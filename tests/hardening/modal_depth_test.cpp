// A flood of commands that each open a message box: every box's loop takes
// the next command and opens the next box inside it, until the nesting
// reaches the limit; from there on a box is refused (and said so) instead of
// taking more stack.
#include "desktop/desktop.h"
#include "hardening_fixture.h"

namespace hardening_test {
namespace {

using ModalDepthTest = HardeningTest;

constexpr int kCommands = 20000;
constexpr int kHandledWaitMs = 60000;
// No sane program nests dialog boxes deeper than this; the layer's limit lies below.
constexpr int kMostBoxesExpected = 1000;

TEST_F(ModalDepthTest, TwentyThousandPostedAddsStopAtTheModalLimit) {
  const pid_t calculator = startCalculator();
  const HWND dialog = windowOf(kCalculator);
  // Add with nothing ticked answers with a message box.
  int refused = 0;
  for (int i = 0; i < kCommands; ++i) {
    if (PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_ADD, BN_CLICKED), 0)) continue;
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA)) << "post " << i;
    ++refused;
  }
  // Each new box releases the wait early; once no more boxes come, the
  // marker follows the last command through the innermost loop.
  auto outcome = layer::desktop::MarkerOutcome::ModalShown;
  for (int round = 0; round < kCommands && outcome == layer::desktop::MarkerOutcome::ModalShown; ++round) {
    outcome = layer::desktop::waitUntilHandled(dialog, kHandledWaitMs);
  }
  EXPECT_EQ(outcome, layer::desktop::MarkerOutcome::Handled);
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);

  int boxes = 0;
  for (const auto& window : client.windows()) {
    boxes += window.pid == calculator && window.visible && window.className == "#32770" && window.owner != nullptr;
  }
  EXPECT_GE(boxes, 1);
  EXPECT_LT(boxes, kMostBoxesExpected);
  // One line says that boxes were refused; the many refusals after it are counted, not repeated.
  EXPECT_GE(countErrorLines("modal"), 1);
  EXPECT_LT(countErrorLines("modal"), 10);
  EXPECT_LT(refused, kCommands);
}

}  // namespace
}  // namespace hardening_test
