#include "desktop/shot_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace layer::desktop {
namespace {

// The name of the file inside the private directory, before the rename.
constexpr const char* kDraftName = "/draft.png";

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

bool writeRegularFileAt(const std::string& path, const std::function<bool(const std::string& draft)>& write,
                        std::string& problem) {
  struct stat there {};
  if (lstat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode)) {
    problem = path + " is " + kindOf(there.st_mode) + ", not a regular file";
    return false;
  }
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) {
    problem = path + " does not name a file";
    return false;
  }
  // Only this process can enter the directory (mkdtemp makes it 0700), so
  // nobody can put a link where the draft is written.
  std::string folder = path + ".XXXXXX";
  std::vector<char> pattern(folder.begin(), folder.end());
  pattern.push_back('\0');
  if (mkdtemp(pattern.data()) == nullptr) {
    problem = "cannot write beside " + path + ": " + std::strerror(errno);
    return false;
  }
  folder = pattern.data();
  const std::string draft = folder + kDraftName;
  bool written = write(draft);
  if (!written) problem = "could not write the picture";
  if (written && rename(draft.c_str(), path.c_str()) != 0) {
    problem = "cannot put the picture at " + path + ": " + std::strerror(errno);
    written = false;
  }
  unlink(draft.c_str());
  rmdir(folder.c_str());
  return written;
}

}  // namespace layer::desktop
