// The window manager's side of the display seam, watched through a display
// that records what it is told and reports what a real one would: surfaces
// are made with what their windows are, changes go down as they happen, and
// the display's reports come back as window-manager decisions (the
// keyboard reaching a window that a modal box disables goes on to the box).
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "display/display.h"
#include "user/window.h"

namespace core_test {
namespace {

using layer::Rect;
using layer::SurfaceId;
using layer::SurfaceSpec;
using layer::WindowRole;

class RecordingDisplay final : public layer::Display {
 public:
  std::map<SurfaceId, SurfaceSpec> made;
  std::vector<SurfaceId> destroyed;
  std::map<SurfaceId, bool> shown;
  std::map<SurfaceId, std::string> titles;
  std::map<SurfaceId, Rect> places;
  std::vector<SurfaceId> focused;
  std::vector<std::pair<SurfaceId, std::vector<Rect>>> presented;

  void clearRecords() {
    made.clear();
    destroyed.clear();
    shown.clear();
    titles.clear();
    places.clear();
    focused.clear();
    presented.clear();
  }

  const char* name() const override { return "recording"; }
  int dpi() const override { return 96; }
  layer::Size screenSize() const override { return layer::Size{1280, 1024}; }

  SurfaceId createSurface(const SurfaceSpec& spec) override {
    made[next_] = spec;
    return next_++;
  }
  void destroySurface(SurfaceId surface) override { destroyed.push_back(surface); }
  void showSurface(SurfaceId surface, bool visible) override { shown[surface] = visible; }
  void setTitle(SurfaceId surface, const std::string& title) override { titles[surface] = title; }
  void placeSurface(SurfaceId surface, Rect rect) override { places[surface] = rect; }
  void setIcon(SurfaceId, const std::vector<layer::IconImage>&) override {}
  void present(SurfaceId surface, const layer::Surface&, std::span<const Rect> damage) override {
    presented.emplace_back(surface, std::vector<Rect>(damage.begin(), damage.end()));
  }
  void focus(SurfaceId surface) override { focused.push_back(surface); }
  void setClipboardText(const std::string&) override {}
  bool clipboardText(std::string&) override { return false; }
  bool pointerPosition(layer::Point&) const override { return false; }

 private:
  SurfaceId next_ = 100;
};

class DisplaySeamTest : public CoreTest {
 protected:
  void SetUp() override {
    // A process has one display, kept to its end: the first case installs
    // the recorder, and each case after it starts from cleared records
    // (surface numbers go on counting, as a real display's would).
    static RecordingDisplay* const installed = [] {
      auto* made = new RecordingDisplay;
      return layer::installDisplay(made) ? made : nullptr;
    }();
    ASSERT_NE(installed, nullptr) << "a display was opened before the recorder";
    recorder_ = installed;
    recorder_->clearRecords();
    CoreTest::SetUp();
  }

  HWND makeWindow(const char* className, DWORD style, HWND owner = nullptr) {
    return CreateWindowExA(0, className, "Made", style, 50, 60, 200, 100, owner, nullptr, nullptr, nullptr);
  }

  static SurfaceId surfaceOf(HWND hwnd) {
    layer::Window* window = layer::findLocalWindow(hwnd);
    return window && window->top ? window->top->surfaceId : 0;
  }

  const SurfaceSpec& specOf(HWND hwnd) { return recorder_->made.at(surfaceOf(hwnd)); }

  layer::DisplaySink& sink() { return *recorder_->sink(); }

  RecordingDisplay* recorder_ = nullptr;
};

TEST_F(DisplaySeamTest, ASurfaceIsMadeWithTheWindowsPlaceTitleAndRole) {
  HWND window = makeWindow(kTestClass, WS_OVERLAPPED | WS_CAPTION);
  ASSERT_NE(surfaceOf(window), 0u);
  const SurfaceSpec& spec = specOf(window);
  EXPECT_EQ(spec.role, WindowRole::Normal);
  EXPECT_EQ(spec.rect, (Rect{50, 60, 250, 160}));
  EXPECT_EQ(spec.belongsTo, 0u);
  ASSERT_NE(recorder_->sink(), nullptr);
}

struct FrameCase {
  const char* name;
  DWORD style;
  bool minimize, maximize, resize;
};

class FrameControlsTest : public DisplaySeamTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameControlsTest, TheFrameAllowsWhatTheStylesAllow) {
  const FrameCase& c = GetParam();
  HWND window = makeWindow(kTestClass, c.style);
  const layer::FrameControls& frame = specOf(window).frame;
  EXPECT_EQ(frame.minimize, c.minimize);
  EXPECT_EQ(frame.maximize, c.maximize);
  EXPECT_EQ(frame.resize, c.resize);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, FrameControlsTest,
    ::testing::Values(FrameCase{"OverlappedWindow", WS_OVERLAPPEDWINDOW, true, true, true},
                      FrameCase{"DialogFrame", WS_POPUP | WS_CAPTION | WS_SYSMENU, false, false, false},
                      FrameCase{"MinimizeOnly", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, true, false, false},
                      FrameCase{"ResizableWithoutBoxes", WS_CAPTION | WS_THICKFRAME, false, false, true}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST_F(DisplaySeamTest, DialogsBelongToTheirOwnerOrElseToTheProgramsFirstWindow) {
  HWND main = makeWindow(kTestClass, WS_OVERLAPPEDWINDOW);
  HWND owned = makeWindow("#32770", WS_POPUP | WS_CAPTION, main);
  HWND about = makeWindow("#32770", WS_POPUP | WS_CAPTION);
  EXPECT_EQ(specOf(owned).role, WindowRole::ModalDialog);
  EXPECT_EQ(specOf(owned).belongsTo, surfaceOf(main));
  EXPECT_EQ(specOf(about).role, WindowRole::Dialog);
  EXPECT_EQ(specOf(about).belongsTo, surfaceOf(main));
}

TEST_F(DisplaySeamTest, TitlePlaceVisibilityAndEndGoDownAsTheyChange) {
  HWND window = makeWindow(kTestClass, WS_OVERLAPPED | WS_CAPTION);
  const SurfaceId surface = surfaceOf(window);
  SetWindowTextA(window, "Renamed");
  EXPECT_EQ(recorder_->titles[surface], "Renamed");
  MoveWindow(window, 10, 20, 300, 200, TRUE);
  EXPECT_EQ(recorder_->places[surface], (Rect{10, 20, 310, 220}));
  ShowWindow(window, SW_SHOW);
  EXPECT_TRUE(recorder_->shown[surface]);
  ShowWindow(window, SW_HIDE);
  EXPECT_FALSE(recorder_->shown[surface]);
  DestroyWindow(window);
  EXPECT_EQ(recorder_->destroyed, std::vector<SurfaceId>{surface});
}

TEST_F(DisplaySeamTest, AnExposedAreaIsPresentedAgain) {
  HWND window = makeWindow(kTestClass, WS_POPUP | WS_VISIBLE);
  drain();
  recorder_->presented.clear();
  sink().exposed(surfaceOf(window), Rect{5, 5, 25, 15});
  drain();
  ASSERT_EQ(recorder_->presented.size(), 1u);
  EXPECT_EQ(recorder_->presented[0].first, surfaceOf(window));
  EXPECT_EQ(recorder_->presented[0].second, std::vector<Rect>{(Rect{5, 5, 25, 15})});
}

// Two controls far apart change in one burst: each goes down as its own
// rectangle, not as one box around both that would send the dialog between.
TEST_F(DisplaySeamTest, ControlsFarApartArePresentedAsTheirOwnRectangles) {
  HWND window = makeWindow(kTestClass, WS_POPUP | WS_VISIBLE);
  HWND left = CreateWindowExA(0, "Static", "L", WS_CHILD | WS_VISIBLE, 2, 3, 20, 10, window, nullptr, nullptr, nullptr);
  HWND right =
      CreateWindowExA(0, "Static", "R", WS_CHILD | WS_VISIBLE, 150, 80, 30, 12, window, nullptr, nullptr, nullptr);
  drain();
  recorder_->presented.clear();
  InvalidateRect(left, nullptr, TRUE);
  InvalidateRect(right, nullptr, TRUE);
  drain();
  ASSERT_EQ(recorder_->presented.size(), 1u) << "one present per burst";
  std::vector<Rect> rects = recorder_->presented[0].second;
  std::sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) { return a.left < b.left; });
  EXPECT_EQ(rects, (std::vector<Rect>{Rect{2, 3, 22, 13}, Rect{150, 80, 180, 92}}));
}

TEST_F(DisplaySeamTest, APointerReportReachesTheWindowUnderIt) {
  HWND window = makeWindow(kTestClass, WS_POPUP | WS_VISIBLE);
  drain();
  seen().clear();
  layer::PointerEvent press;
  press.action = layer::PointerAction::Press;
  press.button = layer::PointerButton::Left;
  press.position = layer::Point{10, 10};
  press.keyState = MK_LBUTTON;
  sink().pointer(surfaceOf(window), press);
  drain();
  const std::vector<UINT> messages = messagesOf(window);
  EXPECT_NE(std::find(messages.begin(), messages.end(), WM_LBUTTONDOWN), messages.end());
}

TEST_F(DisplaySeamTest, TheKeyboardArrivingAtADisabledOwnerGoesOnToItsBox) {
  HWND owner = makeWindow(kTestClass, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE);
  HWND box = makeWindow("#32770", WS_POPUP | WS_CAPTION | WS_VISIBLE, owner);
  SetActiveWindow(box);
  EnableWindow(owner, FALSE);
  recorder_->focused.clear();
  sink().focusGained(surfaceOf(owner));
  EXPECT_EQ(recorder_->focused, std::vector<SurfaceId>{surfaceOf(box)});
  EXPECT_EQ(GetActiveWindow(), box);
}

TEST_F(DisplaySeamTest, TheKeyboardArrivingAtAnEnabledWindowActivatesIt) {
  HWND first = makeWindow(kTestClass, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE);
  HWND second = makeWindow(kTestClass, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE);
  SetActiveWindow(second);
  sink().focusGained(surfaceOf(first));
  EXPECT_EQ(GetActiveWindow(), first);
}

TEST_F(DisplaySeamTest, TheKeyboardLeavingForAnotherProgramDeactivates) {
  HWND window = makeWindow(kTestClass, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE);
  SetActiveWindow(window);
  sink().focusLeftProgram(surfaceOf(window));
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(DisplaySeamTest, ReportsAboutAnUnknownSurfaceAreDropped) {
  HWND window = makeWindow(kTestClass, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE);
  SetActiveWindow(window);
  const SurfaceId unknown = surfaceOf(window) + 1000;
  sink().focusLeftProgram(unknown);
  sink().closeRequested(unknown);
  drain();
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_TRUE(IsWindow(window));
}

}  // namespace
}  // namespace core_test
