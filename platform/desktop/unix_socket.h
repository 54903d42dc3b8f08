// The Unix-socket calls the endpoint needs, with their error handling.
#pragma once

#include <sys/types.h>

#include <string>

namespace layer::desktop {

// How long a connect waits for a listener whose backlog is full, when the
// caller gives no time of its own.
constexpr int kConnectTimeoutMs = 5000;

// A listening, non-blocking socket at `path` (mode 0600); -1 and `error` on failure.
int listenAt(const std::string& path, std::string& error);

// A connected, non-blocking socket to `path`; -1 when nobody listens there,
// or when the listener did not take the connection within `timeoutMs` (its
// backlog stays full while it cannot accept, at its descriptor limit).
int connectTo(const std::string& path, int timeoutMs = kConnectTimeoutMs);

// The uid and pid of the process at the other end of a connected socket.
bool peerCredentials(int fd, uid_t& uid, pid_t& pid);

// Writes all of `size` bytes, waiting at most `timeoutMs` for room; false on
// any failure (the peer is gone or stopped reading).
bool writeWithin(int fd, const unsigned char* data, size_t size, int timeoutMs);

// Writes what the socket takes now, without waiting: the number of bytes
// taken (0 when it is full), or -1 when the peer is gone.
ssize_t writeAvailable(int fd, const unsigned char* data, size_t size);

}  // namespace layer::desktop
