// The whole program's shell: WinMain's class and modal dialog, and the two
// ways the calculator ends, each telling a linked viewer first.
#include <string>
#include <vector>

#include "calculator_dialog.h"
#include "calculator_fixture.h"
#include "calculator_link.h"
#include "dialog_shell.h"
#include "link_codes.h"
#include "modal_script.h"
#include "private_desktop.h"
#include "resource.h"

namespace {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prepareHeadlessDesktop(desktopDirectory);
    resetCalculatorState();
    startBoxWatcher(kAnyOwner);
  }
  void TearDown() override {
    stopModalScript();
    stopBoxWatcher();
    // A dialog left behind by a failed case must not be found by the next.
    for (int tries = 0; tries < 3; ++tries) {
      HWND left = FindWindowA("#32770", "Tarvok 2.1");
      if (!left) break;
      DestroyWindow(left);
    }
    test_input::pump(nullptr);
    resetCalculatorState();
    removePrivateDesktop(desktopDirectory);
  }

  // Runs the program the way WinMain does; `act` runs once inside the modal
  // loop as soon as the calculator's window is there.
  INT_PTR runCalculator(std::function<void(HWND)> act) {
    startModalScript(
        [act] {
          HWND calculator = FindWindowA("#32770", "Tarvok 2.1");
          if (!calculator || !IsWindowVisible(calculator)) return StepResult::again;
          act(calculator);
          return StepResult::done;
        },
        [] {
          ADD_FAILURE() << "the calculator never appeared or never ended";
          PostQuitMessage(1);
        });
    const INT_PTR result = runDialogProgram(GetModuleHandleA(nullptr), "tarvok", calculatorDialogProc);
    // The quit message may come back into the queue for outer loops; there
    // are none here.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {}
    return result;
  }

  // Makes `viewer` the calculator's partner the way a request does, then
  // records whether the calculator's window still exists at each message.
  void linkAndWatch(HWND calculator, FakeViewer& viewer) {
    SendMessageA(calculator, requestMessageId, reinterpret_cast<WPARAM>(viewer.handle()), LinkRequest);
    viewer.onMessage = [this, calculator](const LinkMessage&) {
      calculatorAliveAtNotice.push_back(IsWindow(calculator) != FALSE);
    };
  }

  std::string desktopDirectory;
  std::vector<bool> calculatorAliveAtNotice;
};

TEST_F(ShellTest, RegistersTheTarvokClassAndStoresBothHandles) {
  HWND seenDialog = nullptr;
  const INT_PTR result = runCalculator([&](HWND calculator) {
    seenDialog = calculator;
    PostMessageA(calculator, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dialogHandle, seenDialog);
  EXPECT_EQ(instanceHandle, GetModuleHandleA(nullptr));
  WNDCLASSA registered = {};
  ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "tarvok", &registered));
  EXPECT_EQ(registered.lpfnWndProc, &DefDlgProcA);
  EXPECT_EQ(registered.cbWndExtra, DLGWINDOWEXTRA);
  EXPECT_EQ(registered.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  EXPECT_EQ(registered.hIcon, nullptr);
  EXPECT_EQ(registered.lpszMenuName, nullptr);
}

TEST_F(ShellTest, ClosingAnUnlinkedCalculatorSendsNothingAndEndsWithZero) {
  FakeViewer viewer;
  const INT_PTR result = runCalculator([](HWND calculator) { PostMessageA(calculator, WM_CLOSE, 0, 0); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(viewer.received, std::vector<LinkMessage>{});
  EXPECT_EQ(FindWindowA("#32770", "Tarvok 2.1"), nullptr);
}

TEST_F(ShellTest, ClosingALinkedCalculatorTellsThePartnerOnceFirst) {
  FakeViewer viewer;
  HWND calculatorWindow = nullptr;
  const INT_PTR result = runCalculator([&](HWND calculator) {
    calculatorWindow = calculator;
    linkAndWatch(calculator, viewer);
    PostMessageA(calculator, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(viewer.received, (std::vector<LinkMessage>{{LinkMessage::Request, calculatorWindow, LinkClose}}));
  EXPECT_EQ(calculatorAliveAtNotice, std::vector<bool>{true});
  EXPECT_EQ(seenBoxes, (std::vector<SeenBox>{{"Connect", "Request"}}));
}

TEST_F(ShellTest, ExitTellsThePartnerAndEndsThroughTheQuitMessage) {
  FakeViewer viewer;
  HWND calculatorWindow = nullptr;
  runCalculator([&](HWND calculator) {
    calculatorWindow = calculator;
    linkAndWatch(calculator, viewer);
    SendMessageA(calculator, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0);
  });
  // The modal loop ended on the quit message, with no EndDialog result.
  EXPECT_TRUE(modalScriptDone());
  EXPECT_EQ(viewer.received, (std::vector<LinkMessage>{{LinkMessage::Request, calculatorWindow, LinkClose}}));
  EXPECT_EQ(calculatorAliveAtNotice, std::vector<bool>{true});
}

TEST_F(ShellTest, ExitOfAnUnlinkedCalculatorSendsNothing) {
  FakeViewer viewer;
  runCalculator([](HWND calculator) { SendMessageA(calculator, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0); });
  EXPECT_TRUE(modalScriptDone());
  EXPECT_EQ(viewer.received, std::vector<LinkMessage>{});
}

}  // namespace
