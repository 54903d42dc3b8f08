// What the calculator's dialog tests share: the real dialog from template
// 101, created modeless with the calculator's own dialog procedure on the
// headless display; a box watcher that records and confirms every message
// box; a fake viewer window that records the link messages it receives; and
// small helpers that act on the dialog the way a user or a Win32 test tool
// would.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "box_watcher.h"
#include "fake_partner.h"
#include "modeless_dialog_test.h"

// A top-level window standing in for the viewer: by default it has the
// viewer's caption (and, as every partner, the dialog class), so the
// calculator's discovery finds it.
class FakeViewer : public FakePartner {
 public:
  explicit FakeViewer(const char* caption = "Pellix by Kestrum");
};

// Creates a private desktop directory and the headless display settings,
// with the build's c: drive.
void prepareHeadlessDesktop(std::string& directory);

// Puts every piece of the calculator's module state back to what a fresh
// process holds.
void resetCalculatorState();

class CalculatorDialogTest : public ModelessDialogTest {
 protected:
  void SetUp() override;
  // Also puts the calculator's state back and removes the desktop.
  void TearDown() override;

  // Creates the dialog; SetUp calls it unless a case wants to change the
  // surroundings first (then it calls skipCreation() in its constructor).
  void createDialog();

  // Acting on the dialog, beside what every dialog suite can do.
  void setRegisters(std::initializer_list<std::pair<int, const char*>> fields);
  void tick(int boxId, bool ticked = true);
  void tickOnly(std::initializer_list<int> boxIds);  // clears the other boxes
  void sendControl(HWND sender, LPARAM code);        // "wm_request"
  void sendValue(HWND sender, DWORD value);          // "wm_operator"

  // Reading it back.
  std::string shownFlags();  // the letters whose indicator shows "X", in row order

  bool createOnSetUp = true;
  std::string desktopDirectory;
};
