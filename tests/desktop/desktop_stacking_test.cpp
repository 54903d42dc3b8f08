// The desktop's stacking order, within this process and across two (the
// test peer makes, shows, hides, activates and destroys windows of its own
// on command): EnumWindows lists it top-most first, and FindWindowA and the
// automation client pick the top-most of windows that share a caption.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "peer_commands.h"

namespace {

using namespace desktop_test;

constexpr const char* kPeerCaption = "Stacking peer";
// Every window of the cases has this caption, so that FindWindowA must
// choose by the stacking order alone.
constexpr const char* kCaption = "peer window";

enum class Side { Here, Peer };
enum class Action { Make, MakeOwned, MakeTooltip, Show, Hide, Activate, Destroy };

struct Step {
  Side side;
  Action action;
  char window;
  char owner = 0;  // for MakeOwned: the window that owns the new one
};

struct StackingCase {
  const char* what;
  std::vector<Step> steps;
  std::string expected;  // the windows that are left, top-most first
};

constexpr Side H = Side::Here;
constexpr Side P = Side::Peer;

const StackingCase kCases[] = {
    {"a made window goes on top, hidden or not",
     {{H, Action::Make, 'a'}, {H, Action::Make, 'b'}, {P, Action::Make, 'c'}},
     "cba"},
    {"showing raises",
     {{H, Action::Make, 'a'}, {P, Action::Make, 'c'}, {H, Action::Make, 'b'}, {H, Action::Show, 'a'}},
     "abc"},
    {"showing in the other process raises",
     {{H, Action::Make, 'a'}, {P, Action::Make, 'c'}, {H, Action::Show, 'a'}, {P, Action::Show, 'c'}},
     "ca"},
    {"hiding keeps the place",
     {{H, Action::Make, 'a'},
      {H, Action::Make, 'b'},
      {H, Action::Show, 'a'},
      {H, Action::Show, 'b'},
      {H, Action::Hide, 'a'},
      {H, Action::Hide, 'b'}},
     "ba"},
    {"activating raises",
     {{H, Action::Make, 'a'},
      {H, Action::Make, 'b'},
      {H, Action::Show, 'a'},
      {H, Action::Show, 'b'},
      {H, Action::Activate, 'a'}},
     "ab"},
    {"activating in either process raises across both",
     {{H, Action::Make, 'a'},
      {H, Action::Show, 'a'},
      {P, Action::Make, 'c'},
      {P, Action::Show, 'c'},
      {P, Action::Make, 'd'},
      {P, Action::Show, 'd'},
      {H, Action::Activate, 'a'},
      {P, Action::Activate, 'c'}},
     "cad"},
    {"destroying leaves the others in their order",
     {{H, Action::Make, 'a'},
      {P, Action::Make, 'c'},
      {H, Action::Make, 'b'},
      {P, Action::Make, 'd'},
      {H, Action::Destroy, 'b'},
      {P, Action::Destroy, 'c'}},
     "da"},
    {"owned windows stay above their owner when it is activated",
     {{H, Action::Make, 'a'},
      {H, Action::MakeOwned, 'o', 'a'},
      {H, Action::Show, 'a'},
      {H, Action::Show, 'o'},
      {P, Action::Make, 'c'},
      {P, Action::Show, 'c'},
      {H, Action::Activate, 'a'}},
     "oac"},
    // A tooltip stays on top of every ordinary window of the desktop (the
    // control makes itself WS_EX_TOPMOST), whoever raised theirs after it.
    {"a tooltip stays above windows made and activated after it, in either process",
     {{H, Action::MakeTooltip, 't'},
      {H, Action::Make, 'a'},
      {H, Action::Show, 'a'},
      {P, Action::Make, 'c'},
      {P, Action::Show, 'c'},
      {P, Action::Activate, 'c'}},
     "tca"},
    {"the other process's tooltip stays above this one's active window",
     {{P, Action::MakeTooltip, 'u'}, {H, Action::Make, 'a'}, {H, Action::Show, 'a'}, {H, Action::Activate, 'a'}},
     "ua"},
    {"among tooltips the latest raised goes first",
     {{H, Action::MakeTooltip, 't'},
      {P, Action::MakeTooltip, 'u'},
      {H, Action::Make, 'a'},
      {H, Action::Show, 'a'},
      {H, Action::Show, 't'}},
     "tua"},
};

class StackingTest : public harness::EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    deskTest_ = RegisterWindowMessageA("desk_test");
    start("desktop_peer", {}, {std::string("DESK_PEER_CAPTION=") + kPeerCaption});
    ASSERT_TRUE(client.waitForWindow(kPeerCaption, &peerWindow_)) << client.lastError();
  }
  void TearDown() override {
    for (auto& [name, window] : windows_) {
      if (sides_[name] == Side::Here) DestroyWindow(window);
    }
    EndToEndTest::TearDown();
  }

  LRESULT askPeer(PeerCommand command, HWND window = nullptr) {
    return SendMessageA(peerWindow_, deskTest_, command, reinterpret_cast<LPARAM>(window));
  }

  HWND makeTooltipHere() {
    InitCommonControls();
    return CreateWindowExA(0, TOOLTIPS_CLASSA, kCaption, TTS_ALWAYSTIP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  }

  HWND makeHere(HWND owner) {
    return CreateWindowExA(0, "#32770", kCaption, WS_POPUP | WS_CAPTION, 0, 0, 80, 40, owner, nullptr, nullptr,
                           nullptr);
  }

  void run(const Step& step) {
    HWND& window = windows_[step.window];
    sides_[step.window] = step.side;
    const bool here = step.side == Side::Here;
    switch (step.action) {
      case Action::Make: window = here ? makeHere(nullptr) : reinterpret_cast<HWND>(askPeer(kMakeWindow)); break;
      case Action::MakeOwned: window = makeHere(windows_[step.owner]); break;
      case Action::MakeTooltip:
        window = here ? makeTooltipHere() : reinterpret_cast<HWND>(askPeer(kMakeTooltip));
        break;
      case Action::Show: here ? ShowWindow(window, SW_SHOW) : askPeer(kShowWindow, window); break;
      case Action::Hide: here ? ShowWindow(window, SW_HIDE) : askPeer(kHideWindow, window); break;
      case Action::Activate: here ? (void)SetActiveWindow(window) : (void)askPeer(kActivateWindow, window); break;
      case Action::Destroy:
        here ? DestroyWindow(window) : askPeer(kDestroyWindow, window);
        windows_.erase(step.window);
        return;
    }
    ASSERT_NE(window, nullptr) << "window " << step.window;
  }

  // The windows of the case in the order EnumWindows gives them.
  std::string enumeratedOrder() {
    std::vector<HWND> listed;
    EnumWindows(
        [](HWND hwnd, LPARAM list) {
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&listed));
    std::string order;
    for (HWND hwnd : listed) {
      for (const auto& [name, window] : windows_) {
        if (window == hwnd) order += name;
      }
    }
    return order;
  }

  UINT deskTest_ = 0;
  HWND peerWindow_ = nullptr;
  std::map<char, HWND> windows_;
  std::map<char, Side> sides_;
};

TEST_F(StackingTest, EnumWindowsAndFindWindowFollowTheStackingOrder) {
  for (const StackingCase& c : kCases) {
    SCOPED_TRACE(c.what);
    for (const Step& step : c.steps) ASSERT_NO_FATAL_FAILURE(run(step));
    EXPECT_EQ(enumeratedOrder(), c.expected);
    ASSERT_FALSE(c.expected.empty());
    EXPECT_EQ(FindWindowA(nullptr, kCaption), windows_[c.expected[0]]);
    // The windows go again before the next case.
    for (const auto& [name, window] : windows_) {
      if (sides_[name] == Side::Here) {
        DestroyWindow(window);
      } else {
        askPeer(kDestroyWindow, window);
      }
    }
    windows_.clear();
    ASSERT_EQ(FindWindowA(nullptr, kCaption), nullptr);
  }
}

// Of two visible windows with one caption in two processes, FindWindowA and
// the automation client mean the top-most; activating the other changes
// the answer, either way.
TEST_F(StackingTest, ActivatingTheOtherOfTwoEqualCaptionsChangesTheAnswer) {
  ASSERT_NO_FATAL_FAILURE(run({H, Action::Make, 'a'}));
  ASSERT_NO_FATAL_FAILURE(run({H, Action::Show, 'a'}));
  ASSERT_NO_FATAL_FAILURE(run({P, Action::Make, 'b'}));
  ASSERT_NO_FATAL_FAILURE(run({P, Action::Show, 'b'}));
  auto expectOnTop = [&](char name) {
    SCOPED_TRACE(std::string("on top: ") + name);
    const HWND expected = windows_[name];
    EXPECT_EQ(FindWindowA(nullptr, kCaption), expected);
    HWND chosen = nullptr;
    ASSERT_TRUE(client.waitForWindow(kCaption, &chosen)) << client.lastError();
    EXPECT_EQ(chosen, expected);
    const auto listed = client.windows();
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front().handle, expected) << "the listing does not start with the top-most";
  };
  expectOnTop('b');
  ASSERT_NO_FATAL_FAILURE(run({H, Action::Activate, 'a'}));
  expectOnTop('a');
  ASSERT_NO_FATAL_FAILURE(run({P, Action::Activate, 'b'}));
  expectOnTop('b');
}

}  // namespace
