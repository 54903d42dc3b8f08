// A picture of the viewer showing a value, saved for a person to look at.
#include <string>

#include "gdi/png.h"
#include "resource.h"
#include "user/window.h"
#include "viewer_fixture.h"

namespace {

using ScreenshotTest = ViewerDialogTest;

TEST_F(ScreenshotTest, SavesTheViewerShowingAValue) {
  setText(IDC_ARRIVED, "20080001");
  setText(IDC_AUXILIARY, "ff");
  click(IDC_ARRIVED_RADIO);
  click(IDC_BIN_CONVERT);
  UpdateWindow(dialog);
  test_input::pump(dialog);

  const std::string path = std::string(PELLIX_SCREENSHOT_DIR) + "/pellix_value.png";
  ASSERT_TRUE(layer::saveWindowPng(dialog, path));
  layer::Surface saved;
  ASSERT_TRUE(layer::readPng(path, saved));
  RECT client = {};
  GetClientRect(dialog, &client);
  EXPECT_GE(saved.width(), client.right);
  EXPECT_GE(saved.height(), client.bottom);
}

}  // namespace
