// The Unix-socket calls the endpoint needs, with their error handling.
#pragma once

#include <sys/types.h>

#include <string>

namespace layer::desktop {

// A listening, non-blocking socket at `path` (mode 0600); -1 and `error` on failure.
int listenAt(const std::string& path, std::string& error);

// A connected, non-blocking socket to `path`; -1 when nobody listens there.
int connectTo(const std::string& path);

// The uid and pid of the process at the other end of a connected socket.
bool peerCredentials(int fd, uid_t& uid, pid_t& pid);

// Writes all of `size` bytes, waiting at most `timeoutMs` for room; false on
// any failure (the peer is gone or stopped reading).
bool writeWithin(int fd, const unsigned char* data, size_t size, int timeoutMs);

}  // namespace layer::desktop
