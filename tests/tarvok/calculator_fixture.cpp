#include "calculator_fixture.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <ostream>

#include "calculator_dialog.h"
#include "calculator_link.h"
#include "dialog_shell.h"
#include "flags_panel.h"
#include "hex_text.h"
#include "memory_slots.h"
#include "register_file.h"
#include "resource.h"
#include "slot_tooltips.h"
#include "user/window.h"

std::vector<SeenBox> seenBoxes;
std::vector<BoxOrigin> seenOrigins;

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
constexpr char kDialogClass[] = "#32770";

UINT_PTR watchTimer = 0;

struct FlagColumn {
  int id;
  char letter;
};
constexpr FlagColumn kFlagColumns[] = {{IDC_FLAG_C, 'C'}, {IDC_FLAG_P, 'P'}, {IDC_FLAG_Z, 'Z'},
                                       {IDC_FLAG_S, 'S'}, {IDC_FLAG_O, 'O'}, {IDC_FLAG_A, 'A'}};

BOOL CALLBACK matchBox(HWND window, LPARAM lParam) {
  HWND& found = *reinterpret_cast<HWND*>(lParam);
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  // A message box has its text under 0xFFFF and an OK button; the
  // calculator's own dialog has labels under 0xFFFF but no button 1.
  if (lstrcmpiA(className, kDialogClass) == 0 && IsWindowVisible(window) &&
      GetDlgItem(window, kMessageBoxTextId) && GetDlgItem(window, IDOK)) {
    found = window;
    return FALSE;
  }
  return TRUE;
}

// Timers are dispatched inside the box's own modal loop, so this runs while
// the program's handler waits in MessageBoxA, and the handler goes on after
// the click.
void CALLBACK watchBoxes(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = nullptr;
  EnumWindows(matchBox, reinterpret_cast<LPARAM>(&box));
  if (!box) return;
  char caption[kTextBufferSize] = {};
  char text[kTextBufferSize] = {};
  GetWindowTextA(box, caption, kTextBufferSize);
  GetDlgItemTextA(box, kMessageBoxTextId, text, kTextBufferSize);
  HWND owner = GetWindow(box, GW_OWNER);
  seenBoxes.push_back({caption, text});
  seenOrigins.push_back({owner, owner != nullptr && IsWindowVisible(owner) != FALSE});
  SendDlgItemMessageA(box, IDOK, BM_CLICK, 0, 0);
}

FakeViewer* viewerOf(HWND window) {
  return reinterpret_cast<FakeViewer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

}  // namespace

FakeViewer::FakeViewer(const char* caption) {
  // A window of the standard dialog class with the viewer's caption, whose
  // procedure is replaced by the recorder below.
  window_ = CreateWindowExA(0, kDialogClass, caption, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  EXPECT_NE(window_, nullptr);
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FakeViewer::windowProc));
}

FakeViewer::~FakeViewer() {
  SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

LRESULT CALLBACK FakeViewer::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  FakeViewer* self = viewerOf(window);
  if (self && message != 0 && (message == requestMessageId || message == operatorMessageId)) {
    const LinkMessage received{message == requestMessageId ? LinkMessage::Request : LinkMessage::Operator,
                               reinterpret_cast<HWND>(wParam), lParam};
    self->received.push_back(received);
    if (self->onMessage) self->onMessage(received);
    return 0;
  }
  if (self && message == TTM_RELAYEVENT) {
    self->userMessages.emplace_back(message, reinterpret_cast<const MSG*>(lParam)->message);
  } else if (self && message >= WM_USER) {
    self->userMessages.emplace_back(message, lParam);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void prepareHeadlessDesktop(std::string& directory) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarvok-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  directory = pattern;
  setenv("DLG_DESKTOP", directory.c_str(), 1);
  setenv("DLG_DISPLAY", "headless", 1);
  setenv("DLG_DRIVE_C", TARVOK_TEST_DRIVE_C, 1);
}

void removeDirectory(const std::string& directory) {
  std::error_code ignored;
  if (!directory.empty()) std::filesystem::remove_all(directory, ignored);
}

void startBoxWatcher() {
  seenBoxes.clear();
  seenOrigins.clear();
  watchTimer = SetTimer(nullptr, 0, kWatchIntervalMs, watchBoxes);
  ASSERT_NE(watchTimer, 0u);
}

void stopBoxWatcher() {
  if (watchTimer) KillTimer(nullptr, watchTimer);
  watchTimer = 0;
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

void resetCalculatorState() {
  if (relayHook) UnhookWindowsHookEx(relayHook);
  relayHook = nullptr;
  tooltipWindow = nullptr;
  tipText[0] = '\0';
  if (aboutBitmap) DeleteObject(aboutBitmap);
  aboutBitmap = nullptr;
  operationsLibrary = nullptr;
  for (FARPROC& entry : procedureTable) entry = nullptr;
  flagsWord = 0;
  parsedValue = 0;
  selectionCode = 0;
  for (OperandRegister& operand : operandRegisters) operand = {};
  recivedText[0] = '\0';
  for (MemorySlot& slot : slotTable) {
    for (char* cell : slot.cells) std::strcpy(cell, "0");
  }
  linkState = Unlinked;
  partnerWindow = nullptr;
  dialogHandle = nullptr;
  tooltipOwnerHandle = nullptr;
  instanceHandle = GetModuleHandleA(nullptr);
}

void CalculatorDialogTest::SetUp() {
  prepareHeadlessDesktop(desktopDirectory);
  resetCalculatorState();
  if (createOnSetUp) createDialog();
}

void CalculatorDialogTest::createDialog() {
  // The watcher runs before the dialog exists, so a start-up box is seen too.
  startBoxWatcher();
  dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TARVOK), nullptr,
                              calculatorDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  pumpMessages(dialog);
}

void CalculatorDialogTest::TearDown() {
  stopBoxWatcher();
  if (dialog) DestroyWindow(dialog);
  pumpMessages(nullptr);
  resetCalculatorState();
  removeDirectory(desktopDirectory);
}

void CalculatorDialogTest::click(int id) {
  SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0);
}

void CalculatorDialogTest::command(int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void CalculatorDialogTest::setText(int id, const char* newText) {
  SendDlgItemMessageA(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(newText));
}

void CalculatorDialogTest::setRegisters(std::initializer_list<std::pair<int, const char*>> fields) {
  for (const auto& [id, value] : fields) setText(id, value);
}

void CalculatorDialogTest::tick(int boxId, bool ticked) {
  SendDlgItemMessageA(dialog, boxId, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CalculatorDialogTest::tickOnly(std::initializer_list<int> boxIds) {
  for (int box = IDC_EAX_BOX; box <= IDC_AUX2_BOX; box += 2) tick(box, false);
  for (int box : boxIds) tick(box);
}

void CalculatorDialogTest::pressKey(UINT virtualKey) {
  layer::KeyEvent event;
  event.virtualKey = virtualKey;
  event.down = true;
  layer::deliverKeyEvent(dialog, event);
  event.down = false;
  layer::deliverKeyEvent(dialog, event);
  pumpMessages(dialog);
}

void CalculatorDialogTest::sendControl(HWND sender, LPARAM code) {
  SendMessageA(dialog, requestMessageId, reinterpret_cast<WPARAM>(sender), code);
}

void CalculatorDialogTest::sendValue(HWND sender, DWORD value) {
  SendMessageA(dialog, operatorMessageId, reinterpret_cast<WPARAM>(sender), static_cast<LPARAM>(value));
}

std::string CalculatorDialogTest::text(int id) {
  char buffer[kTextBufferSize] = {};
  SendDlgItemMessageA(dialog, id, WM_GETTEXT, kTextBufferSize, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

std::string CalculatorDialogTest::shownFlags() {
  std::string letters;
  for (const FlagColumn& column : kFlagColumns) {
    const std::string shown = text(column.id);
    if (shown == "X") {
      letters += column.letter;
    } else if (!shown.empty()) {
      letters += '?';  // an indicator holds only "X" or nothing
    }
  }
  return letters;
}

std::vector<SeenBox> CalculatorDialogTest::takeBoxes() {
  std::vector<SeenBox> boxes;
  boxes.swap(seenBoxes);
  seenOrigins.clear();
  return boxes;
}
