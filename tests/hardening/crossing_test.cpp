// Messages to the built-in controls of another process: what would be read
// there as a pointer is refused (and said so on standard error), what carries
// text is copied, and what carries numbers crosses as before.
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "desktop/desktop.h"
#include "hardening_fixture.h"

namespace hardening_test {
namespace {

using CrossingTest = HardeningTest;

constexpr const char* kTooltipClass = "tooltips_class32";
// Not an address of anything in the receiver.
constexpr LPARAM kJunkPointer = 0x41414141;

enum class Way { Send, Post };

struct RefusedCase {
  const char* name;
  UINT msg;
  Way way;
};

HWND tooltipOf(dlgclient::Client& client, pid_t pid) {
  for (const auto& window : client.windows()) {
    if (window.pid == pid && window.className == kTooltipClass) return window.handle;
  }
  return nullptr;
}

TEST_F(CrossingTest, TooltipMessagesThatCarryPointersAreRefused) {
  const RefusedCase cases[] = {
      {"TTM_ADDTOOLA sent", TTM_ADDTOOLA, Way::Send},     {"TTM_DELTOOLA sent", TTM_DELTOOLA, Way::Send},
      {"TTM_RELAYEVENT sent", TTM_RELAYEVENT, Way::Send}, {"TTM_ADDTOOLA posted", TTM_ADDTOOLA, Way::Post},
      {"TTM_DELTOOLA posted", TTM_DELTOOLA, Way::Post},   {"TTM_RELAYEVENT posted", TTM_RELAYEVENT, Way::Post},
  };
  const pid_t calculator = startCalculator();
  const HWND tooltip = tooltipOf(client, calculator);
  ASSERT_NE(tooltip, nullptr) << "the calculator has no tooltip";
  for (const RefusedCase& c : cases) {
    SetLastError(ERROR_SUCCESS);
    if (c.way == Way::Send) {
      EXPECT_EQ(SendMessageA(tooltip, c.msg, 0, kJunkPointer), 0) << c.name;
    } else {
      EXPECT_FALSE(PostMessageA(tooltip, c.msg, 0, kJunkPointer)) << c.name;
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << c.name;
  }
  EXPECT_EQ(countErrorLines("refused"), static_cast<int>(std::size(cases)));
  // What carries only numbers still crosses: the calculator's slot tips are there.
  EXPECT_GT(SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0), 0);
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
}

TEST_F(CrossingTest, EditMessagesCopyTheirTextOrAreRefused) {
  const pid_t calculator = startCalculator();
  const HWND eax = controlOf(kCalculator, IDC_EAX);
  SendMessageA(eax, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("12"));
  SendMessageA(eax, EM_SETSEL, 0, -1);
  SendMessageA(eax, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("AB"));
  char text[16] = {};
  SendMessageA(eax, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "AB");
  // The selection comes back through two pointers, which cannot cross.
  DWORD start = 0, end = 0;
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(SendMessageA(eax, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
}

}  // namespace
}  // namespace hardening_test
