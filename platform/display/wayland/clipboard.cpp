// The clipboard through wl_data_device. Copying offers our text as
// text/plain;charset=utf-8, text/plain and UTF8_STRING (all as UTF-8, with
// LF line ends) under the serial of the key or click that copied, and
// writes it to whoever asks, without blocking. Pasting asks the owner for
// the best type it offers through a pipe and reads it with a deadline,
// reading our own connection meanwhile without dispatching it (a paste
// happens inside a call of the layer). While we hold the selection the
// text is served from here. Text is Windows-1252 with CR LF on our side.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

#include "display/wayland/context.h"

namespace layer::wayland {
namespace {

// Long enough for a busy program to answer, short enough that a hung owner
// does not freeze an edit noticeably (as on X11).
constexpr std::chrono::milliseconds kPasteTimeout{1000};
constexpr size_t kReadChunk = 4096;
constexpr size_t kLargestPaste = 1 << 20;
constexpr const char* kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};

std::string unixLinesFrom(std::string_view dosText) {
  std::string out;
  for (size_t i = 0; i < dosText.size(); ++i) {
    if (dosText[i] == '\r' && i + 1 < dosText.size() && dosText[i + 1] == '\n') continue;
    out.push_back(dosText[i]);
  }
  return out;
}

std::string dosLinesFrom(std::string_view unixText) {
  std::string out;
  for (size_t i = 0; i < unixText.size(); ++i) {
    if (unixText[i] == '\n' && (i == 0 || unixText[i - 1] != '\r')) out.push_back('\r');
    out.push_back(unixText[i]);
  }
  return out;
}

// One answer being written to a reader; it ends itself when done.
struct Sending {
  Context* context;
  int fd;
  int watch = -1;
  std::string data;
  size_t written = 0;
};

void finishSending(Sending* s) {
  s->context->host->unwatchFd(s->watch);
  close(s->fd);
  delete s;
}

void continueSending(Sending* s) {
  while (s->written < s->data.size()) {
    const ssize_t n = write(s->fd, s->data.data() + s->written, s->data.size() - s->written);
    if (n > 0) {
      s->written += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0 && errno == EAGAIN) return;  // the reader is slow: the watch brings us back
      break;
    }
  }
  finishSending(s);
}

void onSend(void* data, wl_data_source*, const char*, int32_t fd) {
  auto& c = *static_cast<Context*>(data);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  auto* s = new Sending{&c, fd, -1, c.host->utf8FromCp1252(unixLinesFrom(c.clipboard.text))};
  s->watch = c.host->watchFd(fd, POLLOUT, [s](short) { continueSending(s); });
}

void onCancelled(void* data, wl_data_source* source) {
  auto& c = *static_cast<Context*>(data);
  if (c.clipboard.source == source) {
    c.clipboard.source = nullptr;
    c.clipboard.text.clear();
  }
  wl_data_source_destroy(source);
}

void onTarget(void*, wl_data_source*, const char*) {}
void onDndDropPerformed(void*, wl_data_source*) {}
void onDndFinished(void*, wl_data_source*) {}
void onAction(void*, wl_data_source*, uint32_t) {}
const wl_data_source_listener kSourceListener{onTarget,           onSend,        onCancelled,
                                              onDndDropPerformed, onDndFinished, onAction};

void onOffer(void* data, wl_data_offer* offer, const char* type) {
  auto& c = *static_cast<Context*>(data);
  c.clipboard.offerTypes[offer].push_back(type);
}
void onSourceActions(void*, wl_data_offer*, uint32_t) {}
void onOfferAction(void*, wl_data_offer*, uint32_t) {}
const wl_data_offer_listener kOfferListener{onOffer, onSourceActions, onOfferAction};

void forgetOffer(Clipboard& clipboard, wl_data_offer* offer) {
  if (offer == nullptr) return;
  clipboard.offerTypes.erase(offer);
  wl_data_offer_destroy(offer);
}

void onDataOffer(void* data, wl_data_device*, wl_data_offer* offer) {
  auto& c = *static_cast<Context*>(data);
  c.clipboard.offerTypes[offer];
  wl_data_offer_add_listener(offer, &kOfferListener, &c);
}
void onDndEnter(void* data, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer* offer) {
  // Nothing is dropped on the programs; the offer is not kept.
  forgetOffer(static_cast<Context*>(data)->clipboard, offer);
}
void onDndLeave(void*, wl_data_device*) {}
void onDndMotion(void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void onDndDrop(void*, wl_data_device*) {}
void onSelection(void* data, wl_data_device*, wl_data_offer* offer) {
  auto& c = *static_cast<Context*>(data);
  if (c.clipboard.selection != offer) forgetOffer(c.clipboard, c.clipboard.selection);
  c.clipboard.selection = offer;
}
const wl_data_device_listener kDeviceListener{onDataOffer, onDndEnter, onDndLeave, onDndMotion, onDndDrop, onSelection};

const char* bestType(const Clipboard& clipboard) {
  auto it = clipboard.offerTypes.find(clipboard.selection);
  if (it == clipboard.offerTypes.end()) return nullptr;
  for (const char* wanted : kTextTypes) {
    if (std::find(it->second.begin(), it->second.end(), wanted) != it->second.end()) return wanted;
  }
  return nullptr;
}

// Reads the pipe to its end or the deadline. Events that arrive meanwhile
// are read into the queue, to be dispatched once the layer's call is over.
bool readAnswer(Context& c, int fd, std::string& bytes) {
  const auto deadline = std::chrono::steady_clock::now() + kPasteTimeout;
  char chunk[kReadChunk];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[2] = {{fd, POLLIN, 0}, {wl_display_get_fd(c.connection), POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      if (wl_display_prepare_read(c.connection) == 0 && wl_display_read_events(c.connection) < 0) connectionLost(c);
    }
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n == 0) return true;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0 || bytes.size() + static_cast<size_t>(n) > kLargestPaste) return false;
    bytes.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace

void takeDataDevice(Context& c) {
  if (c.clipboard.device != nullptr || c.dataDeviceManager == nullptr || c.seat == nullptr) return;
  c.clipboard.device = wl_data_device_manager_get_data_device(c.dataDeviceManager, c.seat);
  wl_data_device_add_listener(c.clipboard.device, &kDeviceListener, &c);
}

void ownClipboard(Context& c, const std::string& text) {
  takeDataDevice(c);
  if (c.clipboard.device == nullptr) return;
  wl_data_source* source = wl_data_device_manager_create_data_source(c.dataDeviceManager);
  wl_data_source_add_listener(source, &kSourceListener, &c);
  for (const char* type : kTextTypes) wl_data_source_offer(source, type);
  // The old source hears "cancelled" from the compositor and goes then.
  c.clipboard.source = source;
  c.clipboard.text = text;
  wl_data_device_set_selection(c.clipboard.device, source, c.lastSerial);
}

bool readClipboard(Context& c, std::string& text) {
  Clipboard& clipboard = c.clipboard;
  if (clipboard.source != nullptr) {
    text = clipboard.text;
    return true;
  }
  const char* type = bestType(clipboard);
  if (type == nullptr) return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  wl_data_offer_receive(clipboard.selection, type, fds[1]);
  close(fds[1]);
  flushConnection(c);
  std::string bytes;
  const bool done = readAnswer(c, fds[0], bytes);
  close(fds[0]);
  if (done) text = dosLinesFrom(c.host->cp1252FromUtf8(bytes));
  return done;
}

}  // namespace layer::wayland
