// The whole program's shell: WinMain's class and modal dialog, and the two
// ways the viewer ends, each telling a linked calculator first.
#include <functional>
#include <vector>

#include "dialog_shell.h"
#include "link_codes.h"
#include "modal_script.h"
#include "resource.h"
#include "viewer_dialog.h"
#include "viewer_fixture.h"
#include "viewer_link.h"

namespace {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prepareHeadlessDesktop();
    resetLock();
  }
  void TearDown() override {
    stopModalScript();
    test_input::pump(nullptr);
  }

  // Runs the program the way WinMain does; `script` runs once inside the
  // modal loop as soon as the viewer's window exists.
  INT_PTR runViewer(std::function<void(HWND)> script) {
    EXPECT_TRUE(startModalScript(
        [script] {
          HWND viewer = FindWindowA("#32770", "Pellix by Kestrum");
          if (!viewer) return StepResult::again;
          script(viewer);
          return StepResult::done;
        },
        [] {
          ADD_FAILURE() << "the viewer's dialog never appeared";
          PostQuitMessage(1);
        }));
    const INT_PTR result = runDialogProgram(GetModuleHandleA(nullptr), "binary", viewerDialogProc);
    // Exit drops the quit message back into the queue for outer loops; there
    // are none here.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {}
    return result;
  }

  // Links `calculator` to the viewer, then records each link message with
  // whether the viewer's window still existed when it arrived.
  void linkAndWatch(HWND viewer, FakeCalculator& calculator) {
    SendMessageA(viewer, requestMessageId, reinterpret_cast<WPARAM>(calculator.handle()), LinkRequest);
    calculator.received.clear();
    calculator.onMessage = [this, viewer](const LinkMessage&) {
      viewerAliveAtNotice.push_back(IsWindow(viewer) != FALSE);
    };
  }

  HWND viewerWindow = nullptr;
  std::vector<bool> viewerAliveAtNotice;
};

TEST_F(ShellTest, RegistersTheBinaryClassAndStoresBothHandles) {
  HWND seenDialogHandle = nullptr;
  runViewer([&](HWND viewer) {
    viewerWindow = viewer;
    seenDialogHandle = dialogHandle;
    SendMessageA(viewer, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(instanceHandle, GetModuleHandleA(nullptr));
  EXPECT_EQ(seenDialogHandle, viewerWindow);

  WNDCLASSA registered = {};
  ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "binary", &registered));
  EXPECT_EQ(registered.style, 0u);
  EXPECT_EQ(registered.lpfnWndProc, DefDlgProcA);
  EXPECT_EQ(registered.cbClsExtra, 0);
  EXPECT_EQ(registered.cbWndExtra, DLGWINDOWEXTRA);
  EXPECT_EQ(registered.hIcon, nullptr);
  EXPECT_EQ(registered.hCursor, LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(registered.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  EXPECT_EQ(registered.lpszMenuName, nullptr);
}

TEST_F(ShellTest, ClosingALinkedViewerSendsOneCloseAndEndsWithZero) {
  FakeCalculator calculator;
  const INT_PTR result = runViewer([&](HWND viewer) {
    viewerWindow = viewer;
    linkAndWatch(viewer, calculator);
    PostMessageA(viewer, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(calculator.received, (std::vector<LinkMessage>{{LinkMessage::Request, viewerWindow, LinkClose}}));
  EXPECT_EQ(viewerAliveAtNotice, std::vector<bool>{true});
  EXPECT_FALSE(IsWindow(viewerWindow));
}

TEST_F(ShellTest, ClosingAnUnlinkedViewerSendsNothing) {
  FakeCalculator calculator;
  const INT_PTR result = runViewer([&](HWND viewer) {
    viewerWindow = viewer;
    linkAndWatch(viewer, calculator);
    SendMessageA(viewer, WM_COMMAND, IDM_RESETLOCK, 0);
    PostMessageA(viewer, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(calculator.received.empty());
}

TEST_F(ShellTest, ExitFromTheMenuSendsOneCloseAndEndsTheLoop) {
  FakeCalculator calculator;
  runViewer([&](HWND viewer) {
    viewerWindow = viewer;
    linkAndWatch(viewer, calculator);
    PostMessageA(viewer, WM_COMMAND, IDM_EXIT, 0);
  });
  EXPECT_EQ(calculator.received, (std::vector<LinkMessage>{{LinkMessage::Request, viewerWindow, LinkClose}}));
  EXPECT_EQ(viewerAliveAtNotice, std::vector<bool>{true});
  EXPECT_FALSE(IsWindow(viewerWindow));
}

}  // namespace
