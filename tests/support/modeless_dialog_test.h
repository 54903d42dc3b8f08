// The base of a suite that drives a program's real dialog, created
// modeless by the suite's own SetUp: helpers that act on the dialog the way
// a user or a Win32 test tool would, and read it back. Boxes it shows are
// confirmed by the box watcher, which the suite starts.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "box_watcher.h"
#include "test_input.h"

class ModelessDialogTest : public ::testing::Test {
 protected:
  // Stops the box watcher, destroys the dialog and takes what that queued.
  void TearDown() override;

  // Acting on the dialog.
  void click(int id);    // BM_CLICK on a button
  void command(int id);  // WM_COMMAND with a menu or control id
  void setText(int id, const char* text);
  void pressKey(UINT virtualKey);  // down and up through the layer's input

  // Reading it back.
  std::string text(int id);
  std::vector<SeenBox> takeBoxes() { return takeSeenBoxes(); }

  HWND dialog = nullptr;
};
