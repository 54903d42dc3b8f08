// The part of the automation client that is the same on both systems: how
// a failure is kept and worded, waiting for a window, and the calls that are
// made of the others. dlgclient.cpp (our desktop) and dlgclient_win32.cpp
// (Windows) give the rest, retryUntil included.
#include "client_rules.h"
#include "dlgclient.h"

namespace dlgclient {

Client::Client(int timeoutMs) { setTimeout(timeoutMs); }

bool Client::fail(const std::string& message) {
  error_ = message;
  return false;
}

bool Client::failNoAnswer() {
  return fail("no answer from the program within " + secondsOf(timeoutMs_) + ", or its window is gone");
}

bool Client::waitForWindow(const std::string& caption, HWND* found) {
  HWND hwnd = nullptr;
  if (!retryUntil(timeoutMs_, [&] { return findWindow(caption, hwnd); })) {
    return fail("timed out after " + secondsOf(timeoutMs_) + " waiting for a window with the caption " +
                quoted(caption));
  }
  if (found != nullptr) *found = hwnd;
  return true;
}

bool Client::command(const std::string& caption, int id) {
  HWND window = nullptr;
  if (!findWindow(caption, window)) return false;
  return postAndWait(window, WM_COMMAND, MAKEWPARAM(id, 0), "command " + std::to_string(id));
}

bool Client::close(const std::string& caption) {
  HWND window = nullptr;
  if (!findWindow(caption, window)) return false;
  return postAndWait(window, WM_CLOSE, 0, "WM_CLOSE");
}

}  // namespace dlgclient
