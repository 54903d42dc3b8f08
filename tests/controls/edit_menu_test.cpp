// The edit's shortcut menu: its six items and when each is enabled, for a
// table of edit states; the three ways to open it (the right button,
// Shift+F10, the Menu key); and choosing items with the keyboard.
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "user/clipboard.h"
#include "user/menu_internal.h"

namespace layer::testing {
namespace {

constexpr Rect kFieldRect{8, 32, 106, 52};
constexpr int kFieldId = 1000;
constexpr UINT kLookAtMenu = WM_APP + 1;
const std::vector<std::string> kItemTexts = {"&Undo", "", "Cu&t", "&Copy", "&Paste", "&Delete", "", "Select &All"};

// What the menu showed while it was open, and the key that then ends it.
struct MenuSeen {
  bool open = false;
  std::vector<std::string> texts;
  std::string enabled;  // one letter per item: U T C P D A when enabled, '-' when not, ' ' for a separator
  HWND edit = nullptr;
  std::vector<UINT> thenKeys{VK_ESCAPE};
  int lookedEarly = 0;
};
constexpr int kMostEarlyLooks = 4;

MenuSeen& seen() {
  static MenuSeen state;
  return state;
}

constexpr const char* kLetters = "U TCPD A";

LRESULT CALLBACK lookerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kLookAtMenu) return DefWindowProcA(hwnd, message, wParam, lParam);
  MenuSeen& state = seen();
  Menu* menu = findMenu(openShortcutMenu());
  // Posted before the input that opens the menu, it may come first: it goes
  // to the back of the queue again, behind that input, a few times at most.
  if (menu == nullptr && state.lookedEarly++ < kMostEarlyLooks) {
    PostMessageA(hwnd, kLookAtMenu, 0, 0);
    return 0;
  }
  state.open = menu != nullptr;
  if (menu != nullptr) {
    for (size_t i = 0; i < menu->items.size(); ++i) {
      const MenuItem& item = menu->items[i];
      state.texts.push_back(item.text);
      state.enabled += isSeparator(item) ? ' ' : isItemEnabled(item) ? kLetters[i % 8] : '-';
    }
  }
  // The keys the menu reads while it is open: posted, as the display posts them.
  for (UINT key : state.thenKeys) PostMessageA(state.edit, WM_KEYDOWN, key, 0);
  return 0;
}

class EditMenuTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    WNDCLASSA wc{};
    wc.lpfnWndProc = lookerProc;
    wc.lpszClassName = "EditMenuLooker";
    RegisterClassA(&wc);
    looker_ = CreateWindowExA(0, "EditMenuLooker", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(looker_, nullptr);
    seen() = MenuSeen{};
    setClipboardText("");
  }
  void TearDown() override {
    DestroyWindow(looker_);
    ControlsTest::TearDown();
  }

  HWND field(const char* text, DWORD style = ES_AUTOHSCROLL) {
    HWND edit = add("Edit", text, WS_BORDER | WS_TABSTOP | style, kFieldId, kFieldRect);
    SetFocus(edit);
    pump();
    seen().edit = edit;
    return edit;
  }

  // Opens the menu the way a person asks for it; the looker reads it once
  // it is open and sends the keys that follow.
  enum class Route { RightClick, ShiftF10, MenuKey };
  void openMenu(HWND edit, Route route) {
    seen().lookedEarly = 0;
    // The looker's message is posted just before the input that opens the
    // menu, so that the menu's own loop is the one that takes it.
    auto lookOnceOpen = [&] { PostMessageA(looker_, kLookAtMenu, 0, 0); };
    switch (route) {
      case Route::RightClick:
        test_input::pointer(parent_, PointerAction::Press, onSurface(edit, {20, 10}), MK_RBUTTON, GetTickCount(),
                            PointerButton::Right);
        lookOnceOpen();
        test_input::pointer(parent_, PointerAction::Release, onSurface(edit, {20, 10}), 0, GetTickCount(),
                            PointerButton::Right);
        break;
      case Route::ShiftF10:
        key(VK_SHIFT, true);
        lookOnceOpen();
        key(VK_F10, true);
        key(VK_F10, false);
        key(VK_SHIFT, false);
        break;
      case Route::MenuKey:
        key(VK_APPS, true);
        lookOnceOpen();
        key(VK_APPS, false);
        break;
    }
    pump();
  }

  HWND looker_ = nullptr;
};

std::pair<DWORD, DWORD> selectionOf(HWND edit) {
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

struct StateCase {
  const char* name;
  const char* text;
  DWORD style;
  int selectFrom, selectTo;  // EM_SETSEL; -1, -1 leaves the caret at the end
  const char* typed;         // typed after, for Undo
  const char* clipboard;
  const char* enabled;  // as MenuSeen::enabled
};

const StateCase kStates[] = {
    {"Empty", "", ES_AUTOHSCROLL, -1, -1, "", "", "- ---- -"},
    {"TextWithoutSelection", "1F2E", ES_AUTOHSCROLL, -1, -1, "", "", "- ---- A"},
    {"PartSelected", "1F2E", ES_AUTOHSCROLL, 1, 3, "", "", "- TC-D A"},
    {"AllSelected", "1F2E", ES_AUTOHSCROLL, 0, 4, "", "", "- TC-D -"},
    {"ReadOnlyWithSelection", "1F2E", ES_AUTOHSCROLL | ES_READONLY, 1, 3, "", "beef", "- -C-- A"},
    {"AfterTyping", "1F", ES_AUTOHSCROLL, -1, -1, "2E", "", "U ---- A"},
    {"ClipboardHoldsText", "1F", ES_AUTOHSCROLL, -1, -1, "", "beef", "- --P- A"},
};

class EditMenuStateTest : public EditMenuTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(EditMenuStateTest, ItemsAreEnabledAsWindowsEnablesThem) {
  const StateCase& c = GetParam();
  HWND edit = field(c.text, c.style);
  if (c.selectFrom >= 0) SendMessageA(edit, EM_SETSEL, c.selectFrom, c.selectTo);
  if (*c.typed) type(c.typed);
  setClipboardText(c.clipboard);
  openMenu(edit, Route::RightClick);
  ASSERT_TRUE(seen().open) << "no menu opened";
  EXPECT_EQ(seen().texts, kItemTexts);
  EXPECT_EQ(seen().enabled, c.enabled);
  EXPECT_EQ(openShortcutMenu(), nullptr) << "Escape left the menu open";
}

INSTANTIATE_TEST_SUITE_P(States, EditMenuStateTest, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

// Shift+F10 and the Menu key open the same menu as the right button.
TEST_F(EditMenuTest, TheKeyboardOpensItToo) {
  HWND edit = field("1F2E");
  for (Route route : {Route::ShiftF10, Route::MenuKey}) {
    seen().open = false;
    seen().texts.clear();
    seen().enabled.clear();
    openMenu(edit, route);
    EXPECT_TRUE(seen().open) << static_cast<int>(route);
    EXPECT_EQ(seen().texts, kItemTexts);
  }
}

// A mnemonic chooses its item, the arrows and Enter the highlighted one; a
// disabled item cannot be chosen and leaves the menu open.
TEST_F(EditMenuTest, ChoosingItemsDoesWhatTheySay) {
  HWND edit = field("1F2E");
  seen().thenKeys = {'A'};  // Select All
  openMenu(edit, Route::RightClick);
  EXPECT_EQ(selectionOf(edit), (std::pair<DWORD, DWORD>{0, 4}));

  seen().thenKeys = {'C'};  // Copy
  openMenu(edit, Route::RightClick);
  std::string copied;
  EXPECT_TRUE(clipboardText(copied));
  EXPECT_EQ(copied, "1F2E");

  // Down from nothing: Undo (disabled), then Cut, Copy, Paste, Delete.
  SendMessageA(edit, EM_SETSEL, 1, 3);
  seen().thenKeys = {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN};
  openMenu(edit, Route::RightClick);
  char text[16] = {};
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "1E");

  // Undo brings the deleted characters back.
  seen().thenKeys = {'U'};
  openMenu(edit, Route::RightClick);
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "1F2E");

  // Cut on a read-only edit is disabled: 'T' does nothing, Escape then closes the menu.
  SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
  SendMessageA(edit, EM_SETSEL, 0, 2);
  seen().thenKeys = {'T', VK_ESCAPE};
  openMenu(edit, Route::RightClick);
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "1F2E");
  EXPECT_EQ(openShortcutMenu(), nullptr);
}

}  // namespace
}  // namespace layer::testing
