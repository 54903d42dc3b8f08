#include "desktop/desktop_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "desktop/file_util.h"
#include "desktop/paths.h"

namespace layer::desktop {
namespace {

bool isSafeDisplayChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

// A trailing '/' makes the system follow a link at the end of the path even
// when told not to, so the name is checked without it.
std::string withoutTrailingSlashes(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  return path.substr(0, end);
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// "/proc/self/fd/N" when it leads to the very directory behind `fd`.
std::string descriptorPath(int fd, const std::string& fallback) {
  const std::string viaProc = "/proc/self/fd/" + std::to_string(fd);
  struct stat opened {
  }, reached{};
  if (fstat(fd, &opened) == 0 && stat(viaProc.c_str(), &reached) == 0 && opened.st_dev == reached.st_dev &&
      opened.st_ino == reached.st_ino) {
    return viaProc;
  }
  return fallback;
}

}  // namespace

std::string sanitizeDisplayName(const char* display) {
  if (display == nullptr || *display == '\0') return "none";
  std::string name(display);
  for (char& c : name) {
    if (!isSafeDisplayChar(c)) c = '_';
  }
  return name;
}

std::string resolveDesktopPath() {
  const char* chosen = std::getenv("DLG_DESKTOP");
  if (chosen != nullptr && *chosen != '\0') return chosen;
  const std::string display = sanitizeDisplayName(std::getenv("DISPLAY"));
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime == '/') return std::string(runtime) + "/dlgdesktop-" + display;
  return "/tmp/dlgdesktop-" + std::to_string(getuid()) + "-" + display;
}

bool DesktopDirectory::open(const std::string& path, std::string& error) { return openChecked(path, true, error); }

bool DesktopDirectory::openForLooking(const std::string& path, std::string& error) {
  return openChecked(path, false, error);
}

bool DesktopDirectory::openChecked(const std::string& path, bool create, std::string& error) {
  close();
  if (path.empty() || path[0] != '/') {
    error = "the desktop directory must be an absolute path, not \"" + path + "\"";
    return false;
  }
  path_ = withoutTrailingSlashes(path);
  struct stat info {};
  if (!create && lstat(path_.c_str(), &info) != 0 && errno == ENOENT) {
    error = "there is no desktop at " + path_;
    return false;
  }
  fd_ = openDirectoryAt(AT_FDCWD, path_, path_, create ? Creation::CreateWhenMissing : Creation::ExistingOnly, error);
  if (fd_ < 0) return false;
  const int access = create ? O_RDWR | O_CREAT : O_RDONLY;
  desktopTableFd_ = openFileAt(fd_, kDesktopTableName, access, shownPath(kDesktopTableName), error);
  bool ok = desktopTableFd_ >= 0 || (!create && errno == ENOENT);
  if (ok && create) {
    atomTableFd_ = openFileAt(fd_, kAtomTableName, access, shownPath(kAtomTableName), error);
    ok = atomTableFd_ >= 0;
  }
  if (!ok) {
    close();
    return false;
  }
  error.clear();
  reachableBase_ = descriptorPath(fd_, path_);
  return true;
}

void DesktopDirectory::close() {
  closeFd(atomTableFd_);
  closeFd(desktopTableFd_);
  closeFd(fd_);
}

std::string DesktopDirectory::reachablePath(const std::string& name) const { return reachableBase_ + "/" + name; }

std::string endpointPath(const DesktopDirectory& desktop, int slot) {
  return desktop.reachablePath(endpointName(slot));
}

}  // namespace layer::desktop
