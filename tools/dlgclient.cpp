#include "dlgclient.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "base/case_fold.h"
#include "base/class_names.h"
#include "client_rules.h"
#include "desktop/desktop.h"
#include "kernel/codepage.h"

namespace dlgclient {
namespace {

namespace desktop = layer::desktop;
using layer::equalsIgnoringCase;
using layer::kDialogClassName;
using layer::kTooltipClassName;
using Clock = std::chrono::steady_clock;

// How often the window directory is looked at while waiting for a window.
constexpr int kPollIntervalMs = 10;
// The longest text read back from a control.
constexpr int kTextBufferSize = 64 * 1024 + 1;
// Why a post, or the marker behind it, found no room.
constexpr const char* kQueueFullReason = "the program's message queue is full";
// How many controls found before are kept for use again.
constexpr size_t kKnownControlsKept = 64;

// The top-most visible top-level window that `matches` accepts (the
// desktop lists them top-most first).
template <typename Match>
const desktop::TopLevelEntry* topMost(const std::vector<desktop::TopLevelEntry>& entries, Match matches) {
  for (const desktop::TopLevelEntry& entry : entries) {
    if (entry.visible && matches(entry)) return &entry;
  }
  return nullptr;
}

}  // namespace

bool retryUntil(int timeoutMs, const std::function<bool()>& attempt) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (attempt()) return true;
    if (Clock::now() >= deadline) return false;
    poll(nullptr, 0, kPollIntervalMs);
  }
}

void Client::setTimeout(int timeoutMs) {
  timeoutMs_ = timeoutMs;
  desktop::setWaitLimit(timeoutMs);
}

// A send that tells a window that answered from one that did not (gone,
// or busy beyond the time limit).
bool Client::sendTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  bool delivered = false;
  result = desktop::sendRemote(hwnd, msg, wParam, lParam, delivered);
  return delivered || failNoAnswer();
}

bool Client::readText(HWND hwnd, std::string& text) {
  // Left unfilled: the answer writes the text and its NUL, and zeroing 64 kB
  // for every read was a good part of a short dlgctl run.
  std::unique_ptr<char[]> buffer(new char[kTextBufferSize]);
  buffer[0] = '\0';
  LRESULT ignored = 0;
  if (!sendTo(hwnd, WM_GETTEXT, kTextBufferSize, reinterpret_cast<LPARAM>(buffer.get()), ignored)) return false;
  text = layer::utf8FromCp1252(buffer.get());
  return true;
}

bool Client::joinDesktop(Presence presence) {
  if (presence == Presence::CallerOnly) desktop::joinAsCallerOnly();
  if (desktop::isConnected()) return true;
  return fail("cannot reach the desktop (see the line above)");
}

namespace {

std::vector<WindowInfo> infoOf(const std::vector<desktop::TopLevelEntry>& entries) {
  std::vector<WindowInfo> list;
  list.reserve(entries.size());
  for (const auto& entry : entries) {
    list.push_back(WindowInfo{entry.handle, entry.pid, layer::utf8FromCp1252(entry.className),
                              layer::utf8FromCp1252(entry.caption), entry.visible, entry.owner});
  }
  return list;
}

}  // namespace

std::vector<WindowInfo> Client::windows() { return infoOf(desktop::listTopLevel()); }

bool Client::listWindows(std::vector<WindowInfo>& list) {
  std::vector<desktop::TopLevelEntry> entries;
  std::string error;
  if (!desktop::listTopLevelWithoutJoining(entries, error)) return fail(error);
  list = infoOf(entries);
  return true;
}

bool Client::findWindow(const std::string& caption, HWND& hwnd) {
  pid_t pid = 0;
  return findWindowOf(caption, hwnd, pid);
}

bool Client::findWindowOf(const std::string& caption, HWND& hwnd, pid_t& pid) {
  const layer::FoldedText wanted(layer::cp1252FromUtf8(caption));
  desktop::TopLevelEntry entry;
  if (!desktop::findTopMostTopLevel([&](const auto& e) { return e.visible && wanted.equals(e.caption); }, entry)) {
    return fail("no window with the caption " + quoted(caption));
  }
  hwnd = entry.handle;
  pid = entry.pid;
  return true;
}

bool Client::findControl(const std::string& caption, int id, HWND& control) {
  HWND window = nullptr;
  if (!findWindow(caption, window)) return false;
  if (!desktop::lookUpRemoteChild(window, id, control)) return failNoAnswer();
  if (control == nullptr) return fail(noControlMessage(caption, id));
  return true;
}

// Scripts and tests aim at the same few controls again and again, and each
// lookup is a round trip to the program, so a control found once is used
// again while its window is the one the caption names. Handles are never
// given out twice on a desktop (a process numbers its windows onwards, and
// a slot that passes to another process has another pid, which is part of
// what is kept), so a kept handle cannot reach another control; at worst
// the control is gone, which the call finds out, and it is looked up anew.
bool Client::onControl(const std::string& caption, int id, const ControlCall& call) {
  HWND window = nullptr;
  pid_t pid = 0;
  if (!findWindowOf(caption, window, pid)) return false;
  auto known = std::find_if(knownControls_.begin(), knownControls_.end(),
                            [&](const KnownControl& k) { return k.window == window && k.pid == pid && k.id == id; });
  bool windowGone = false;
  if (known != knownControls_.end()) {
    const bool done = call(known->control, windowGone);
    if (!windowGone) return done;
    knownControls_.erase(known);
  }
  HWND control = nullptr;
  if (!desktop::lookUpRemoteChild(window, id, control)) return failNoAnswer();
  if (control == nullptr) return fail(noControlMessage(caption, id));
  // A long script meets many windows (every message box is a new one).
  if (knownControls_.size() >= kKnownControlsKept) knownControls_.erase(knownControls_.begin());
  knownControls_.push_back(KnownControl{window, pid, id, control});
  return call(control, windowGone);
}

// A send to a control that tells a handle naming no window from other failures.
bool Client::sendToControl(HWND control, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, bool& windowGone) {
  desktop::RemoteOutcome outcome = desktop::RemoteOutcome::NoWindow;
  result = desktop::sendRemote(control, msg, wParam, lParam, outcome);
  windowGone = outcome == desktop::RemoteOutcome::NoWindow;
  return outcome == desktop::RemoteOutcome::Delivered || failNoAnswer();
}

bool Client::getText(const std::string& caption, int id, std::string& text) {
  HWND window = nullptr;
  if (!findWindow(caption, window)) return false;
  // The control is found and read in one request: a script reads many fields.
  HWND control = nullptr;
  std::string raw;
  if (!desktop::readRemoteItemText(window, id, control, raw)) return failNoAnswer();
  if (control == nullptr) return fail(noControlMessage(caption, id));
  text = layer::utf8FromCp1252(raw);
  return true;
}

bool Client::setText(const std::string& caption, int id, const std::string& text) {
  const std::string converted = layer::cp1252FromUtf8(text);
  return onControl(caption, id, [&](HWND control, bool& windowGone) {
    LRESULT ignored = 0;
    return sendToControl(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(converted.c_str()), ignored, windowGone);
  });
}

bool Client::getCheck(const std::string& caption, int id, int& state) {
  return onControl(caption, id, [&](HWND control, bool& windowGone) {
    LRESULT result = 0;
    if (!sendToControl(control, BM_GETCHECK, 0, 0, result, windowGone)) return false;
    state = static_cast<int>(result);
    return true;
  });
}

bool Client::setCheck(const std::string& caption, int id, int state) {
  return onControl(caption, id, [&](HWND control, bool& windowGone) {
    LRESULT ignored = 0;
    return sendToControl(control, BM_SETCHECK, static_cast<WPARAM>(state), 0, ignored, windowGone);
  });
}

bool Client::controls(const std::string& caption, std::vector<ControlInfo>& list) {
  list.clear();
  HWND window = nullptr;
  if (!findWindow(caption, window)) return false;
  std::vector<desktop::ChildEntry> children;
  if (!desktop::listRemoteChildren(window, children)) return failNoAnswer();
  for (const auto& child : children) {
    ControlInfo control{child.handle, child.id, layer::utf8FromCp1252(child.className), child.style, {}, {}};
    if (!readText(child.handle, control.text)) return false;
    if (hasCheckState(child.className, child.style)) {
      LRESULT state = 0;
      if (!sendTo(child.handle, BM_GETCHECK, 0, 0, state)) return false;
      control.check = static_cast<int>(state);
    }
    list.push_back(std::move(control));
  }
  return true;
}

// Posts one message and waits until it is handled, in one request: the
// program answers once it dispatched the message (posted messages keep
// their order, and a marker behind it tells when it got there).
bool Client::postAndWait(HWND target, UINT msg, WPARAM wParam, const std::string& what, bool* windowGone) {
  using Outcome = desktop::PostAndWaitOutcome;
  const Outcome outcome = desktop::postRemoteAndWait(target, msg, wParam, 0, timeoutMs_);
  if (windowGone != nullptr) *windowGone = outcome == Outcome::NoWindow;
  switch (outcome) {
    case Outcome::Handled:
    case Outcome::ModalShown:
    case Outcome::ProcessEnded: return true;
    case Outcome::NoWindow: return fail("could not post " + what + ": the window is gone");
    case Outcome::Refused: return fail("could not post " + what + ": the program refused it");
    case Outcome::QueueFull: return fail("could not post " + what + ": " + kQueueFullReason);
    case Outcome::Unconfirmed:
      return fail("posted " + what + ", but cannot tell when it is handled: " + kQueueFullReason);
    case Outcome::TimedOut: break;
  }
  return fail("timed out after " + secondsOf(timeoutMs_) + " waiting for " + what + " to be handled");
}

bool Client::click(const std::string& caption, int id) {
  const std::string what = "the click on " + std::to_string(id);
  return onControl(caption, id, [&](HWND control, bool& windowGone) {
    return postAndWait(control, BM_CLICK, 0, what, &windowGone);
  });
}

bool Client::waitForMessageBox(const std::optional<std::string>& ownerCaption, MessageBoxInfo& box) {
  HWND owner = nullptr;
  if (ownerCaption && !findWindow(*ownerCaption, owner)) return false;
  // The owner is told by its caption, which a box may share (a program's own
  // About message carries the program's caption): a box belongs to the
  // caption when its owner window carries it.
  const layer::FoldedText wantedOwner(ownerCaption ? layer::cp1252FromUtf8(*ownerCaption) : std::string());
  HWND found = nullptr;
  const bool shown = retryUntil(timeoutMs_, [&] {
    const auto entries = desktop::listTopLevel();
    auto ownedAsWanted = [&](HWND boxOwner) {
      if (!ownerCaption) return true;
      for (const auto& e : entries) {
        if (e.handle == boxOwner) return wantedOwner.equals(e.caption);
      }
      return false;
    };
    const auto* entry = topMost(entries, [&](const auto& e) {
      return equalsIgnoringCase(e.className, kDialogClassName) && e.owner != nullptr && ownedAsWanted(e.owner);
    });
    if (entry != nullptr) found = entry->handle;
    return entry != nullptr;
  });
  if (!shown) {
    return fail("timed out after " + secondsOf(timeoutMs_) + " waiting for a message box" +
                (ownerCaption ? " of " + quoted(*ownerCaption) : std::string()));
  }
  box.handle = found;
  HWND text = desktop::findRemoteChild(found, kMessageBoxTextId);
  box.text.clear();
  return readText(found, box.caption) && (text == nullptr || readText(text, box.text));
}

bool Client::pressOk(const std::optional<std::string>& ownerCaption) {
  MessageBoxInfo box;
  if (!waitForMessageBox(ownerCaption, box)) return false;
  HWND ok = desktop::findRemoteChild(box.handle, IDOK);
  if (ok == nullptr) return fail("the message box " + quoted(box.caption) + " has no OK button");
  return postAndWait(ok, BM_CLICK, 0, "OK on " + quoted(box.caption));
}

bool Client::saveShot(const std::string& caption, const std::string& pngPath) {
  if (pngPath.empty()) return fail("no file to save " + quoted(caption) + " to");
  HWND window = nullptr;
  if (!findWindow(caption, window)) return false;
  // The program writes the file from its own working directory: a relative
  // name is made absolute here, where the caller meant it.
  std::string path = pngPath;
  char cwd[PATH_MAX];
  if (path[0] != '/' && getcwd(cwd, sizeof cwd) != nullptr) path = std::string(cwd) + "/" + path;
  std::string problem;
  if (!desktop::saveRemoteWindowPng(window, path, &problem)) {
    return fail("could not save " + quoted(caption) + " to " + path + ": " + problem);
  }
  return true;
}

bool Client::hover(const std::string& caption, int id) {
  HWND control = nullptr;
  if (!findControl(caption, id, control)) return false;
  if (!desktop::movePointerOnto(control)) return fail("could not move the pointer onto control " + std::to_string(id));
  return true;
}

bool Client::waitForTooltip(std::string& text) {
  // A tooltip window exists, hidden, from the program's start; only a
  // visible one showing some text is a tip. Its text is read while waiting,
  // so a tip that goes again at once is waited out rather than reported empty.
  std::string raw;
  const bool shown = retryUntil(timeoutMs_, [&] {
    const auto entries = desktop::listTopLevel();
    const auto* entry =
        topMost(entries, [](const auto& e) { return e.visible && equalsIgnoringCase(e.className, kTooltipClassName); });
    return entry != nullptr && readText(entry->handle, raw) && !raw.empty();
  });
  if (!shown) return fail("timed out after " + secondsOf(timeoutMs_) + " waiting for a tooltip");
  text = plainLines(raw);
  return true;
}

}  // namespace dlgclient
