// The answers this process gives its peers: what they send and post to its
// windows goes to the window manager's answers (local_windows.h), which take
// the ordinary way, so a window procedure cannot tell a message from another
// process from one of its own. This runs only while the process waits (its
// message loop, or a send of its own), which is where Win32 delivers sent
// messages too.
#include <cstdio>
#include <cstring>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/desktop_state.h"
#include "desktop/local_windows.h"
#include "desktop/message_crossing.h"
#include "desktop/shot_file.h"

namespace layer::desktop {
namespace {

// lParam of a posted marker: tells a real marker from a stray message.
constexpr LPARAM kMarkerTag = 0x4D4B;

HWND handleOf(uint32_t value) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(value)); }

LocalWindows* installedWindows = nullptr;

// One child as the Children answer lists it: "HANDLE ID STYLE CLASS\n",
// the handle and the style in hexadecimal, the id in decimal. The class name
// goes last and loses any control character, so that the line stays one line.
std::string childLine(const ChildEntry& child) {
  std::string className = child.className;
  for (char& c : className) {
    if (static_cast<unsigned char>(c) < ' ') c = '?';
  }
  char fields[64];
  std::snprintf(fields, sizeof fields, "%08X %u %08X ",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(child.handle)),
                static_cast<unsigned>(child.id) & 0xFFFFu, static_cast<unsigned>(child.style));
  return fields + className + "\n";
}

Frame notDelivered(uint32_t why = 0) {
  Frame reply;
  reply.flags = kReplyNotDelivered | why;
  return reply;
}

// What a message to `hwnd` is, by the window's class; a refusal is logged.
Crossing classifyFor(LocalWindows& windows, const Frame& request, const ReplyTarget& from, const char* what) {
  const std::string builtInClass = windows.builtInClassOf(handleOf(request.hwnd));
  const Crossing crossing = classifyForClass(request.msg, builtInClass);
  if (crossing == Crossing::Refused) {
    Endpoint::logAboutRequester(
        from, std::string("refused ") + what + " message " + std::to_string(request.msg) + " to a window of class " +
                  (builtInClass.empty() ? std::string("of the program") : builtInClass) + ": it carries a pointer");
  }
  return crossing;
}

// WM_GETTEXT into a buffer of `requested` bytes (no more than a frame
// holds): the text goes into the reply's payload, the count into lparam.
void readTextInto(LocalWindows& windows, HWND hwnd, uint64_t requested, Frame& reply) {
  const size_t room = requested > kMaxPayload + 1 ? kMaxPayload + 1 : requested;
  std::vector<char> text(room + 1, '\0');
  LRESULT count = windows.send(hwnd, WM_GETTEXT, room, reinterpret_cast<LPARAM>(text.data()));
  reply.payload.assign(text.data(), strnlen(text.data(), room));
  reply.lparam = static_cast<uint64_t>(count);
}

Frame answerSend(LocalWindows& windows, const Frame& request, const ReplyTarget& from) {
  HWND hwnd = handleOf(request.hwnd);
  Frame reply;
  switch (classifyFor(windows, request, from, "a sent")) {
    case Crossing::Refused: return notDelivered(kReplyRefused);
    case Crossing::TextIn: {
      // WM_SETTEXT has no wParam; EM_REPLACESEL's says whether the change can be undone.
      const WPARAM wParam = request.msg == WM_SETTEXT ? 0 : static_cast<WPARAM>(request.wparam);
      reply.lparam = static_cast<uint64_t>(
          windows.send(hwnd, request.msg, wParam, reinterpret_cast<LPARAM>(request.payload.c_str())));
      return reply;
    }
    case Crossing::TextOut: readTextInto(windows, hwnd, request.wparam, reply); return reply;
    case Crossing::Plain: break;
  }
  reply.lparam = static_cast<uint64_t>(
      windows.send(hwnd, request.msg, static_cast<WPARAM>(request.wparam), static_cast<LPARAM>(request.lparam)));
  return reply;
}

Frame answerFindChild(LocalWindows& windows, const Frame& request) {
  Frame reply;
  reply.lparam = reinterpret_cast<uintptr_t>(windows.findChild(handleOf(request.hwnd), request.wparam));
  return reply;
}

// The child's text as a WM_GETTEXT sent to it would give it (a text is
// never refused), with the child's handle in lparam in place of the count.
Frame answerItemText(LocalWindows& windows, const Frame& request) {
  Frame reply;
  HWND child = windows.findChild(handleOf(request.hwnd), request.wparam);
  if (child == nullptr) return reply;
  readTextInto(windows, child, request.lparam, reply);
  reply.lparam = reinterpret_cast<uintptr_t>(child);
  return reply;
}

// The window's descendants from number `request.wparam` on, one line each
// (childLine), as many as fit into one payload; lparam holds how many there
// are in all, so that the asker can fetch the rest in further requests.
Frame answerChildren(LocalWindows& windows, const Frame& request) {
  const std::vector<ChildEntry> children = windows.listChildren(handleOf(request.hwnd));
  Frame reply;
  reply.lparam = children.size();
  for (size_t i = request.wparam; i < children.size(); ++i) {
    const std::string line = childLine(children[i]);
    if (reply.payload.size() + line.size() > kMaxPayload) break;
    reply.payload += line;
  }
  return reply;
}

Frame answerPointer(LocalWindows& windows, const Frame& request) {
  return windows.movePointerOnto(handleOf(request.hwnd)) ? Frame{} : notDelivered();
}

// The answer says 1 when the picture is in place, else 0 with the reason as text.
Frame answerShot(LocalWindows& windows, const Frame& request, const ReplyTarget& from) {
  Frame reply;
  std::string problem;
  const bool saved = writeRegularFileAt(
      request.payload, [&](const std::string& draft) { return windows.savePng(handleOf(request.hwnd), draft); },
      problem);
  reply.lparam = saved ? 1 : 0;
  if (!saved) {
    reply.payload = problem.substr(0, kMaxPayload);
    Endpoint::logAboutRequester(from, "saved no picture: " + problem);
  }
  return reply;
}

class LocalService : public RequestServer {
 public:
  void serve(const Frame& request, const ReplyTarget& replyTo) override {
    Endpoint& endpoint = desktopState().endpoint;
    if (request.type == FrameType::Marker) {
      queueMarker(replyTo, FrameType::Marker);
      return;
    }
    LocalWindows* windows = installedWindows;
    if (request.type == FrameType::PostAhead) {
      if (windows != nullptr) servePostAhead(*windows, request, replyTo);
      return;
    }
    if (windows == nullptr || !windows->exists(handleOf(request.hwnd))) {
      endpoint.answer(replyTo, notDelivered());
      return;
    }
    switch (request.type) {
      case FrameType::Send: endpoint.answer(replyTo, answerSend(*windows, request, replyTo)); return;
      case FrameType::Post: {
        Frame reply = answerPost(*windows, request, replyTo);
        // A post that got in earns the room for the next ones.
        if (reply.flags == 0) endpoint.grantCredit(replyTo, windows->postRoom(), reply);
        endpoint.answer(replyTo, reply);
        return;
      }
      case FrameType::Credit: {
        Frame reply;
        endpoint.grantCredit(replyTo, windows->postRoom(), reply);
        endpoint.answer(replyTo, reply);
        return;
      }
      case FrameType::PostAhead: return;  // served above
      case FrameType::Marker: return;     // served above
      case FrameType::FindChild: endpoint.answer(replyTo, answerFindChild(*windows, request)); return;
      case FrameType::Pointer: endpoint.answer(replyTo, answerPointer(*windows, request)); return;
      case FrameType::Shot: endpoint.answer(replyTo, answerShot(*windows, request, replyTo)); return;
      case FrameType::Children: endpoint.answer(replyTo, answerChildren(*windows, request)); return;
      case FrameType::ItemText: endpoint.answer(replyTo, answerItemText(*windows, request)); return;
      case FrameType::PostHandled: servePostHandled(*windows, request, replyTo); return;
      case FrameType::Reply: return;  // the endpoint matched it already
    }
  }

 private:
  static Frame answerPost(LocalWindows& windows, const Frame& request, const ReplyTarget& from) {
    if (classifyFor(windows, request, from, "a posted") != Crossing::Plain) return notDelivered(kReplyRefused);
    switch (windows.post(handleOf(request.hwnd), request.msg, static_cast<WPARAM>(request.wparam),
                         static_cast<LPARAM>(request.lparam))) {
      case PostResult::Queued: return Frame{};
      case PostResult::QueueFull: return notDelivered(kReplyQueueFull);
      case PostResult::NoWindow: break;
    }
    return notDelivered();
  }

  // A post on credit takes the room set aside for it and is answered by
  // nobody. What would be refused, or finds its window gone, is dropped,
  // as Win32 drops a message whose window goes before it is taken.
  static void servePostAhead(LocalWindows& windows, const Frame& request, const ReplyTarget& from) {
    const HWND hwnd = handleOf(request.hwnd);
    if (!windows.exists(hwnd) || classifyFor(windows, request, from, "a posted") != Crossing::Plain) return;
    windows.postInRoomSetAside(hwnd, request.msg, static_cast<WPARAM>(request.wparam),
                               static_cast<LPARAM>(request.lparam));
  }

  // The message is queued as a Post's is; only once it is in does a marker
  // follow it, so that a refused or unqueued message is answered at once.
  static void servePostHandled(LocalWindows& windows, const Frame& request, const ReplyTarget& replyTo) {
    const Frame posted = answerPost(windows, request, replyTo);
    if (posted.flags != 0) {
      desktopState().endpoint.answer(replyTo, posted);
      return;
    }
    queueMarker(replyTo, FrameType::PostHandled);
  }

  // The marker goes through the queue behind whatever the client posted
  // before it, and is answered when DispatchMessageA reaches it. It is a
  // message of the thread, not of a window: what it follows may destroy the
  // window it was about (OK closes its message box), and the marker must
  // still come through.
  static void queueMarker(const ReplyTarget& replyTo, FrameType request) {
    DesktopState& state = desktopState();
    const uint32_t number = state.nextMarker++;
    const PostResult posted = installedWindows == nullptr
                                  ? PostResult::NoWindow
                                  : installedWindows->post(nullptr, kMarkerMessage, number, kMarkerTag);
    if (posted != PostResult::Queued) {
      // A full queue is told apart: the client must not take it for a
      // window that handling its message destroyed.
      const uint32_t full = posted == PostResult::QueueFull ? kReplyQueueFull : 0;
      Frame reply;
      // The message of a PostHandled is in the queue already: it was
      // delivered, and only its handling goes unconfirmed.
      reply.flags = (request == FrameType::PostHandled ? kReplyUnconfirmed : kReplyNotDelivered) | full;
      state.endpoint.answer(replyTo, reply);
      return;
    }
    state.pendingMarkers[number] = PendingMarker{replyTo, request};
  }
};

}  // namespace

void setLocalWindows(LocalWindows* windows) { installedWindows = windows; }

RequestServer& localService() {
  static LocalService service;
  return service;
}

void acknowledgeMarker(const MSG& msg) {
  if (msg.message != kMarkerMessage || msg.lParam != kMarkerTag) return;
  DesktopState& state = desktopState();
  auto found = state.pendingMarkers.find(static_cast<uint32_t>(msg.wParam));
  if (found == state.pendingMarkers.end()) return;  // released earlier by a dialog box
  ReplyTarget target = found->second.replyTo;
  state.pendingMarkers.erase(found);
  state.endpoint.answer(target, Frame{});
}

void releasePendingMarkers(MarkerRelease why) {
  DesktopState& state = desktopState();
  auto pending = std::move(state.pendingMarkers);
  state.pendingMarkers.clear();
  for (auto& [number, marker] : pending) {
    Frame reply;
    if (why == MarkerRelease::DialogShown) {
      reply.flags = kReplyModalShown;
    } else {
      // A lone marker is answered as one that found no window, as before; the
      // message of a PostHandled was delivered, and only its handling is
      // left unconfirmed.
      reply.flags = marker.request == FrameType::PostHandled ? kReplyUnconfirmed : kReplyNotDelivered;
    }
    state.endpoint.answer(marker.replyTo, reply);
  }
}

}  // namespace layer::desktop
