// Statics through real windows: clicks pass through unless SS_NOTIFY.

#include "controls_fixture.h"

namespace layer::testing {
namespace {

class StaticTest : public ControlsTest {};

TEST_F(StaticTest, WithoutNotifyAClickReachesTheParent) {
  HWND label = add("Static", "Hex String", SS_LEFT | SS_CENTERIMAGE | WS_GROUP, -1, {40, 40, 100, 63});
  clickAt(label, {10, 5});
  ASSERT_EQ(parentLog().buttonDowns.size(), 1u);
  EXPECT_EQ(parentLog().buttonDowns[0], (Point{50, 45})) << "in the parent's client coordinates";
  EXPECT_TRUE(parentLog().commands.empty());
  EXPECT_EQ(SendMessageA(label, WM_NCHITTEST, 0, MAKELPARAM(50, 50)), HTTRANSPARENT);
  EXPECT_EQ(SendMessageA(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(StaticTest, WithNotifyItTakesTheClickAndSendsStnClicked) {
  HWND label = add("Static", "Go", SS_LEFT | SS_NOTIFY, 77, {40, 40, 100, 63});
  clickAt(label, {10, 5});
  EXPECT_TRUE(parentLog().buttonDowns.empty());
  EXPECT_EQ(commandsFrom(label), (std::vector<Notification>{{77, STN_CLICKED, label}}));
}

}  // namespace
}  // namespace layer::testing
