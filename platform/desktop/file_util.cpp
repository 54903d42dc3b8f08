#include "desktop/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace layer::desktop {
namespace {

constexpr mode_t kPrivateDirectoryMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kOthersMask = 077;

const char* describeKind(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "a regular file";
}

// Says what stands at `name` when it could not be opened as it must be.
std::string explainRefusal(int dirFd, const std::string& name, const std::string& shown, const char* wanted,
                           int openErrno) {
  struct stat info {};
  if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      std::strcmp(describeKind(info.st_mode), wanted) != 0) {
    return shown + " is " + describeKind(info.st_mode) + "; it must be " + wanted;
  }
  return "cannot open " + shown + ": " + std::strerror(openErrno);
}

// The checks every opened piece of the desktop passes, through its descriptor.
bool checkOpened(int fd, bool directory, const std::string& shown, std::string& error) {
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    error = "cannot examine " + shown + ": " + std::strerror(errno);
    return false;
  }
  const char* wanted = directory ? "a directory" : "a regular file";
  if (directory ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) {
    error = shown + " is " + describeKind(info.st_mode) + "; it must be " + wanted;
    return false;
  }
  if (info.st_uid != getuid()) {
    error = shown + " belongs to uid " + std::to_string(info.st_uid) + ", not to this user";
    return false;
  }
  if (directory && (info.st_mode & kOthersMask) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    error = shown + " has mode " + mode + "; it must be 0700";
    return false;
  }
  return true;
}

}  // namespace

int openFileAt(int dirFd, const std::string& name, int flags, const std::string& shown, std::string& error) {
  // O_NONBLOCK: a FIFO planted under a file's name must be refused, not
  // waited on until somebody writes to it.
  int fd = openat(dirFd, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kPrivateFileMode);
  if (fd < 0) {
    const int openErrno = errno;
    error = explainRefusal(dirFd, name, shown, "a regular file", openErrno);
    errno = openErrno;
    return -1;
  }
  if (!checkOpened(fd, false, shown, error)) {
    close(fd);
    return -1;
  }
  return fd;
}

int openDirectoryAt(int dirFd, const std::string& name, const std::string& shown, Creation creation,
                    std::string& error) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  // Mostly the directory is there already: it is made only when opening
  // finds nothing, and then opened again (another process may have made it
  // in between, which is as good).
  int fd = openat(dirFd, name.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT && creation == Creation::CreateWhenMissing) {
    if (mkdirat(dirFd, name.c_str(), kPrivateDirectoryMode) != 0 && errno != EEXIST) {
      error = "cannot create " + shown + ": " + std::strerror(errno);
      return -1;
    }
    fd = openat(dirFd, name.c_str(), kFlags);
  }
  if (fd < 0) {
    error = explainRefusal(dirFd, name, shown, "a directory", errno);
    return -1;
  }
  if (!checkOpened(fd, true, shown, error)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace layer::desktop
