// Calls on windows of other processes: send, post, child lookup and the
// automation client's requests. Each finds the process behind the handle
// from the handle's slot, then asks that process's endpoint.
#include <cstdio>
#include <cstring>

#include "desktop/desktop.h"
#include "desktop/desktop_state.h"
#include "desktop/message_crossing.h"
#include "desktop/paths.h"
#include "desktop/process_slots.h"
#include "base/settings.h"

namespace layer::desktop {
namespace {

uint32_t handleValue(HWND hwnd) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)); }

// A request about `hwnd`; the endpoint numbers it as it goes out.
Frame requestAbout(FrameType type, HWND hwnd, uint64_t wparam = 0, uint64_t lparam = 0) {
  Frame request;
  request.type = type;
  request.hwnd = handleValue(hwnd);
  request.wparam = wparam;
  request.lparam = lparam;
  return request;
}

// A message as a send or a post carries it.
Frame messageFrame(FrameType type, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Frame frame = requestAbout(type, hwnd, wParam, static_cast<uint64_t>(lParam));
  frame.msg = msg;
  return frame;
}

// The endpoint and process of a foreign handle; false when nobody lives there.
bool findPeer(HWND hwnd, std::string& path, pid_t& pid) {
  DesktopState& state = desktopState();
  const uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
  if (!state.connected || value == 0 || value > 0xFFFFFFFFu || isLocalHandle(hwnd)) return false;
  const int slot = slotOfHandle(value);
  path = endpointPath(state.directory, slot);
  // A peer we are connected to is known to live; a dead one is noticed by
  // the call itself (its end of the connection closes).
  pid = state.endpoint.connectedPeer(path);
  if (pid != 0) return true;
  pid = slotHolderOnDesktop(slot);
  return pid != 0;
}

// What the answer of a peer says became of a request.
RemoteOutcome outcomeOf(CallOutcome call, const Frame& reply) {
  switch (call) {
    case CallOutcome::Replied: break;
    case CallOutcome::TimedOut: return RemoteOutcome::NoAnswer;
    case CallOutcome::PeerGone:
    case CallOutcome::Unreachable: return RemoteOutcome::NoWindow;
  }
  if ((reply.flags & kReplyNotDelivered) == 0) return RemoteOutcome::Delivered;
  if ((reply.flags & kReplyRefused) != 0) return RemoteOutcome::Refused;
  if ((reply.flags & kReplyQueueFull) != 0) return RemoteOutcome::QueueFull;
  return RemoteOutcome::NoWindow;
}

// Asks the process behind `request.hwnd` and tells what became of it.
RemoteOutcome askPeerFor(Frame request, Frame& reply, int timeoutMs) {
  ensureConnected();
  std::string path;
  pid_t pid = 0;
  HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(request.hwnd));
  if (!findPeer(hwnd, path, pid)) return RemoteOutcome::NoWindow;
  return outcomeOf(desktopState().endpoint.call(path, pid, std::move(request), reply, timeoutMs), reply);
}

// True when the process behind `request.hwnd` answered and the window was there.
bool askPeer(Frame request, Frame& reply, int timeoutMs) {
  return askPeerFor(std::move(request), reply, timeoutMs) == RemoteOutcome::Delivered;
}

// The process's own limit when it set one (the automation client), else
// the layer's send limit.
int waitLimit() {
  const int own = desktopState().waitLimitMs;
  return own >= 0 ? own : sendTimeoutSetting();
}

// How long a post waits for the receiver to take it, when the process has no
// wait limit of its own: the receiver takes it as soon as it waits, but a
// post must not hang on a program that has stopped waiting altogether.
constexpr int kPostAnswerMs = 5000;

int postWaitLimit() { return desktopState().waitLimitMs < 0 ? kPostAnswerMs : waitLimit(); }

}  // namespace

LRESULT sendRemoteWithin(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int timeoutMs, NotAnswering ifNotAnswering,
                         RemoteOutcome& outcome) {
  const Crossing crossing = classifyMessage(msg);
  outcome = RemoteOutcome::Refused;
  if (crossing == Crossing::Refused) return 0;
  Frame request = messageFrame(FrameType::Send, hwnd, msg, wParam, lParam);
  char* textOut = nullptr;
  size_t roomOut = 0;
  if (crossing == Crossing::TextIn) {
    const char* text = reinterpret_cast<const char*>(lParam);
    if (text != nullptr) request.payload.assign(text, strnlen(text, kMaxPayload));
    request.lparam = 0;
  } else if (crossing == Crossing::TextOut) {
    textOut = reinterpret_cast<char*>(lParam);
    roomOut = textOut == nullptr ? 0 : wParam;
    request.wparam = roomOut > kMaxPayload + 1 ? kMaxPayload + 1 : roomOut;
    request.lparam = 0;
  }
  if (ifNotAnswering == NotAnswering::GiveUpAtOnce) {
    ensureConnected();
    std::string path;
    pid_t pid = 0;
    if (findPeer(hwnd, path, pid) && desktopState().endpoint.isNotAnswering(path)) {
      outcome = RemoteOutcome::NoAnswer;
      return 0;
    }
  }
  Frame reply;
  outcome = askPeerFor(std::move(request), reply, timeoutMs);
  if (outcome != RemoteOutcome::Delivered) return 0;
  if (crossing != Crossing::TextOut) return static_cast<LRESULT>(reply.lparam);
  if (roomOut == 0) return 0;
  const size_t copied = reply.payload.size() < roomOut ? reply.payload.size() : roomOut - 1;
  std::memcpy(textOut, reply.payload.data(), copied);
  textOut[copied] = '\0';
  return static_cast<LRESULT>(copied);
}

LRESULT sendRemote(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, RemoteOutcome& outcome) {
  return sendRemoteWithin(hwnd, msg, wParam, lParam, waitLimit(), NotAnswering::Wait, outcome);
}

LRESULT sendRemote(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& delivered) {
  RemoteOutcome outcome = RemoteOutcome::NoWindow;
  const LRESULT result = sendRemote(hwnd, msg, wParam, lParam, outcome);
  delivered = outcome == RemoteOutcome::Delivered;
  return result;
}

bool postRemote(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, RemoteOutcome& outcome) {
  outcome = RemoteOutcome::Refused;
  if (classifyMessage(msg) != Crossing::Plain) return false;
  if (msg < WM_USER || msg >= WM_APP) {
    ensureConnected();
    std::string path;
    pid_t pid = 0;
    if (findPeer(hwnd, path, pid) &&
        desktopState().endpoint.postOnCredit(path, pid, messageFrame(FrameType::Post, hwnd, msg, wParam, lParam))) {
      outcome = RemoteOutcome::Delivered;
      return true;
    }
  }
  Frame reply;
  outcome = askPeerFor(messageFrame(FrameType::Post, hwnd, msg, wParam, lParam), reply, postWaitLimit());
  return outcome == RemoteOutcome::Delivered;
}

bool postRemote(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  RemoteOutcome outcome = RemoteOutcome::NoWindow;
  return postRemote(hwnd, msg, wParam, lParam, outcome);
}

size_t roomGivenToPeers() { return desktopState().endpoint.roomGivenToPeers(); }

bool lookUpRemoteChild(HWND parent, int id, HWND& child) {
  child = nullptr;
  if (id < 0 || id > 0xFFFF) return true;
  Frame reply;
  if (!askPeer(requestAbout(FrameType::FindChild, parent, static_cast<uint64_t>(id)), reply, waitLimit())) return false;
  child = reinterpret_cast<HWND>(static_cast<uintptr_t>(reply.lparam & 0xFFFFFFFFu));
  return true;
}

bool readRemoteItemText(HWND parent, int id, HWND& child, std::string& text) {
  child = nullptr;
  text.clear();
  if (id < 0 || id > 0xFFFF) return true;
  Frame request = requestAbout(FrameType::ItemText, parent, static_cast<uint64_t>(id), kMaxPayload + 1);
  Frame reply;
  if (!askPeer(std::move(request), reply, waitLimit())) return false;
  child = reinterpret_cast<HWND>(static_cast<uintptr_t>(reply.lparam & 0xFFFFFFFFu));
  if (child != nullptr) text = std::move(reply.payload);
  return true;
}

HWND findRemoteChild(HWND parent, int id) {
  HWND child = nullptr;
  lookUpRemoteChild(parent, id, child);
  return child;
}

namespace {

// Reads the lines of one Children answer (see local_service.cpp); false on
// anything that is not such a line, since a peer's answer is outside input.
bool readChildLines(const std::string& payload, std::vector<ChildEntry>& children) {
  size_t start = 0;
  while (start < payload.size()) {
    const size_t end = payload.find('\n', start);
    if (end == std::string::npos) return false;
    const std::string line = payload.substr(start, end - start);
    unsigned handle = 0, id = 0, style = 0;
    int classAt = 0;
    if (std::sscanf(line.c_str(), "%8X %5u %8X %n", &handle, &id, &style, &classAt) != 3 || classAt == 0 ||
        handle == 0 || id > 0xFFFF) {
      return false;
    }
    children.push_back(ChildEntry{reinterpret_cast<HWND>(static_cast<uintptr_t>(handle)), static_cast<int>(id),
                                  static_cast<DWORD>(style), line.substr(static_cast<size_t>(classAt))});
    start = end + 1;
  }
  return true;
}

}  // namespace

bool listRemoteChildren(HWND parent, std::vector<ChildEntry>& children) {
  children.clear();
  // One answer holds as many as fit; a window with more controls is read in
  // further requests, each from where the last one ended.
  for (;;) {
    Frame reply;
    if (!askPeer(requestAbout(FrameType::Children, parent, children.size()), reply, waitLimit())) return false;
    const size_t before = children.size();
    if (!readChildLines(reply.payload, children)) return false;
    if (children.size() >= reply.lparam) return true;
    // An answer that brings nothing new would never end.
    if (children.size() == before) return false;
  }
}

MarkerOutcome waitUntilHandled(HWND target, int timeoutMs) {
  ensureConnected();
  std::string path;
  pid_t pid = 0;
  if (!findPeer(target, path, pid)) return MarkerOutcome::NoWindow;
  Frame reply;
  switch (desktopState().endpoint.call(path, pid, requestAbout(FrameType::Marker, target), reply, timeoutMs)) {
    case CallOutcome::Replied:
      if ((reply.flags & kReplyNotDelivered) != 0) {
        return (reply.flags & kReplyQueueFull) != 0 ? MarkerOutcome::QueueFull : MarkerOutcome::NoWindow;
      }
      return (reply.flags & kReplyModalShown) != 0 ? MarkerOutcome::ModalShown : MarkerOutcome::Handled;
    case CallOutcome::PeerGone: return MarkerOutcome::ProcessEnded;
    case CallOutcome::TimedOut: return MarkerOutcome::TimedOut;
    case CallOutcome::Unreachable: break;
  }
  return MarkerOutcome::NoWindow;
}

PostAndWaitOutcome postRemoteAndWait(HWND target, UINT msg, WPARAM wParam, LPARAM lParam, int timeoutMs) {
  if (classifyMessage(msg) != Crossing::Plain) return PostAndWaitOutcome::Refused;
  ensureConnected();
  std::string path;
  pid_t pid = 0;
  if (!findPeer(target, path, pid)) return PostAndWaitOutcome::NoWindow;
  Frame reply;
  switch (desktopState().endpoint.call(path, pid, messageFrame(FrameType::PostHandled, target, msg, wParam, lParam),
                                       reply, timeoutMs)) {
    case CallOutcome::Replied: break;
    case CallOutcome::PeerGone: return PostAndWaitOutcome::ProcessEnded;
    case CallOutcome::TimedOut: return PostAndWaitOutcome::TimedOut;
    case CallOutcome::Unreachable: return PostAndWaitOutcome::NoWindow;
  }
  if ((reply.flags & kReplyNotDelivered) != 0) {
    if ((reply.flags & kReplyRefused) != 0) return PostAndWaitOutcome::Refused;
    if ((reply.flags & kReplyQueueFull) != 0) return PostAndWaitOutcome::QueueFull;
    return PostAndWaitOutcome::NoWindow;
  }
  if ((reply.flags & kReplyUnconfirmed) != 0) {
    // Without QueueFull: the process left the desktop before it came to
    // the message, which is its end.
    return (reply.flags & kReplyQueueFull) != 0 ? PostAndWaitOutcome::Unconfirmed : PostAndWaitOutcome::ProcessEnded;
  }
  return (reply.flags & kReplyModalShown) != 0 ? PostAndWaitOutcome::ModalShown : PostAndWaitOutcome::Handled;
}

bool movePointerOnto(HWND control) {
  Frame reply;
  return askPeer(requestAbout(FrameType::Pointer, control), reply, waitLimit());
}

bool saveRemoteWindowPng(HWND topLevel, const std::string& path, std::string* problem) {
  if (path.empty() || path[0] != '/' || path.size() > kMaxPayload) {
    if (problem != nullptr) *problem = "the path must be absolute and shorter than a frame";
    return false;
  }
  Frame request = requestAbout(FrameType::Shot, topLevel);
  request.payload = path;
  Frame reply;
  const bool answered = askPeer(std::move(request), reply, waitLimit());
  if (answered && reply.lparam == 1) return true;
  if (problem != nullptr) *problem = answered ? reply.payload : "no answer from the program";
  return false;
}

}  // namespace layer::desktop
