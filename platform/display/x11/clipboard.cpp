#include "display/x11/clipboard.h"

#include <poll.h>

#include <chrono>

#include "kernel/codepage.h"
#include "display/x11/properties.h"

namespace layer::x11 {
namespace {

// Long enough for a busy program to answer, short enough that a hung owner
// does not freeze an edit noticeably.
constexpr std::chrono::milliseconds kPasteTimeout{1000};
constexpr long kWholeProperty = 0x1FFFFFFF;  // in 32-bit units: everything
constexpr long kRequestOverhead = 1024;      // bytes of a request besides its data
constexpr int kBytesPerRequestUnit = 4;

// Latin-1 bytes (the STRING target) to Windows-1252: the C1 range has no
// characters of 1252's own, so those become '?'.
std::string cp1252FromLatin1(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char c : latin1) {
    int byte = cp1252FromUnicode(static_cast<unsigned char>(c));
    out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
  return out;
}

long largestPropertyBytes(::Display* connection) {
  long units = XExtendedMaxRequestSize(connection);
  if (units == 0) units = XMaxRequestSize(connection);
  return units * kBytesPerRequestUnit - kRequestOverhead;
}

}  // namespace

std::string unixLinesFrom(std::string_view dosText) {
  std::string out;
  out.reserve(dosText.size());
  for (size_t i = 0; i < dosText.size(); ++i) {
    if (dosText[i] == '\r' && i + 1 < dosText.size() && dosText[i + 1] == '\n') continue;
    out.push_back(dosText[i]);
  }
  return out;
}

std::string dosLinesFrom(std::string_view unixText) {
  std::string out;
  out.reserve(unixText.size());
  for (size_t i = 0; i < unixText.size(); ++i) {
    if (unixText[i] == '\n' && (i == 0 || unixText[i - 1] != '\r')) out.push_back('\r');
    out.push_back(unixText[i]);
  }
  return out;
}

Clipboard::Clipboard(::Display* connection, const Atoms& atoms, ::Window helper, ::Atom selection)
    : connection_(connection), atoms_(atoms), helper_(helper), selection_(selection) {}

void Clipboard::own(const std::string& text, Time time) {
  text_ = text;
  XSetSelectionOwner(connection_, selection_, helper_, time);
  owned_ = XGetSelectionOwner(connection_, selection_) == helper_;
}

bool Clipboard::ownsSelection() const { return owned_ && XGetSelectionOwner(connection_, selection_) == helper_; }

bool Clipboard::read(std::string& text, Time time) {
  if (ownsSelection()) {
    text = text_;
    return true;
  }
  if (XGetSelectionOwner(connection_, selection_) == kNone) return false;
  for (::Atom target : {atoms_.utf8String, static_cast<::Atom>(XA_STRING)}) {
    if (requestConversion(target, time, text)) return true;
  }
  return false;
}

bool Clipboard::requestConversion(::Atom target, Time time, std::string& text) {
  XDeleteProperty(connection_, helper_, atoms_.pasteProperty);
  XConvertSelection(connection_, selection_, target, atoms_.pasteProperty, helper_, time);
  XSelectionEvent notify{};
  if (!waitForNotify(notify) || notify.property == kNone) return false;

  ::Atom type = kNone;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  int status = XGetWindowProperty(connection_, helper_, atoms_.pasteProperty, 0, kWholeProperty, kXTrue,
                                  AnyPropertyType, &type, &format, &count, &remaining, &data);
  if (status != Success) return false;
  std::string_view bytes(reinterpret_cast<const char*>(data), data && format == kFormat8 ? count : 0);
  // Transfers in pieces (INCR) are for large data; an edit's text is not.
  bool usable = format == kFormat8 && type != atoms_.incr;
  if (usable && type == atoms_.utf8String) text = dosLinesFrom(cp1252FromUtf8(bytes));
  if (usable && type != atoms_.utf8String) text = dosLinesFrom(cp1252FromLatin1(bytes));
  if (data) XFree(data);
  return usable;
}

bool Clipboard::waitForNotify(XSelectionEvent& notify) {
  auto deadline = std::chrono::steady_clock::now() + kPasteTimeout;
  XEvent event;
  for (;;) {
    // Takes only the answer; everything else stays queued, in order.
    if (XCheckTypedWindowEvent(connection_, helper_, SelectionNotify, &event)) {
      notify = event.xselection;
      return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{ConnectionNumber(connection_), POLLIN, 0};
    poll(&ready, 1, static_cast<int>(left.count()));
  }
}

bool Clipboard::storeReply(const XSelectionRequestEvent& request, ::Atom property) {
  if (request.target == atoms_.targets) {
    ::Atom offered[] = {atoms_.targets, atoms_.utf8String, XA_STRING};
    XChangeProperty(connection_, request.requestor, property, XA_ATOM, kFormat32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(offered), 3);
    return true;
  }
  std::string data;
  ::Atom type = request.target;
  if (request.target == atoms_.utf8String) {
    data = utf8FromCp1252(unixLinesFrom(text_));
  } else if (request.target == XA_STRING) {
    data = latin1FromCp1252(unixLinesFrom(text_));
  } else {
    return false;
  }
  if (static_cast<long>(data.size()) > largestPropertyBytes(connection_)) return false;
  XChangeProperty(connection_, request.requestor, property, type, kFormat8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  return true;
}

void Clipboard::answerRequest(const XSelectionRequestEvent& request) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = connection_;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = kNone;
  // Old clients leave the property out and mean the target's name.
  ::Atom property = request.property != kNone ? request.property : request.target;
  if (owned_ && request.selection == selection_ && storeReply(request, property)) {
    reply.xselection.property = property;
  }
  XSendEvent(connection_, request.requestor, kXFalse, NoEventMask, &reply);
}

void Clipboard::loseOwnership(const XSelectionClearEvent& clear) {
  if (clear.selection != selection_) return;
  owned_ = false;
  text_.clear();
}

}  // namespace layer::x11
