// What the viewer's dialog tests share: the real dialog from template 101,
// created modeless with the viewer's own dialog procedure; a box watcher that
// records and confirms every message box the dialog owns; a fake calculator
// window that records the link messages it receives; and small helpers that
// act on the dialog the way a user or a Win32 test tool would.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "box_watcher.h"
#include "fake_partner.h"
#include "modeless_dialog_test.h"

// A top-level window standing in for the calculator's dialog.
class FakeCalculator : public FakePartner {
 public:
  FakeCalculator();
};

// Points the layer at the process's private desktop directory and the
// headless display.
void prepareHeadlessDesktop();

class ViewerDialogTest : public ModelessDialogTest {
 protected:
  void SetUp() override;

  // Acting on the dialog, beside what every dialog suite can do.
  void requestLink(HWND sender);             // "wm_request" LinkRequest from sender
  void sendValue(HWND sender, DWORD value);  // "wm_operator"

  // Reading it back.
  bool checked(int id);
  DWORD gridValue();  // the bits whose boxes are checked

  // The binary string display's text for a value: bit 31 first, blanks between.
  static std::string binaryTextOf(DWORD value);
};
