#include "modeless_dialog_test.h"

namespace {

constexpr int kTextBufferSize = 1024;

}  // namespace

void ModelessDialogTest::TearDown() {
  stopBoxWatcher();
  if (dialog) DestroyWindow(dialog);
  test_input::pump(nullptr);
}

void ModelessDialogTest::click(int id) { SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0); }

void ModelessDialogTest::command(int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

void ModelessDialogTest::setText(int id, const char* newText) {
  SendDlgItemMessageA(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(newText));
}

void ModelessDialogTest::pressKey(UINT virtualKey) {
  test_input::tap(dialog, virtualKey);
  test_input::pump(dialog);
}

std::string ModelessDialogTest::text(int id) {
  char buffer[kTextBufferSize] = {};
  SendDlgItemMessageA(dialog, id, WM_GETTEXT, kTextBufferSize, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}
