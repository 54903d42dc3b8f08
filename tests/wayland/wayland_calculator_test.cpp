// The calculator on the Wayland display under headless sway, as a person
// would use it: its window carries the desktop entry's app_id, a click on
// Add computes, keys typed into Eax arrive as the X11 display types them.
#include <sys/wait.h>

#include "gdi/png.h"
#include "wayland_fixture.h"

namespace wltest {
namespace {

constexpr int kEax = kEaxField, kEbx = 1002, kEbxBox = 1003;
// The Add button's middle in the calculator's surface, logical pixels.
constexpr int kAddX = 270, kAddY = 322;
// The Eax field's middle.
constexpr int kEaxX = 60, kEaxY = 55;
constexpr int kEbxX = 60, kEbxY = 96;  // the Ebx field's middle

TEST_F(WaylandTest, CalculatorIsAToplevelWithTheDesktopEntrysAppId) {
  TreeWindow window = startCalculator();
  EXPECT_EQ(window.appId, "org.dlgtools.tarvok");
  // The compositor shows exactly what the layer rendered, at the surface's
  // own size (the window is made at a fixed size).
  const std::string shotPath = session.desktopPath() + "/sway.png";
  const std::string renderedPath = session.desktopPath() + "/rendered.png";
  long different = -1;
  for (int attempt = 0; attempt < kAttempts && different != 0; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kPause);
    layer::Surface shot, rendered;
    if (!session.screenshot(shotPath) || !layer::readPng(shotPath, shot)) continue;
    if (session.dlgctl({"shot", kCalculatorCaption, renderedPath}).status != 0) continue;
    if (!layer::readPng(renderedPath, rendered)) continue;
    ASSERT_EQ(window.width, rendered.width());
    ASSERT_EQ(window.height, rendered.height());
    different = 0;
    for (int y = 0; y < rendered.height(); ++y) {
      for (int x = 0; x < rendered.width(); ++x) {
        different += shot.pixel(window.x + x, window.y + y) != rendered.pixel(x, y) ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(different, 0);
}

TEST_F(WaylandTest, ClickOnAddComputes) {
  TreeWindow window = startCalculator();
  startInput();
  ASSERT_EQ(session.dlgctl({"set", kCalculatorCaption, std::to_string(kEax), "FF"}).status, 0);
  ASSERT_EQ(session.dlgctl({"set", kCalculatorCaption, std::to_string(kEbx), "1"}).status, 0);
  ASSERT_EQ(session.dlgctl({"check", kCalculatorCaption, std::to_string(kEaxBox), "1"}).status, 0);
  ASSERT_EQ(session.dlgctl({"check", kCalculatorCaption, std::to_string(kEbxBox), "1"}).status, 0);
  ASSERT_TRUE(session.input("click " + std::to_string(window.x + kAddX) + " " + std::to_string(window.y + kAddY)));
  EXPECT_EQ(textWhen(kCalculatorCaption, kEax, "100"), "100");
}

TEST_F(WaylandTest, KeysTypedIntoEaxArriveAsText) {
  TreeWindow window = startCalculator();
  startInput();
  ASSERT_TRUE(session.input("click " + std::to_string(window.x + kEaxX) + " " + std::to_string(window.y + kEaxY)));
  settle();
  ASSERT_TRUE(session.input("type 1a2B"));
  // The field takes the letters as typed; shift makes the capital.
  EXPECT_EQ(textWhen(kCalculatorCaption, kEax, "1a2B"), "1a2B");
  ASSERT_TRUE(session.input("key ctrl+a"));
  ASSERT_TRUE(session.input("type 1A2B"));
  EXPECT_EQ(textWhen(kCalculatorCaption, kEax, "1A2B"), "1A2B");
  // Backspace is a virtual key without text.
  ASSERT_TRUE(session.input("key BackSpace"));
  EXPECT_EQ(textWhen(kCalculatorCaption, kEax, "1A2"), "1A2");
}

// Typing at once after a click on another field, as a quick person does:
// the keys go to the field clicked, even when they reach the program in the
// same batch as the click.
TEST_F(WaylandTest, KeysTypedRightAfterAClickGoToTheFieldClicked) {
  TreeWindow window = startCalculator();
  startInput();
  ASSERT_TRUE(session.input("click " + std::to_string(window.x + kEaxX) + " " + std::to_string(window.y + kEaxY)));
  settle();
  ASSERT_TRUE(session.input("click " + std::to_string(window.x + kEbxX) + " " + std::to_string(window.y + kEbxY)));
  ASSERT_TRUE(session.input("type 5"));
  EXPECT_EQ(textWhen(kCalculatorCaption, kEbx, "5"), "5");
  EXPECT_EQ(textWhen(kCalculatorCaption, kEax, ""), "");
}

}  // namespace
}  // namespace wltest
