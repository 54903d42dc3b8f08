// Windows, handles and classes: creation and destruction order, handle
// range, class lookup, window longs and text.
#include <cstring>
#include <set>

#include <algorithm>

#include "core_fixture.h"
#include "user/window.h"

namespace core_test {
namespace {

using WindowsTest = CoreTest;

TEST_F(WindowsTest, HandlesAreUniqueNonZeroAndFitIn32Bits) {
  HWND top = makeTopLevel();
  // The set drops duplicates, so a handle given out twice would leave fewer than 51 entries: the
  // top window and its 50 children.
  std::set<HWND> handles{top};
  for (int i = 0; i < 50; ++i) {
    HWND child = makeChild(top, 100 + i, 0, 0, 10, 10);
    ASSERT_NE(child, nullptr);
    EXPECT_LE(reinterpret_cast<uintptr_t>(child), 0xFFFFFFFFu);
    handles.insert(child);
  }
  EXPECT_EQ(handles.size(), 51u);
  // A destroyed window's handle is dead and not given out again.
  HWND gone = makeChild(top, 1, 0, 0, 1, 1);
  DestroyWindow(gone);
  EXPECT_FALSE(IsWindow(gone));
  // Ten new windows are made after the destruction, as a freed handle might be reused only some
  // windows later.
  for (int i = 0; i < 10; ++i) EXPECT_NE(makeChild(top, 2, 0, 0, 1, 1), gone);
}

TEST_F(WindowsTest, ClassNamesIgnoreCaseAndBuiltInsExist) {
  WNDCLASSA info{};
  EXPECT_TRUE(GetClassInfoA(nullptr, "coretestwindow", &info));
  EXPECT_EQ(info.lpfnWndProc, recordingProc);
  WNDCLASSA again{};
  again.lpfnWndProc = recordingProc;
  again.lpszClassName = "CORETESTWINDOW";
  // The name differs from the registered one only in case, so it counts as taken and the
  // registration answers 0.
  EXPECT_EQ(RegisterClassA(&again), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  HWND top = makeTopLevel();
  HWND made = CreateWindowExA(0, "coreTESTwindow", "", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
  char name[64];
  // The answer is the name as it was registered, not as spelled in the creation call. The 14
  // characters do not count the terminator.
  EXPECT_EQ(GetClassNameA(made, name, sizeof name), 14);
  EXPECT_STREQ(name, "CoreTestWindow");
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowsTest, CreationAndDestructionMessagesComeInOrder) {
  HWND top = makeTopLevel();
  HWND child = makeChild(top, 7, 0, 0, 10, 10);
  std::vector<UINT> created = messagesOf(child);
  // Asserted, not just expected, because the two lines below index into the list.
  ASSERT_GE(created.size(), 2u);
  EXPECT_EQ(created[0], static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(created[1], static_cast<UINT>(WM_CREATE));
  seen().clear();
  DestroyWindow(top);
  std::vector<std::pair<HWND, UINT>> order;
  // Keeps only the two destruction messages, so others that arrive in between do not disturb the
  // comparison.
  for (const Seen& s : seen()) {
    if (s.message == WM_DESTROY || s.message == WM_NCDESTROY) order.emplace_back(s.hwnd, s.message);
  }
  // WM_DESTROY goes from the parent down, WM_NCDESTROY from the child up. A parent handling
  // WM_DESTROY can therefore still reach its children, and its own WM_NCDESTROY comes after
  // theirs.
  std::vector<std::pair<HWND, UINT>> expected{
      {top, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowsTest, WindowLongsAndExtraBytes) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  // Sixteen bytes hold two 8-byte values, at offsets 0 and 8.
  wc.cbWndExtra = 16;
  wc.lpszClassName = "WithExtra";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND hwnd = CreateWindowExA(0, "WithExtra", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  // The call answers the previous value, which is 0 because extra bytes start out zeroed. The
  // number needs more than 32 bits, so a store cut to a long would show in the next line.
  EXPECT_EQ(SetWindowLongPtrA(hwnd, 8, 0x1234567890LL), 0);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, 8), 0x1234567890LL);
  // Writes four bytes at offset 0, clear of the value at 8. Reading back -5 shows that the sign is
  // kept.
  SetWindowLongA(hwnd, 0, -5);
  EXPECT_EQ(GetWindowLongA(hwnd, 0), -5);
  // Past the end of the extra bytes: refused, nothing written.
  SetLastError(0);
  // Eight bytes from offset 12 would end at 20, beyond the 16 there are. A stored value may be 0
  // too, so the last error, cleared just before, is what tells a refusal apart.
  EXPECT_EQ(GetWindowLongPtrA(hwnd, 12), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // GWLP_USERDATA and the other GWLP_ indexes are negative and name fixed fields of the window, so
  // they never collide with offsets into the extra bytes.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 42);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), 42);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(DefWindowProcA));
  EXPECT_NE(GetWindowLongA(hwnd, GWL_STYLE) & WS_POPUP, 0);
}

// One WM_GETTEXT call: bufferSize includes room for the terminator, count does not.
struct TextCase {
  int bufferSize;
  const char* expected;
  int count;
};

TEST_F(WindowsTest, GetTextCopiesAtMostSizeMinusOneAndAnswersTheCount) {
  HWND hwnd = makeTopLevel();
  ASSERT_TRUE(SetWindowTextA(hwnd, "Pellix by Kestrum"));
  // The text has 17 characters. A buffer of 18 just holds it, one of 17 loses the last character,
  // and one of 1 has room for the terminator alone.
  const TextCase cases[] = {{100, "Pellix by Kestrum", 17},
                            {18, "Pellix by Kestrum", 17},
                            {17, "Pellix by Kestru", 16},
                            {2, "P", 1},
                            {1, "", 0}};
  for (const TextCase& c : cases) {
    char buffer[100];
    // Filled with a visible character so that a missing terminator makes the string comparison
    // fail instead of passing on a stray zero.
    std::memset(buffer, 'x', sizeof buffer);
    LRESULT count = SendMessageA(hwnd, WM_GETTEXT, c.bufferSize, reinterpret_cast<LPARAM>(buffer));
    EXPECT_EQ(count, c.count) << c.bufferSize;
    EXPECT_STREQ(buffer, c.expected) << c.bufferSize;
  }
  EXPECT_EQ(GetWindowTextLengthA(hwnd), 17);
}

TEST_F(WindowsTest, TreeQueriesAndEnumerationInZOrder) {
  HWND top = makeTopLevel();
  HWND a = makeChild(top, 1, 0, 0, 10, 10);
  HWND a1 = makeChild(a, 11, 0, 0, 5, 5);
  HWND b = makeChild(top, 2, 20, 0, 10, 10);
  EXPECT_EQ(GetParent(a1), a);
  EXPECT_TRUE(IsChild(top, a1));
  EXPECT_FALSE(IsChild(a, b));
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetDlgCtrlID(b), 2);
  std::vector<HWND> found;
  EnumChildWindows(
      top,
      [](HWND hwnd, LPARAM out) {
        // The callback can capture nothing, so the list travels through the LPARAM. Returning TRUE
        // keeps the enumeration going.
        reinterpret_cast<std::vector<HWND>*>(out)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  // The walk goes depth first: a1 comes straight after its parent a and before b, the sibling of
  // a.
  EXPECT_EQ(found, (std::vector<HWND>{a, a1, b}));
}

TEST_F(WindowsTest, FindWindowMatchesClassAndCaptionIgnoringCase) {
  HWND top = makeTopLevel();
  SetWindowTextA(top, "Pellix by Kestrum");
  EXPECT_EQ(FindWindowA("coretestWINDOW", "pellix BY kestrum"), top);
  // A null class name matches any class, so the caption alone decides.
  EXPECT_EQ(FindWindowA(nullptr, "Pellix by Kestrum"), top);
  // The caption has to match as a whole; its first word is not enough.
  EXPECT_EQ(FindWindowA(kTestClass, "Pellix"), nullptr);
  DestroyWindow(top);
  EXPECT_EQ(FindWindowA(kTestClass, nullptr), nullptr);
}

TEST_F(WindowsTest, ShownWindowsBecomeActiveAndTheOwnerTakesOverOnDestroy) {
  HWND main = makeTopLevel();
  EXPECT_EQ(GetActiveWindow(), main);
  // For a WS_POPUP window the parent argument names the owner, so box is a top-level window owned
  // by main and not its child.
  HWND box =
      CreateWindowExA(0, kTestClass, "Box", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, main, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetActiveWindow(), box);
  EXPECT_EQ(GetWindow(box, GW_OWNER), main);
  // Cleared so that the first message recorded for main below is one caused by destroying box.
  seen().clear();
  DestroyWindow(box);
  EXPECT_EQ(GetActiveWindow(), main);
  ASSERT_FALSE(messagesOf(main).empty());
  EXPECT_EQ(messagesOf(main).front(), static_cast<UINT>(WM_ACTIVATE));
  // Owned windows go with their owner.
  HWND owned = CreateWindowExA(0, kTestClass, "", WS_POPUP, 0, 0, 5, 5, main, nullptr, nullptr, nullptr);
  DestroyWindow(main);
  EXPECT_FALSE(IsWindow(owned));
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WindowsTest, MovingAndSizingReportsAndMapsCoordinates) {
  HWND top = makeTopLevel(200, 150);
  HWND child = makeChild(top, 1, 10, 20, 30, 40);
  seen().clear();
  MoveWindow(child, 15, 25, 60, 70, TRUE);
  std::vector<UINT> got = messagesOf(child);
  EXPECT_NE(std::find(got.begin(), got.end(), static_cast<UINT>(WM_SIZE)), got.end());
  RECT client{};
  GetClientRect(child, &client);
  EXPECT_EQ(client.right, 60);
  EXPECT_EQ(client.bottom, 70);
  RECT onScreen{};
  GetWindowRect(child, &onScreen);
  // The child's position counts from the parent's client area, which lies at 100, 100 on the
  // screen, so 15, 25 becomes 115, 125.
  EXPECT_EQ(onScreen.left, 100 + 15);
  EXPECT_EQ(onScreen.top, 100 + 25);
  POINT p{1, 2};
  // Adds the child's position to the point: 1 + 15 is 16 and 2 + 25 is 27.
  MapWindowPoints(child, top, &p, 1);
  EXPECT_EQ(p.x, 16);
  EXPECT_EQ(p.y, 27);
  // The two conversions undo each other, so the point must come back unchanged.
  ScreenToClient(child, &p);
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 16);
  // SWP_NOMOVE makes the call ignore the two zeros, so only the size changes. The pixel surface
  // must follow it, not just the window rectangle.
  SetWindowPos(top, nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER);
  GetWindowRect(top, &onScreen);
  EXPECT_EQ(onScreen.right - onScreen.left, 300);
  EXPECT_EQ(layer::findLocalWindow(top)->top->surface.width(), 300);
}

// A top-level window's pixels are made at its first show and then follow
// its size; one that is never shown holds none.
TEST_F(WindowsTest, PixelsComeWithTheFirstShowAndFollowTheSize) {
  HWND top = makeTopLevel(200, 150, false);
  // Looks the surface up afresh at each call, so every check sees the size of that moment.
  auto pixels = [top] {
    const layer::Surface& surface = layer::findLocalWindow(top)->top->surface;
    return layer::Size{surface.width(), surface.height()};
  };
  EXPECT_EQ(pixels(), (layer::Size{0, 0})) << "a hidden window got pixels";
  // The size set while hidden is not lost: the first show makes pixels of 220 by 160, not the 200
  // by 150 the window was created with.
  SetWindowPos(top, nullptr, 0, 0, 220, 160, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(pixels(), (layer::Size{0, 0})) << "sizing a hidden window made pixels";
  ShowWindow(top, SW_SHOW);
  EXPECT_EQ(pixels(), (layer::Size{220, 160}));
  SetWindowPos(top, nullptr, 0, 0, 240, 170, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(pixels(), (layer::Size{240, 170}));
  ShowWindow(top, SW_HIDE);
  // Resized while hidden after it has had pixels. Only the state after the next show is checked,
  // where the old 240 by 170 must be gone.
  SetWindowPos(top, nullptr, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER);
  ShowWindow(top, SW_SHOW);
  EXPECT_EQ(pixels(), (layer::Size{100, 80})) << "shown again at another size";
}

}  // namespace
}  // namespace core_test
