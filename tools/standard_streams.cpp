#include "standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace dlgctl {

void holdClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Opened the other way round from how the stream is used: standard
    // input write-only, the other two read-only, so that each use fails.
    const int standIn = open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (standIn < 0) continue;
    if (standIn != fd) {
      dup2(standIn, fd);
      close(standIn);
    }
  }
}

}  // namespace dlgctl
