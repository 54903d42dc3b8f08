// A top-level window of the standard dialog class standing in for the other
// program of a link: it records the link messages it receives, and every
// other message from WM_USER up.
#pragma once

#include <windows.h>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

// One link message that reached a fake partner.
struct LinkMessage {
  enum Kind { Request, Operator } kind;
  HWND sender;
  LPARAM payload;  // a LinkCode, or the value
  bool operator==(const LinkMessage&) const = default;
};
void PrintTo(const LinkMessage& message, std::ostream* out);

class FakePartner {
 public:
  // The program under test registers the two link messages when its dialog
  // starts, which may be after the partner is made, so the partner reads
  // the program's ids each time a message arrives.
  FakePartner(const char* caption, const UINT& requestMessageId, const UINT& operatorMessageId);
  ~FakePartner();
  FakePartner(const FakePartner&) = delete;
  FakePartner& operator=(const FakePartner&) = delete;

  HWND handle() const { return window_; }
  std::vector<LinkMessage> received;
  // Every other message from WM_USER up, as (message, LPARAM); for a
  // relayed mouse message, the LPARAM kept is the relayed message's code.
  std::vector<std::pair<UINT, LPARAM>> userMessages;
  // Runs inside the window procedure for each link message, after recording.
  std::function<void(const LinkMessage&)> onMessage;

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  const UINT& requestMessageId_;
  const UINT& operatorMessageId_;
  HWND window_ = nullptr;
};
