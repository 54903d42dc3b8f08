#include "desktop/desktop_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "desktop/paths.h"

namespace layer::desktop {
namespace {

constexpr mode_t kPrivateMode = 0700;
constexpr mode_t kOthersMask = 077;

bool isSafeDisplayChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

// Creates one directory and checks it as described in the header.
bool prepareOne(const std::string& path, std::string& error) {
  if (mkdir(path.c_str(), kPrivateMode) != 0 && errno != EEXIST) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    error = "cannot examine " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = path + " is not a directory";
    return false;
  }
  if (info.st_uid != getuid()) {
    error = path + " belongs to uid " + std::to_string(info.st_uid) + ", not to this user";
    return false;
  }
  if ((info.st_mode & kOthersMask) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    error = path + " has mode " + mode + "; it must be 0700";
    return false;
  }
  return true;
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

bool prepareDesktopDirectory(const std::string& path, std::string& error) {
  if (path.empty() || path[0] != '/') {
    error = "the desktop directory must be an absolute path, not \"" + path + "\"";
    return false;
  }
  if (!prepareOne(path, error)) return false;
  return prepareOne(slotsDirectory(path), error) && prepareOne(windowsDirectory(path), error);
}

}  // namespace layer::desktop
