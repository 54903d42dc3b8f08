// What reaches the X server when the calculator's pixels change, watched by
// a second client. The damage extension reports each rectangle the program
// draws into its window, so a click on Add is seen to send the areas that
// changed, not one box around them, with MIT-SHM and without it. And the
// window's background keeps its last pixels: once uncovered, the window of
// a stopped calculator shows them again without the program's help.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <utility>

#include "gdi/png.h"
#include "x11_fixture.h"
#include "x11_pixels.h"

// Xlib last: its macros would rewrite the layer's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

namespace x11test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kCalculator = "tarvok";
constexpr const char* kCaption = "Tarvok 2.1";
constexpr int kPixelsDeadlineMs = 10000;
constexpr int kPollPauseMs = 20;
constexpr int kSettleRounds = 50;
constexpr unsigned long kCoverColour = 0xFF00FF;
constexpr uint32_t kRgbMask = 0xFFFFFF;

struct Sharing {
  const char* name;
  bool serverOffersShm;
};

void PrintTo(const Sharing& s, std::ostream* os) { *os << s.name; }

class PresentTest : public X11Test, public ::testing::WithParamInterface<Sharing> {
 protected:
  std::vector<std::string> serverArguments() const override {
    if (GetParam().serverOffersShm) return {};
    return {"-extension", "MIT-SHM"};
  }

  void SetUp() override {
    if (access((binDirectory() + "/" + kCalculator).c_str(), X_OK) != 0) GTEST_SKIP() << "the calculator is not built";
    X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    watcher_ = XOpenDisplay(session.displayName().c_str());
    ASSERT_NE(watcher_, nullptr);
    calculator_ = &session.startProgram(kCalculator);
    const std::string id = session.waitForWindow(kCaption);
    ASSERT_FALSE(id.empty()) << "the calculator's window did not show";
    window_ = std::stoul(id);
  }

  void TearDown() override {
    if (calculator_ != nullptr) kill(calculator_->pid(), SIGCONT);
    if (watcher_ != nullptr) XCloseDisplay(watcher_);
  }

  bool dlgctl(const std::string& commands) {
    ToolResult done =
        session.run({"env", "DLG_DESKTOP=" + session.desktopPath(), binDirectory() + "/dlgctl", "-"}, 10000, commands);
    return done.status == 0;
  }

  // What the server shows in the window's place on the screen now, as a
  // person sees it (also where another window covers it).
  layer::Surface shown() {
    XWindowAttributes attributes{};
    XGetWindowAttributes(watcher_, window_, &attributes);
    int x = 0, y = 0;
    ::Window child = 0;
    const ::Window root = DefaultRootWindow(watcher_);
    XTranslateCoordinates(watcher_, window_, root, 0, 0, &x, &y, &child);
    XImage* image = XGetImage(watcher_, root, x, y, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return layer::Surface();
    layer::Surface pixels(attributes.width, attributes.height);
    for (int row = 0; row < attributes.height; ++row) {
      for (int column = 0; column < attributes.width; ++column) {
        pixels.setPixel(column, row, static_cast<layer::Color>(XGetPixel(image, column, row) & kRgbMask));
      }
    }
    XDestroyImage(image);
    return pixels;
  }

  // Waits until the server shows what the calculator rendered last (the
  // pixels travel after the program handled the click); false on timeout.
  bool waitUntilShownAsRendered() {
    const std::string shot = session.desktopPath() + "/rendered.png";
    const auto deadline = Clock::now() + std::chrono::milliseconds(kPixelsDeadlineMs);
    do {
      layer::Surface rendered;
      if (dlgctl("shot \"" + std::string(kCaption) + "\" " + shot + "\n") && layer::readPng(shot, rendered) &&
          countDifferentPixels(rendered, shown()) == 0) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollPauseMs));
    } while (Clock::now() < deadline);
    return false;
  }

  bool usesSharedSegment() {
    std::ifstream maps("/proc/" + std::to_string(calculator_->pid()) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
      if (line.find("/SYSV") != std::string::npos) return true;
    }
    return false;
  }

  Display* watcher_ = nullptr;
  Process* calculator_ = nullptr;
  ::Window window_ = 0;
};

TEST_P(PresentTest, AClickSendsOnlyTheRectanglesThatChanged) {
  // Eax = FF and Ebx = 1, both ticked: Add changes Eax, flags and the button.
  ASSERT_TRUE(
      dlgctl("set \"Tarvok 2.1\" 1000 FF\nset \"Tarvok 2.1\" 1002 1\n"
             "check \"Tarvok 2.1\" 1001 1\ncheck \"Tarvok 2.1\" 1003 1\n"));
  ASSERT_TRUE(waitUntilShownAsRendered());
  EXPECT_EQ(usesSharedSegment(), GetParam().serverOffersShm);

  int damageEvent = 0, damageError = 0;
  ASSERT_TRUE(XDamageQueryExtension(watcher_, &damageEvent, &damageError));
  const Damage damage = XDamageCreate(watcher_, window_, XDamageReportRawRectangles);
  // The server reports the whole window once as the damage object is made.
  XSync(watcher_, False);
  while (XPending(watcher_) > 0) {
    XEvent event;
    XNextEvent(watcher_, &event);
  }
  const layer::Surface before = shown();

  ASSERT_TRUE(dlgctl("click \"Tarvok 2.1\" 1030\n"));
  ASSERT_TRUE(waitUntilShownAsRendered());
  XSync(watcher_, False);
  std::vector<layer::Rect> sent;
  while (XPending(watcher_) > 0) {
    XEvent event;
    XNextEvent(watcher_, &event);
    if (event.type != damageEvent + XDamageNotify) continue;
    const XRectangle& a = reinterpret_cast<XDamageNotifyEvent&>(event).area;
    sent.push_back(layer::Rect{a.x, a.y, a.x + a.width, a.y + a.height});
  }
  XDamageDestroy(watcher_, damage);
  const layer::Surface after = shown();

  // Every pixel that changed was sent.
  layer::Rect changedBox;
  long changed = 0;
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      if (before.pixel(x, y) == after.pixel(x, y)) continue;
      ++changed;
      changedBox = changedBox.united(layer::Rect{x, y, x + 1, y + 1});
      const bool covered = std::any_of(sent.begin(), sent.end(), [&](const layer::Rect& r) {
        return r.contains({x, y});
      });
      ASSERT_TRUE(covered) << "pixel " << x << "," << y << " changed but was not sent";
    }
  }
  ASSERT_GT(changed, 0) << "Add changed nothing on the screen";
  // And little else: one box around the changes would send all of changedBox.
  long sentPixels = 0;
  for (const layer::Rect& r : sent) sentPixels += long{r.width()} * r.height();
  const long box = long{changedBox.width()} * changedBox.height();
  EXPECT_LT(sentPixels * 4, box) << sent.size() << " rectangles of " << sentPixels << " pixels sent for " << changed
                                 << " changed pixels in a box of " << box;
}

TEST_P(PresentTest, AStoppedProgramsUncoveredWindowShowsItsPixelsAgain) {
  ASSERT_TRUE(waitUntilShownAsRendered());
  ASSERT_EQ(kill(calculator_->pid(), SIGSTOP), 0);
  // The picture to come back is the one the stopped program left: its caret
  // may have blinked, and drawing it sent before it stopped may still be on
  // its way, between a shot taken earlier and the stop.
  layer::Surface before = shown();
  for (int settled = 0; settled < kSettleRounds; ++settled) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollPauseMs));
    layer::Surface again = shown();
    if (countDifferentPixels(before, again) == 0) break;
    before = std::move(again);
  }

  // A window of another client over the calculator's, then gone again.
  int x = 0, y = 0;
  ::Window child = 0;
  XTranslateCoordinates(watcher_, window_, DefaultRootWindow(watcher_), 0, 0, &x, &y, &child);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = kCoverColour;
  const ::Window cover =
      XCreateWindow(watcher_, DefaultRootWindow(watcher_), x + 20, y + 20, static_cast<unsigned>(before.width() / 2),
                    static_cast<unsigned>(before.height() / 2), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(watcher_, cover);
  XSync(watcher_, False);
  ASSERT_EQ(shown().pixel(40, 40), kCoverColour) << "the cover did not show over the calculator";
  XDestroyWindow(watcher_, cover);
  XSync(watcher_, False);

  // The program cannot draw while stopped: what shows is the server's doing.
  long different = -1;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kPixelsDeadlineMs);
  while ((different = countDifferentPixels(before, shown())) != 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollPauseMs));
  }
  EXPECT_EQ(different, 0) << "pixels of the uncovered part were not restored";
}

INSTANTIATE_TEST_SUITE_P(Servers, PresentTest,
                         ::testing::Values(Sharing{"WithSharedMemory", true}, Sharing{"WithoutSharedMemory", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace x11test
