// Load across the link: ten thousand values from the calculator to the
// viewer and ten thousand back, each read at the other end before the next
// goes, so that every one is seen to arrive, whole and in order.
#include "desktop/desktop.h"
#include "hardening_fixture.h"

namespace hardening_test {
namespace {

using LoadTest = HardeningTest;

constexpr int kValues = 10000;
constexpr int kHandledWaitMs = 5000;
constexpr DWORD kSpread = 0x9E3779B9;  // walks the whole 32-bit range in uneven steps

// The i-th value: 0 first, 0xFFFFFFFF second, then spread over the range.
DWORD valueAt(int i) {
  if (i == 0) return 0;
  if (i == 1) return 0xFFFFFFFF;
  return static_cast<DWORD>(i) * kSpread;
}

class Side {
 public:
  explicit Side(HWND window) : window_(window) {}
  HWND control(int id) {
    HWND child = nullptr;
    EXPECT_TRUE(layer::desktop::lookUpRemoteChild(window_, id, child));
    return child;
  }
  static void setText(HWND control, const std::string& text) {
    EXPECT_TRUE(SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())));
  }
  static std::string text(HWND control) {
    char buffer[32] = {};
    SendMessageA(control, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
  // A click, returning once it was handled (the link send inside it included).
  static bool click(HWND button) {
    return PostMessageA(button, BM_CLICK, 0, 0) &&
           layer::desktop::waitUntilHandled(button, kHandledWaitMs) == layer::desktop::MarkerOutcome::Handled;
  }

 private:
  HWND window_;
};

TEST_F(LoadTest, TenThousandValuesEachWayArriveInOrder) {
  startViewer();
  const pid_t calculator = startCalculator();
  ASSERT_TRUE(client.click(kCalculator, IDC_SEND_REQUEST)) << client.lastError();
  ASSERT_TRUE(client.pressOk(std::string(kCalculator))) << client.lastError();  // "Pellix caricato"
  ASSERT_TRUE(client.pressOk(std::string(kCalculator))) << client.lastError();  // "Accepted"
  ASSERT_TRUE(client.setCheck(kCalculator, IDC_EAX_BOX, BST_CHECKED)) << client.lastError();

  Side calc(windowOf(kCalculator));
  Side view(windowOf(kViewer));
  const HWND eax = calc.control(IDC_EAX);
  const HWND sendToPellix = calc.control(IDC_SEND_TO_PELLIX);
  const HWND recived = calc.control(IDC_RECIVED);
  const HWND arrived = view.control(IDC_ARRIVED);
  const HWND arrivedRadio = view.control(IDC_ARRIVED_RADIO);
  const HWND viewerSend = view.control(IDC_SEND);

  for (int i = 0; i < kValues; ++i) {
    const std::string value = hexOf(valueAt(i));
    Side::setText(eax, value);
    ASSERT_TRUE(Side::click(sendToPellix)) << "value " << i << " made a box or was not handled";
    ASSERT_EQ(Side::text(arrived), value) << "value " << i << " to the viewer";
  }
  for (int i = 0; i < kValues; ++i) {
    const std::string value = hexOf(valueAt(kValues - 1 - i));
    Side::setText(arrived, value);
    SendMessageA(arrivedRadio, BM_SETCHECK, BST_CHECKED, 0);
    ASSERT_TRUE(Side::click(viewerSend)) << "value " << i << " made a box or was not handled";
    ASSERT_EQ(Side::text(recived), value) << "value " << i << " to the calculator";
  }
  expectAliveAndAnswering(calculator, kCalculator, IDC_EAX);
}

}  // namespace
}  // namespace hardening_test
