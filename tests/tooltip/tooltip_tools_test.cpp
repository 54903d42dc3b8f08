// The tooltip window itself and its list of tools.
#include "tooltip_fixture.h"

namespace tooltip_test {
namespace {

// Checks the tooltip as a window and as a keeper of tools by sending it messages directly and
// reading the answers, with no mouse input and no waiting for a tip. Each test makes its own
// tooltip or, in the last one, looks only at the module.
class TooltipToolsTest : public TooltipTest {};

TEST_F(TooltipToolsTest, IsAHiddenPopupOwnedByItsParent) {
  HWND tip = makeTooltip();
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(IsWindowVisible(tip));
  EXPECT_EQ(GetWindow(tip, GW_OWNER), owner_);
  const layer::Window* window = layer::findLocalWindow(tip);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->parent, nullptr) << "a top-level window, not a child";
  EXPECT_EQ(layer::roleOf(*window), layer::WindowRole::Tooltip);
  EXPECT_TRUE(window->style & WS_POPUP);
  EXPECT_EQ(textOf(tip), "");
  // The owner goes, not the tip, since the point is that destroying an owner takes its owned
  // popups along.
  DestroyWindow(owner_);
  EXPECT_FALSE(IsWindow(tip)) << "it goes with its owner";
}

TEST_F(TooltipToolsTest, AddsToolsOfTheProgramsRecordSizeAndRefusesShorterOnes) {
  HWND tip = makeTooltip();
  EXPECT_TRUE(addTool(tip, toolA_));
  EXPECT_TRUE(addTool(tip, toolB_, sizeof(TOOLINFOA)));
  // Four bytes short of the smallest size accepted here. This refusal and that of the null record
  // leave the count at 2.
  EXPECT_FALSE(addTool(tip, toolB_, TTTOOLINFOA_V2_SIZE - 4));
  EXPECT_FALSE(SendMessageA(tip, TTM_ADDTOOLA, 0, 0));
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 2);

  TOOLINFOA info{};
  info.cbSize = TTTOOLINFOA_V2_SIZE;
  info.uFlags = TTF_IDISHWND;
  info.hwnd = owner_;
  // The tool is found by its window and id alone; the record carries no text or rectangle.
  info.uId = reinterpret_cast<UINT_PTR>(toolA_);
  SendMessageA(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST_F(TooltipToolsTest, MaxTipWidthAnswersThePreviousOne) {
  HWND tip = makeTooltip();
  EXPECT_EQ(SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0), -1);
  // The setter answers the value it replaces, and -1 stands for no limit.
  EXPECT_EQ(SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 300), -1);
  EXPECT_EQ(SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 120), 300);
  EXPECT_EQ(SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0), 120);
}

TEST_F(TooltipToolsTest, ComesFromTheBuiltInModule) {
  HMODULE module = LoadLibraryA("COMCTL32");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "InitCommonControls"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "InitCommonControlsEx"), nullptr);
}

}  // namespace
}  // namespace tooltip_test
