// When the tip shows, what it shows, and what hides it.
#include "display/display.h"
#include "user/window.h"
#include "gdi/font.h"
#include "tooltip_fixture.h"

namespace tooltip_test {
namespace {

// Drives a tooltip through its show and hide cycle by relaying mouse messages to it and pumping
// the message loop until the tip appears or a set time has passed. Each test starts with one
// tooltip, tip_, that holds two tools whose text is asked for by notification: answer() holds the
// reply and requests() the questions received. A reply therefore has to be set before the relay
// that leads to its question. Positions and sizes come from the window rectangle in screen
// coordinates, pixels from the layer surface behind the window.
class TooltipShowTest : public TooltipTest {
 protected:
  void SetUp() override {
    TooltipTest::SetUp();
    tip_ = makeTooltip();
    addTool(tip_, toolA_);
    addTool(tip_, toolB_);
  }
  bool shown() const { return IsWindowVisible(tip_) != FALSE; }
  bool waitShown() {
    return pumpUntil([this] { return shown(); });
  }
  RECT tipRect() const {
    RECT r{};
    GetWindowRect(tip_, &r);
    return r;
  }
  HWND tip_ = nullptr;
};

TEST_F(TooltipShowTest, RestingOnAToolShowsTheCallbackTextAfterTheDelay) {
  // The low word becomes 0xFFFF, which is -1 as a signed 16-bit value; a negative time brings back
  // the default delays.
  SendMessageA(tip_, TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(-1, 0));  // the standard 500 ms
  // Taken before the relay, so the measured time cannot come out shorter than the delay itself.
  const auto start = std::chrono::steady_clock::now();
  relay(tip_, toolA_, WM_MOUSEMOVE, 5, 6);
  EXPECT_FALSE(shown());
  EXPECT_TRUE(requests().empty()) << "nothing is asked before the delay";
  ASSERT_TRUE(waitShown());
  // The default initial delay is the double-click time, so the bound follows that setting.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(GetDoubleClickTime()));
  EXPECT_EQ(textOf(tip_), "Tip A");
  ASSERT_EQ(requests().size(), 1u);
  const Request& r = requests()[0];
  EXPECT_EQ(r.hwndFrom, tip_);
  EXPECT_EQ(r.idFrom, reinterpret_cast<UINT_PTR>(toolA_));
  EXPECT_EQ(r.code, TTN_NEEDTEXTA);
  // TTF_IDISHWND says that idFrom is a window handle, which is why it is compared with toolA_
  // above.
  EXPECT_EQ(r.flags, static_cast<UINT>(TTF_IDISHWND));
  EXPECT_TRUE(r.pointedAtOwnBuffer);
  EXPECT_TRUE(r.bufferEmpty);
  // Below right of the pointer.
  POINT pointer{5, 6};
  ClientToScreen(toolA_, &pointer);
  EXPECT_GT(tipRect().top, pointer.y);
  EXPECT_GE(tipRect().left, pointer.x);
}

// A tooltip waits hidden most of its life: it has no pixels until it first
// shows a tip, and then as many as the tip needs.
TEST_F(TooltipShowTest, NoPixelsUntilTheFirstTipShows) {
  // The reference is taken while the tip is hidden and read again once it shows, so the same
  // surface object has to take on the new size.
  const layer::Surface& surface = layer::findLocalWindow(tip_)->top->surface;
  EXPECT_EQ(surface.width() * surface.height(), 0);
  relay(tip_, toolA_, WM_MOUSEMOVE);
  ASSERT_TRUE(waitShown());
  const RECT r = tipRect();
  EXPECT_EQ(surface.width(), r.right - r.left);
  EXPECT_EQ(surface.height(), r.bottom - r.top);
}

TEST_F(TooltipShowTest, TextIsAskedForAfreshEachTime) {
  relay(tip_, toolA_, WM_MOUSEMOVE);
  ASSERT_TRUE(waitShown());
  answer().text = "Tip B";
  relay(tip_, toolB_, WM_MOUSEMOVE);
  // Checked before any pumping. It also gives the next waitShown its meaning: with the old tip
  // still up, that would return at once.
  EXPECT_FALSE(shown()) << "switching hides the old tip first";
  ASSERT_TRUE(waitShown());
  EXPECT_EQ(textOf(tip_), "Tip B");
  answer().text = "Tip A again";
  relay(tip_, toolA_, WM_MOUSEMOVE);
  ASSERT_TRUE(waitShown());
  EXPECT_EQ(textOf(tip_), "Tip A again");
  // Three tips, three questions, although tool A came up twice: its first text was not kept for
  // reuse.
  ASSERT_EQ(requests().size(), 3u);
  EXPECT_EQ(requests()[1].idFrom, reinterpret_cast<UINT_PTR>(toolB_));
}

TEST_F(TooltipShowTest, EmptyTextShowsNothing) {
  answer().text = "";
  relay(tip_, toolA_, WM_MOUSEMOVE);
  EXPECT_TRUE(pumpUntil([] { return !requests().empty(); }));
  // The question has come by now; the extra time would let a late tip or a second question turn
  // up.
  pumpFor(std::chrono::milliseconds(3 * kFastDelay));
  EXPECT_FALSE(shown());
  EXPECT_EQ(textOf(tip_), "");
  EXPECT_EQ(requests().size(), 1u) << "asked once while the pointer stays";
}

TEST_F(TooltipShowTest, MaxTipWidthMakesLinesOfTheBreaksAndWraps) {
  answer().text = "One";
  relay(tip_, toolA_, WM_MOUSEMOVE);
  ASSERT_TRUE(waitShown());
  // The height of a one-line tip, its margins included, is the base that the later heights are
  // measured against.
  const int oneLine = tipRect().bottom - tipRect().top;

  // "\r\n" and a lone "\n" each count as one break, so two breaks make three lines and add two
  // font heights to oneLine.
  answer() = Answer{"Eax=0\r\nEbx=0\nRecived=0", 300};
  relay(tip_, toolB_, WM_MOUSEMOVE);
  ASSERT_TRUE(waitShown());
  const int fontHeight = layer::Font::defaultGui(layer::currentDpi()).height();
  EXPECT_GE(tipRect().bottom - tipRect().top, oneLine + 2 * fontHeight) << "three lines";
  EXPECT_EQ(textOf(tip_), "Eax=0\r\nEbx=0\nRecived=0");

  answer() = Answer{"a few words that cannot stand on one narrow line", 60};
  relay(tip_, toolA_, WM_MOUSEMOVE);
  ASSERT_TRUE(waitShown());
  EXPECT_LE(tipRect().right - tipRect().left, 60 + 10) << "wrapped at the width";
  // Three font heights more than one line means at least four lines at a limit of 60.
  EXPECT_GE(tipRect().bottom - tipRect().top, oneLine + 3 * fontHeight);
}

TEST_F(TooltipShowTest, AButtonHidesTheTipUntilThePointerLeavesTheTool) {
  relay(tip_, toolA_, WM_MOUSEMOVE);
  ASSERT_TRUE(waitShown());
  relay(tip_, toolA_, WM_LBUTTONDOWN);
  EXPECT_FALSE(shown());
  relay(tip_, toolA_, WM_LBUTTONUP);
  // Neither the release nor a move to another point of the same tool may bring the tip back.
  relay(tip_, toolA_, WM_MOUSEMOVE, 7, 7);
  pumpFor(std::chrono::milliseconds(3 * kFastDelay));
  EXPECT_FALSE(shown());
  // This point of the owner lies in no tool, so it counts as leaving and ends the suppression.
  relay(tip_, owner_, WM_MOUSEMOVE, 250, 150);
  relay(tip_, toolA_, WM_MOUSEMOVE);
  EXPECT_TRUE(waitShown()) << "back on the tool after leaving it";
}

TEST_F(TooltipShowTest, LeavingEveryToolHidesTheTip) {
  relay(tip_, toolA_, WM_MOUSEMOVE);
  ASSERT_TRUE(waitShown());
  relay(tip_, owner_, WM_MOUSEMOVE, 250, 150);
  EXPECT_FALSE(shown());
  EXPECT_EQ(textOf(tip_), "");
}

TEST_F(TooltipShowTest, ATipGoesByItselfAfterTheAutoPopDelay) {
  relay(tip_, toolA_, WM_MOUSEMOVE);
  ASSERT_TRUE(waitShown());
  // No message is relayed while waiting, so the tip has to be taken down by its own timer, within
  // the time pumpUntil allows.
  EXPECT_TRUE(pumpUntil([this] { return !shown(); }));
}

TEST_F(TooltipShowTest, PopAndDeactivateHideIt) {
  relay(tip_, toolA_, WM_MOUSEMOVE);
  ASSERT_TRUE(waitShown());
  SendMessageA(tip_, TTM_POP, 0, 0);
  EXPECT_FALSE(shown());
  SendMessageA(tip_, TTM_ACTIVATE, FALSE, 0);
  // Tool B is a fresh tool, so the tip cannot be staying away merely because the pointer never
  // left tool A after the pop.
  relay(tip_, toolB_, WM_MOUSEMOVE);
  pumpFor(std::chrono::milliseconds(3 * kFastDelay));
  EXPECT_FALSE(shown()) << "an inactive tooltip shows nothing";
}

TEST_F(TooltipShowTest, WithoutAlwaysTipOnlyWhileTheOwnerIsActive) {
  // Style 0 leaves out TTS_ALWAYSTIP. Both tooltips watch the same tool, so the style makes the
  // difference.
  HWND plain = makeTooltip(0);
  addTool(plain, toolA_);
  HWND other = CreateWindowExA(0, kOwnerClass, "Other", WS_POPUP | WS_VISIBLE, 500, 100, 50, 50, nullptr, nullptr,
                               nullptr, nullptr);
  SetActiveWindow(other);
  ASSERT_EQ(GetActiveWindow(), other);
  relay(plain, toolA_, WM_MOUSEMOVE);
  relay(tip_, toolA_, WM_MOUSEMOVE);
  // tip_ serves as the clock: plain got its move first, so once tip_ shows, plain has had its
  // chance too.
  ASSERT_TRUE(waitShown()) << "TTS_ALWAYSTIP shows it anyway";
  EXPECT_FALSE(IsWindowVisible(plain));
  DestroyWindow(other);
}

TEST_F(TooltipShowTest, PlainTextToolsNeedNoQuestionAndAreasCount) {
  HWND plain = makeTooltip();
  // uFlags stays 0, so uId is a plain number and rect counts: x 150 is left of 200 and misses,
  // while (210, 120) falls inside.
  TOOLINFOA info{};
  info.cbSize = TTTOOLINFOA_V2_SIZE;
  info.hwnd = owner_;  // an area of the owner's client
  info.uId = 7;
  info.rect = RECT{200, 100, 260, 140};
  char text[] = "Plain text";
  info.lpszText = text;
  ASSERT_TRUE(SendMessageA(plain, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
  text[0] = 'X';  // the tooltip keeps its own copy
  relay(plain, owner_, WM_MOUSEMOVE, 150, 120);
  pumpFor(std::chrono::milliseconds(3 * kFastDelay));
  EXPECT_FALSE(IsWindowVisible(plain)) << "outside the area";
  relay(plain, owner_, WM_MOUSEMOVE, 210, 120);
  ASSERT_TRUE(pumpUntil([plain] { return IsWindowVisible(plain) != FALSE; }));
  EXPECT_EQ(textOf(plain), "Plain text");
  EXPECT_TRUE(requests().empty());
}

TEST_F(TooltipShowTest, ATipNearTheScreenCornerStaysOnTheScreen) {
  const layer::Size screen = layer::display().screenSize();
  HWND corner = CreateWindowExA(0, kOwnerClass, "Corner", WS_POPUP | WS_VISIBLE, screen.cx - 40, screen.cy - 30, 40, 30,
                                nullptr, nullptr, nullptr, nullptr);
  addTool(tip_, corner);
  answer().text = "A tip that would run off the edge";
  relay(tip_, corner, WM_MOUSEMOVE, 30, 20);
  ASSERT_TRUE(waitShown());
  const RECT r = tipRect();
  EXPECT_LE(r.right, screen.cx);
  EXPECT_LE(r.bottom, screen.cy);
  // The pointer is at y = 20 in a window whose top is at cy - 30, so the tip has to end at or
  // above cy - 10.
  EXPECT_LE(r.bottom, screen.cy - 30 + 20) << "above the pointer when there is no room below";
  DestroyWindow(corner);
}

TEST_F(TooltipShowTest, SavesAPictureOfAMultiLineTip) {
  answer() = Answer{"Eax=0\r\nEbx=1F\r\nEcx=0\r\nEdx=0\r\nEdi=0\r\nEsi=0\r\nAux1=0\r\nAux2=0\r\nRecived=FFFFFFFF", 300};
  relay(tip_, toolA_, WM_MOUSEMOVE);
  ASSERT_TRUE(waitShown());
  pumpFor(std::chrono::milliseconds(20));  // lets it paint
  EXPECT_TRUE(layer::saveWindowPng(tip_, std::string(TOOLTIP_PICTURE_DIR) + "/tooltip.png"));
  const layer::Window* window = layer::findLocalWindow(tip_);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->top->surface.pixel(0, 0), layer::colors::black) << "the border";
  // One pixel in from the corner the background already starts, so the border is one pixel thick
  // there.
  EXPECT_EQ(window->top->surface.pixel(1, 1), layer::colors::infoBackground);
}

}  // namespace
}  // namespace tooltip_test
