// The About box and the launcher: the box opens from the menu with the
// picture at its natural size under the OK button, closes by every usual
// way, and leaves the calculator usable; a program that cannot be started
// changes nothing.
#include <string>
#include <vector>

#include "calculator_dialog.h"
#include "calculator_fixture.h"
#include "gdi/png.h"
#include "kernel/resources.h"
#include "launcher.h"
#include "modal_script.h"
#include "resource.h"
#include "user/window.h"

namespace {

constexpr char kAboutCaption[] = "Tarvok2.1 by Kestrum: tarvok@example.org";
constexpr uint32_t kColourMask = 0x00FFFFFF;

class AboutBoxTest : public CalculatorDialogTest {
 protected:
  void TearDown() override {
    stopModalScript();
    CalculatorDialogTest::TearDown();
  }

  // Chooses About; `act` runs inside the box's modal loop and must end it.
  void openAbout(std::function<void(HWND)> act) {
    startModalScript(
        [act] {
          HWND box = FindWindowA("#32770", kAboutCaption);
          if (!box || !IsWindowVisible(box)) return StepResult::again;
          act(box);
          return StepResult::done;
        },
        [] {
          ADD_FAILURE() << "the About box never appeared";
          if (HWND box = FindWindowA("#32770", kAboutCaption)) EndDialog(box, 0);
        });
    command(IDM_ABOUT);
    EXPECT_TRUE(modalScriptDone());
    EXPECT_EQ(FindWindowA("#32770", kAboutCaption), nullptr) << "the box is still there";
  }
};

// Compares the box's client area with the picture resource, pixel by pixel
// on a coarse grid.
void expectPictureShown(HWND box, const std::string& path) {
  ASSERT_TRUE(layer::saveWindowPng(box, path));
  layer::Surface saved;
  ASSERT_TRUE(layer::readPng(path, saved));
  const layer::ResourceEntry* entry = layer::findResource("IDB_BITMAP", RT_BITMAP);
  ASSERT_NE(entry, nullptr);
  layer::DecodedImage picture;
  ASSERT_TRUE(layer::decodeDib(entry->data, entry->size, picture));

  RECT window;
  GetWindowRect(box, &window);
  POINT origin{0, 0};
  ClientToScreen(box, &origin);
  const int offsetX = origin.x - window.left, offsetY = origin.y - window.top;
  RECT okRect;
  GetWindowRect(GetDlgItem(box, IDC_ABOUT_OK), &okRect);
  int compared = 0, matching = 0;
  for (int y = 0; y < picture.height; y += 7) {
    for (int x = 0; x < picture.width; x += 7) {
      const int screenX = origin.x + x, screenY = origin.y + y;
      // The button covers the picture there.
      if (screenX >= okRect.left && screenX < okRect.right && screenY >= okRect.top && screenY < okRect.bottom) {
        continue;
      }
      if (offsetX + x >= saved.width() || offsetY + y >= saved.height()) continue;
      ++compared;
      const uint32_t shown = saved.row(offsetY + y)[offsetX + x] & kColourMask;
      if (shown == (picture.pixels[y * picture.width + x] & kColourMask)) ++matching;
    }
  }
  EXPECT_GT(compared, 1000);
  EXPECT_EQ(matching, compared);
}

TEST_F(AboutBoxTest, ShowsThePictureUnderTheOkButtonWithoutAnOwner) {
  openAbout([this](HWND box) {
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
    // The calculator stays usable while the box is open.
    EXPECT_TRUE(IsWindowEnabled(dialog));
    setText(IDC_EAX, "5");
    setText(IDC_EBX, "1");
    tickOnly({IDC_EAX_BOX, IDC_EBX_BOX});
    click(IDC_ADD);
    EXPECT_EQ(text(IDC_EAX), "6");
    test_input::pump(box);
    expectPictureShown(box, std::string(TARVOK_SCREENSHOT_DIR) + "/about_box.png");
    SendDlgItemMessageA(box, IDC_ABOUT_OK, BM_CLICK, 0, 0);
  });
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
}

TEST_F(AboutBoxTest, ClosesByEveryUsualWay) {
  const struct {
    const char* how;
    std::function<void(HWND)> close;
  } ways[] = {
      {"OK button", [](HWND box) { SendDlgItemMessageA(box, IDC_ABOUT_OK, BM_CLICK, 0, 0); }},
      {"close box", [](HWND box) { PostMessageA(box, WM_CLOSE, 0, 0); }},
      {"Enter", [](HWND box) { PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); }},
      {"Escape", [](HWND box) { PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    openAbout(way.close);
    EXPECT_TRUE(IsWindow(dialog));
  }
}

TEST_F(AboutBoxTest, AProgramThatCannotBeFoundChangesNothing) {
  setText(IDC_EAX, "5");
  command(IDM_QUORVEX);
  launchProgram(QuorvexProgram);
  EXPECT_EQ(takeBoxes(), std::vector<SeenBox>{});
  EXPECT_EQ(text(IDC_EAX), "5");
  EXPECT_TRUE(IsWindow(dialog));
}

// A look at the dialog after an operation, flags shown; saved for people to
// see, and checked for the marks it must show.
TEST_F(AboutBoxTest, ScreenshotAfterAnOperation) {
  setRegisters({{IDC_EAX, "FFFFFFFF"}, {IDC_EBX, "1"}, {IDC_ECX, "DEADBEEF"}, {IDC_RECIVED, "1A"}});
  tickOnly({IDC_EAX_BOX, IDC_EBX_BOX});
  click(IDC_ADD);
  ASSERT_EQ(shownFlags(), "CPZA");
  // The controls paint themselves when their paint messages are taken.
  test_input::pump(dialog);
  const std::string path = std::string(TARVOK_SCREENSHOT_DIR) + "/calculator_after_add.png";
  ASSERT_TRUE(layer::saveWindowPng(dialog, path));
  layer::Surface saved;
  ASSERT_TRUE(layer::readPng(path, saved));
  RECT window;
  GetWindowRect(dialog, &window);
  EXPECT_EQ(saved.width(), window.right - window.left);
  EXPECT_EQ(saved.height(), window.bottom - window.top);
}

}  // namespace
