#include "viewer_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <ostream>

#include "bit_grid.h"
#include "dialog_shell.h"
#include "hex_fields.h"
#include "hex_text.h"
#include "resource.h"
#include "user/window.h"
#include "viewer_dialog.h"
#include "viewer_link.h"

std::vector<SeenBox> seenBoxes;

void PrintTo(const SeenBox& box, std::ostream* out) {
  *out << "{\"" << box.caption << "\", \"" << box.text << "\"}";
}

void PrintTo(const LinkMessage& message, std::ostream* out) {
  *out << (message.kind == LinkMessage::Request ? "wm_request" : "wm_operator") << " from "
       << message.sender << " with " << message.payload;
}

namespace {

constexpr UINT kWatchIntervalMs = 5;
constexpr int kMessageBoxTextId = 0xFFFF;
constexpr int kTextBufferSize = 1024;
constexpr char kPartnerClass[] = "PellixTestCalculator";

HWND watchedOwner = nullptr;
UINT_PTR watchTimer = 0;

struct BoxSearch {
  HWND owner;
  HWND found;
};

BOOL CALLBACK matchBox(HWND window, LPARAM lParam) {
  BoxSearch& search = *reinterpret_cast<BoxSearch*>(lParam);
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  if (lstrcmpiA(className, "#32770") == 0 && IsWindowVisible(window) &&
      GetWindow(window, GW_OWNER) == search.owner && GetDlgItem(window, kMessageBoxTextId)) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

// Timers are dispatched inside the box's own modal loop, so this runs while
// the program's handler waits in MessageBoxA, and the handler goes on after
// the click.
void CALLBACK watchBoxes(HWND, UINT, UINT_PTR, DWORD) {
  BoxSearch search{watchedOwner, nullptr};
  EnumWindows(matchBox, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return;
  char caption[kTextBufferSize] = {};
  char text[kTextBufferSize] = {};
  GetWindowTextA(search.found, caption, kTextBufferSize);
  GetDlgItemTextA(search.found, kMessageBoxTextId, text, kTextBufferSize);
  seenBoxes.push_back({caption, text});
  SendDlgItemMessageA(search.found, IDOK, BM_CLICK, 0, 0);
}

FakeCalculator* partnerOf(HWND window) {
  return reinterpret_cast<FakeCalculator*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

}  // namespace

FakeCalculator::FakeCalculator() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kPartnerClass;
  RegisterClassA(&windowClass);  // already there after the first partner
  window_ = CreateWindowExA(0, kPartnerClass, "calculator", WS_POPUP, 0, 0, 10, 10, nullptr,
                            nullptr, GetModuleHandleA(nullptr), nullptr);
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

FakeCalculator::~FakeCalculator() {
  SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

LRESULT CALLBACK FakeCalculator::windowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  FakeCalculator* self = partnerOf(window);
  if (self && message != 0 && (message == requestMessageId || message == operatorMessageId)) {
    const LinkMessage received{
        message == requestMessageId ? LinkMessage::Request : LinkMessage::Operator,
        reinterpret_cast<HWND>(wParam), lParam};
    self->received.push_back(received);
    if (self->onMessage) self->onMessage(received);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

namespace {

// The layer joins its desktop once per process, so the private directory is
// made once per process too (each case is a process of its own under ctest)
// and removed after the last case.
class PrivateDesktop : public ::testing::Environment {
 public:
  const std::string& directory() {
    if (directory_.empty()) {
      std::string pattern =
          (std::filesystem::temp_directory_path() / "pellix-test-XXXXXX").string();
      if (mkdtemp(pattern.data()) != nullptr) directory_ = pattern;
      setenv("DLG_DESKTOP", directory_.c_str(), 1);
      setenv("DLG_DISPLAY", "headless", 1);
    }
    return directory_;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
  }

 private:
  std::string directory_;
};

PrivateDesktop* const privateDesktop =
    static_cast<PrivateDesktop*>(::testing::AddGlobalTestEnvironment(new PrivateDesktop));

}  // namespace

void prepareHeadlessDesktop() {
  ASSERT_FALSE(privateDesktop->directory().empty());
}

void startBoxWatcher(HWND owner) {
  watchedOwner = owner;
  seenBoxes.clear();
  watchTimer = SetTimer(nullptr, 0, kWatchIntervalMs, watchBoxes);
  ASSERT_NE(watchTimer, 0u);
}

void stopBoxWatcher() {
  if (watchTimer) KillTimer(nullptr, watchTimer);
  watchTimer = 0;
  watchedOwner = nullptr;
}

void pumpMessages(HWND dialog) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    if (dialog && IsDialogMessageA(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void ViewerDialogTest::SetUp() {
  prepareHeadlessDesktop();
  // The parts keep their state for the whole process; each case starts from
  // what a fresh program would hold.
  resetLock();
  parsedValue = 0;
  for (HexField* field : {&arrivedField, &auxiliaryField}) {
    field->text[0] = '\0';
    field->value = 0;
    field->chosen = 0;
  }
  // WinMain would have stored the instance handle before the dialog starts.
  instanceHandle = GetModuleHandleA(nullptr);
  dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PELLIX), nullptr,
                              viewerDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  pumpMessages(dialog);
  startBoxWatcher(dialog);
}

void ViewerDialogTest::TearDown() {
  stopBoxWatcher();
  if (dialog) DestroyWindow(dialog);
  pumpMessages(nullptr);
}

void ViewerDialogTest::click(int id) {
  SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0);
}

void ViewerDialogTest::command(int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void ViewerDialogTest::setText(int id, const char* newText) {
  SendDlgItemMessageA(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(newText));
}

void ViewerDialogTest::pressKey(UINT virtualKey) {
  layer::KeyEvent event;
  event.virtualKey = virtualKey;
  event.down = true;
  layer::deliverKeyEvent(dialog, event);
  event.down = false;
  layer::deliverKeyEvent(dialog, event);
  pumpMessages(dialog);
}

void ViewerDialogTest::requestLink(HWND sender) {
  SendMessageA(dialog, requestMessageId, reinterpret_cast<WPARAM>(sender), LinkRequest);
}

void ViewerDialogTest::sendValue(HWND sender, DWORD value) {
  SendMessageA(dialog, operatorMessageId, reinterpret_cast<WPARAM>(sender),
               static_cast<LPARAM>(value));
}

std::string ViewerDialogTest::text(int id) {
  char buffer[kTextBufferSize] = {};
  SendDlgItemMessageA(dialog, id, WM_GETTEXT, kTextBufferSize, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

bool ViewerDialogTest::checked(int id) {
  return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

DWORD ViewerDialogTest::gridValue() {
  DWORD value = 0;
  for (int bit = 0; bit < kBitCount; ++bit) {
    if (checked(boxOfBit(bit))) value |= DWORD{1} << bit;
  }
  return value;
}

std::vector<SeenBox> ViewerDialogTest::takeBoxes() {
  std::vector<SeenBox> boxes;
  boxes.swap(seenBoxes);
  return boxes;
}

std::string ViewerDialogTest::binaryTextOf(DWORD value) {
  std::string text;
  for (int bit = kBitCount - 1; bit >= 0; --bit) {
    text += ((value >> bit) & 1) ? '1' : '0';
    if (bit > 0) text += ' ';
  }
  return text;
}
