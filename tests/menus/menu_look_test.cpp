// Pictures of an open menu, for people to look at: the owner with its bar
// and the open popup, saved as PNG beside the test binary.
#include "menu_fixture.h"
#include "user/window.h"

namespace menu_test {
namespace {

class MenuLookTest : public MenuTest {};

TEST_F(MenuLookTest, SavesTheBarAndAnOpenPopup) {
  attachMenu();
  const std::string dir = MENUS_PICTURE_DIR;
  bool savedOwner = false, savedPopup = false;
  Script script;
  script.then([&] { press(VK_F10); })
      .then([&] { press(VK_DOWN); })
      .then([&] { press(VK_DOWN); })
      .then([] {})  // lets the popup paint
      .then([&] {
        savedOwner = layer::saveWindowPng(owner_, dir + "/menu_bar.png");
        savedPopup = layer::saveWindowPng(popup(), dir + "/menu_popup.png");
        press(VK_ESCAPE);
        press(VK_ESCAPE);
      });
  script.run();
  EXPECT_TRUE(savedOwner);
  EXPECT_TRUE(savedPopup);
}

}  // namespace
}  // namespace menu_test
