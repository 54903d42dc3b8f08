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

// A top-level window standing in for the calculator's dialog.
class FakeCalculator : public FakePartner {
 public:
  FakeCalculator();
};

// Points the layer at the process's private desktop directory and the
// headless display.
void prepareHeadlessDesktop();

class ViewerDialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Acting on the dialog.
  void click(int id);               // BM_CLICK on a button
  void command(int id);             // WM_COMMAND with a menu or control id
  void setText(int id, const char* text);
  void pressKey(UINT virtualKey);   // down and up through the layer's input
  void requestLink(HWND sender);    // "wm_request" LinkRequest from sender
  void sendValue(HWND sender, DWORD value);  // "wm_operator"

  // Reading it back.
  std::string text(int id);
  bool checked(int id);
  DWORD gridValue();  // the bits whose boxes are checked
  std::vector<SeenBox> takeBoxes() { return takeSeenBoxes(); }

  // The binary string display's text for a value: bit 31 first, blanks between.
  static std::string binaryTextOf(DWORD value);

  HWND dialog = nullptr;
};
