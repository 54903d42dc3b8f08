// What the viewer's dialog tests share: the real dialog from template 101,
// created modeless with the viewer's own dialog procedure; a box watcher that
// records and confirms every message box the dialog owns; a fake calculator
// window that records the link messages it receives; and small helpers that
// act on the dialog the way a user or a Win32 test tool would.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct SeenBox {
  std::string caption;
  std::string text;
  bool operator==(const SeenBox&) const = default;
};
void PrintTo(const SeenBox& box, std::ostream* out);

// One link message that reached a fake calculator.
struct LinkMessage {
  enum Kind { Request, Operator } kind;
  HWND sender;
  LPARAM payload;  // a LinkCode, or the value
  bool operator==(const LinkMessage&) const = default;
};
void PrintTo(const LinkMessage& message, std::ostream* out);

// A top-level window standing in for the calculator's dialog.
class FakeCalculator {
 public:
  FakeCalculator();
  ~FakeCalculator();
  HWND handle() const { return window_; }
  std::vector<LinkMessage> received;
  // Runs inside the window procedure for each link message, after recording.
  std::function<void(const LinkMessage&)> onMessage;

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
};

// Points the layer at a private desktop directory and the headless display.
void prepareHeadlessDesktop();

// Starts and stops the box watcher, which confirms boxes owned by `owner`.
void startBoxWatcher(HWND owner);
void stopBoxWatcher();
extern std::vector<SeenBox> seenBoxes;

// Takes every message waiting in the queue, the dialog keyboard first.
void pumpMessages(HWND dialog);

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
  std::vector<SeenBox> takeBoxes();

  // The binary string display's text for a value: bit 31 first, blanks between.
  static std::string binaryTextOf(DWORD value);

  HWND dialog = nullptr;
};
