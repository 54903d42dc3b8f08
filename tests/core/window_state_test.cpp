// A window's private state: typed, owned by the window, and destroyed with
// it right after WM_NCDESTROY, also when the window goes with its parent.
#include "core_fixture.h"
#include "user/window.h"

namespace core_test {
namespace {

// Constructions less destructions of Counted: a leaked state leaves it too high, one destroyed
// twice too low.
int livingStates = 0;

struct Counted {
  Counted() { ++livingStates; }
  ~Counted() { --livingStates; }
  // A default copy would not raise the count but would lower it when destroyed, so copying is
  // ruled out.
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  int value = 0;
};

// Has the same single field as Counted, so only its type can tell the two apart.
struct Other {
  int value = 0;
};

bool stateSeenAtNcDestroy = false;

// Looks the state up while WM_NCDESTROY is being handled and keeps the answer in a flag, since the
// window can no longer be asked afterwards.
LRESULT CALLBACK watchingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY) stateSeenAtNcDestroy = layer::windowStateOf<Counted>(hwnd) != nullptr;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class WindowStateTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    livingStates = 0;
    stateSeenAtNcDestroy = false;
  }
};

TEST_F(WindowStateTest, AStateIsFoundOnlyAsTheTypeItWasAttachedAs) {
  HWND window = makeTopLevel();
  EXPECT_EQ(layer::windowStateOf<Counted>(window), nullptr);
  Counted* state = layer::attachWindowState<Counted>(window);
  ASSERT_NE(state, nullptr);
  state->value = 7;
  EXPECT_EQ(layer::windowStateOf<Counted>(window), state);
  EXPECT_EQ(layer::windowStateOf<Other>(window), nullptr);
  EXPECT_EQ(layer::attachWindowState<Counted>(nullptr), nullptr);
  EXPECT_EQ(layer::windowStateOf<Counted>(nullptr), nullptr);
}

TEST_F(WindowStateTest, AttachingAgainReplacesTheOldState) {
  HWND window = makeTopLevel();
  layer::attachWindowState<Counted>(window);
  layer::attachWindowState<Counted>(window);
  EXPECT_EQ(livingStates, 1);
  layer::attachWindowState<Other>(window);
  // Attaching a state of another type also replaces the old one: the window holds one state in
  // all, not one per type.
  EXPECT_EQ(livingStates, 0);
  EXPECT_NE(layer::windowStateOf<Other>(window), nullptr);
}

TEST_F(WindowStateTest, TheStateLastsThroughNcDestroyAndGoesWithTheWindow) {
  HWND parent = makeTopLevel();
  HWND child = makeChild(parent, 1, 0, 0, 10, 10);
  // Only the child gets the watching procedure, and only the parent is destroyed directly, so the
  // flag proves the case of a window that goes with its parent.
  SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watchingProc));
  layer::attachWindowState<Counted>(parent);
  layer::attachWindowState<Counted>(child);
  ASSERT_EQ(livingStates, 2);
  DestroyWindow(parent);
  EXPECT_TRUE(stateSeenAtNcDestroy);
  EXPECT_EQ(livingStates, 0);
  EXPECT_EQ(layer::windowStateOf<Counted>(child), nullptr);
}

}  // namespace
}  // namespace core_test
