// A compositor that is no compositor, for the Wayland display's fault
// cases: it listens on a Wayland socket and speaks just enough of the wire
// protocol (each message is the object's id, then its size and opcode in
// one word, then the arguments in 32-bit words) to be a compositor that
// goes wrong in one of three ways:
//   silent            accepts the connection and never answers
//   error-at-start    answers the first round trip with a protocol error
//   error-when-shown  offers the globals a window needs, configures the
//                     first toplevel, and once a buffer was committed on it
//                     sends a protocol error on its xdg_surface
// After the error the socket stays open, so a program that ends has
// understood the error itself rather than noticed a hang-up.
//
//   wayland_fake_compositor RUNTIME_DIR SOCKET_NAME MODE
// prints "listening" once the socket takes connections.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kDisplayId = 1;
constexpr size_t kHeaderBytes = 8;
constexpr int kSizeShift = 16;
constexpr uint32_t kOpcodeMask = 0xFFFF;
constexpr size_t kReadBytes = 4096;
constexpr size_t kMostFds = 28;

// Requests, by interface and opcode, as the protocol's XML numbers them.
constexpr uint32_t kDisplaySync = 0, kDisplayGetRegistry = 1;
constexpr uint32_t kRegistryBind = 0;
constexpr uint32_t kCompositorCreateSurface = 0;
constexpr uint32_t kSurfaceAttach = 1, kSurfaceCommit = 6;
constexpr uint32_t kWmBaseGetXdgSurface = 2;
constexpr uint32_t kXdgSurfaceGetToplevel = 1, kXdgSurfaceAckConfigure = 4;
// Events.
constexpr uint16_t kDisplayError = 0, kDisplayDeleteId = 1;
constexpr uint16_t kRegistryGlobal = 0;
constexpr uint16_t kCallbackDone = 0;
constexpr uint16_t kShmFormat = 0;
constexpr uint16_t kXdgSurfaceConfigure = 0;
constexpr uint16_t kToplevelConfigure = 0;
// wl_display's invalid_method, and xdg_surface's unconfigured_buffer.
constexpr uint32_t kInvalidMethod = 1;
constexpr uint32_t kUnconfiguredBuffer = 3;
constexpr uint32_t kShmFormats[] = {0, 1};  // argb8888, xrgb8888

struct Global {
  uint32_t name;
  const char* interface;
  uint32_t version;
};
constexpr Global kGlobals[] = {{1, "wl_compositor", 4}, {2, "wl_shm", 1}, {3, "xdg_wm_base", 2}};

enum class Mode { Silent, ErrorAtStart, ErrorWhenShown };

// One event being put together.
class Event {
 public:
  Event(uint32_t object, uint16_t opcode) : object_(object), opcode_(opcode) {}
  Event& word(uint32_t value) {
    words_.push_back(value);
    return *this;
  }
  Event& text(const std::string& value) {
    const size_t length = value.size() + 1;  // with its terminating zero
    word(static_cast<uint32_t>(length));
    std::vector<uint32_t> padded((length + 3) / 4, 0);
    std::memcpy(padded.data(), value.c_str(), length);
    words_.insert(words_.end(), padded.begin(), padded.end());
    return *this;
  }
  std::vector<uint32_t> bytes() const {
    std::vector<uint32_t> all{object_,
                              static_cast<uint32_t>((kHeaderBytes + words_.size() * 4) << kSizeShift) | opcode_};
    all.insert(all.end(), words_.begin(), words_.end());
    return all;
  }

 private:
  uint32_t object_;
  uint16_t opcode_;
  std::vector<uint32_t> words_;
};

class Client {
 public:
  Client(int fd, Mode mode) : fd_(fd), mode_(mode) { objects_[kDisplayId] = "wl_display"; }
  int fd() const { return fd_; }

  // Reads what came; false once the client has gone.
  bool read() {
    char data[kReadBytes];
    char control[CMSG_SPACE(sizeof(int) * kMostFds)];
    iovec part{data, sizeof data};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(fd_, &message, MSG_CMSG_CLOEXEC);
    if (got <= 0) return false;
    // The descriptors that came along (shared memory pools) are not used.
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
      if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
      const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (size_t i = 0; i < count; ++i) {
        int passed = -1;
        std::memcpy(&passed, CMSG_DATA(header) + i * sizeof(int), sizeof passed);
        close(passed);
      }
    }
    pending_.append(data, static_cast<size_t>(got));
    if (mode_ == Mode::Silent) {
      pending_.clear();
      return true;
    }
    while (pending_.size() >= kHeaderBytes) {
      uint32_t header[2];
      std::memcpy(header, pending_.data(), sizeof header);
      const size_t size = header[1] >> kSizeShift;
      if (size < kHeaderBytes || pending_.size() < size) break;
      std::vector<uint32_t> args((size - kHeaderBytes) / 4);
      if (!args.empty()) std::memcpy(args.data(), pending_.data() + kHeaderBytes, args.size() * 4);
      pending_.erase(0, size);
      if (!handle(header[0], header[1] & kOpcodeMask, args)) return false;
    }
    return true;
  }

 private:
  void send(const Event& event) {
    const std::vector<uint32_t> words = event.bytes();
    [[maybe_unused]] ssize_t written = write(fd_, words.data(), words.size() * 4);
  }

  void error(uint32_t object, uint32_t code, const char* text) {
    send(Event(kDisplayId, kDisplayError).word(object).word(code).text(text));
    errorSent_ = true;
  }

  // A string argument at `at`: its length word, then the padded bytes.
  static std::string textAt(const std::vector<uint32_t>& args, size_t& at) {
    if (at >= args.size()) return "";
    const size_t length = args[at++];
    const size_t words = (length + 3) / 4;
    if (length == 0 || at + words > args.size()) return "";
    std::string value(reinterpret_cast<const char*>(&args[at]), length - 1);
    at += words;
    return value;
  }

  bool handle(uint32_t object, uint32_t opcode, const std::vector<uint32_t>& args) {
    if (errorSent_) return true;  // a real compositor would hear nothing more either
    const std::string interface = objects_.count(object) ? objects_[object] : "";
    const auto argument = [&](size_t index) { return index < args.size() ? args[index] : 0; };
    if (interface == "wl_display" && opcode == kDisplaySync) {
      if (mode_ == Mode::ErrorAtStart) {
        error(kDisplayId, kInvalidMethod, "the test compositor refuses this connection");
        return true;
      }
      send(Event(argument(0), kCallbackDone).word(++serial_));
      send(Event(kDisplayId, kDisplayDeleteId).word(argument(0)));
    } else if (interface == "wl_display" && opcode == kDisplayGetRegistry) {
      objects_[argument(0)] = "wl_registry";
      for (const Global& global : kGlobals) {
        send(Event(argument(0), kRegistryGlobal).word(global.name).text(global.interface).word(global.version));
      }
    } else if (interface == "wl_registry" && opcode == kRegistryBind) {
      size_t at = 1;
      const std::string bound = textAt(args, at);
      const uint32_t id = argument(at + 1);
      objects_[id] = bound;
      if (bound == "wl_shm") {
        for (uint32_t format : kShmFormats) send(Event(id, kShmFormat).word(format));
      }
    } else if (interface == "wl_compositor" && opcode == kCompositorCreateSurface) {
      objects_[argument(0)] = "wl_surface";
    } else if (interface == "xdg_wm_base" && opcode == kWmBaseGetXdgSurface) {
      objects_[argument(0)] = "xdg_surface";
      xdgSurfaceOf_[argument(1)] = argument(0);
    } else if (interface == "xdg_surface" && opcode == kXdgSurfaceGetToplevel) {
      objects_[argument(0)] = "xdg_toplevel";
      if (toplevel_ == 0) {
        toplevel_ = argument(0);
        toplevelXdgSurface_ = object;
      }
    } else if (interface == "xdg_surface" && opcode == kXdgSurfaceAckConfigure) {
      if (object == toplevelXdgSurface_) acked_ = true;
    } else if (interface == "wl_surface" && opcode == kSurfaceAttach) {
      if (xdgSurfaceOf_[object] == toplevelXdgSurface_ && argument(0) != 0) attached_ = true;
    } else if (interface == "wl_surface" && opcode == kSurfaceCommit) {
      if (toplevel_ == 0 || xdgSurfaceOf_[object] != toplevelXdgSurface_) return true;
      if (!configured_) {
        // The first commit of a toplevel is answered with its first configure.
        configured_ = true;
        send(Event(toplevel_, kToplevelConfigure).word(0).word(0).word(0));
        send(Event(toplevelXdgSurface_, kXdgSurfaceConfigure).word(++serial_));
      } else if (acked_ && attached_) {
        error(toplevelXdgSurface_, kUnconfiguredBuffer, "the test compositor ends this connection");
      }
    }
    return true;
  }

  int fd_;
  Mode mode_;
  std::string pending_;
  std::map<uint32_t, std::string> objects_;
  std::map<uint32_t, uint32_t> xdgSurfaceOf_;  // wl_surface -> its xdg_surface
  uint32_t serial_ = 0;
  uint32_t toplevel_ = 0;
  uint32_t toplevelXdgSurface_ = 0;
  bool configured_ = false;
  bool acked_ = false;
  bool attached_ = false;
  bool errorSent_ = false;
};

bool modeNamed(const std::string& name, Mode& mode) {
  if (name == "silent")
    mode = Mode::Silent;
  else if (name == "error-at-start")
    mode = Mode::ErrorAtStart;
  else if (name == "error-when-shown")
    mode = Mode::ErrorWhenShown;
  else
    return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Mode mode = Mode::Silent;
  if (argc != 4 || !modeNamed(argv[3], mode)) {
    std::fprintf(stderr, "usage: %s RUNTIME_DIR SOCKET_NAME silent|error-at-start|error-when-shown\n", argv[0]);
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/" + argv[2];
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return 2;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  unlink(path.c_str());
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, SOMAXCONN) != 0) {
    std::perror("wayland_fake_compositor");
    return 1;
  }
  std::printf("listening\n");
  std::fflush(stdout);
  std::vector<Client> clients;
  for (;;) {
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    for (const Client& client : clients) fds.push_back({client.fd(), POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents & POLLIN) {
      const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) clients.emplace_back(fd, mode);
    }
    for (size_t i = fds.size() - 1; i >= 1; --i) {
      if (fds[i].revents == 0) continue;
      if (!clients[i - 1].read()) {
        close(clients[i - 1].fd());
        clients.erase(clients.begin() + static_cast<long>(i - 1));
      }
    }
  }
}
