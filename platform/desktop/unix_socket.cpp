#include "desktop/unix_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace layer::desktop {
namespace {

constexpr int kListenBacklog = 64;

bool fillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

int listenAt(const std::string& path, std::string& error) {
  sockaddr_un address;
  if (!fillAddress(path, address)) {
    error = "the endpoint path " + path + " is too long for a Unix socket";
    return -1;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("cannot create a socket: ") + std::strerror(errno);
    return -1;
  }
  unlink(path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || chmod(path.c_str(), 0600) != 0 ||
      listen(fd, kListenBacklog) != 0) {
    error = "cannot listen at " + path + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

int connectTo(const std::string& path, int timeoutMs) {
  sockaddr_un address;
  if (!fillAddress(path, address)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A Unix socket's connect waits for room in the listener's backlog for as
  // long as the send time-out allows (then it fails with EAGAIN); without one
  // it would wait for good on a listener that stopped accepting.
  const int waitMs = timeoutMs < 0 ? kConnectTimeoutMs : timeoutMs;
  timeval limit{waitMs / 1000, (waitMs % 1000) * 1000};
  if (waitMs == 0) limit.tv_usec = 1;  // zero would mean no limit
  int rc = setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  while (rc == 0) {
    rc = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (rc == 0 || errno != EINTR) break;
  }
  const timeval none{0, 0};
  if (rc != 0 || setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none) != 0 ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool peerCredentials(int fd, uid_t& uid, pid_t& pid) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials) {
    return false;
  }
  uid = credentials.uid;
  pid = credentials.pid;
  return true;
}

bool writeWithin(int fd, const unsigned char* data, size_t size, int timeoutMs) {
  size_t done = 0;
  for (;;) {
    const ssize_t n = writeAvailable(fd, data + done, size - done);
    if (n < 0) return false;
    done += static_cast<size_t>(n);
    if (done == size) return true;
    pollfd room{fd, POLLOUT, 0};
    int ready;
    do {
      ready = poll(&room, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0 || (room.revents & POLLOUT) == 0) return false;
  }
}

ssize_t writeAvailable(int fd, const unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = send(fd, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return -1;
  }
  return static_cast<ssize_t>(done);
}

}  // namespace layer::desktop
