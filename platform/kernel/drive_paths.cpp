// The c: drive. Programs name files as "c:\windows\name.dll"; the layer maps
// them under one directory, the drive root, matching every component without
// regard to case against the names that are really there, since the programs
// were written for a file system that ignores case. ".." and anything that
// would lead out of the drive (a symbolic link included) are refused.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "kernel/codepage.h"
#include "kernel/modules.h"

namespace layer {
namespace {

constexpr const char* kDriveEnvironment = "DLG_DRIVE_C";
constexpr const char* kDefaultDriveName = "/drive_c";

std::vector<std::string> splitComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// The entry of `directory` whose name equals `wanted` (Windows-1252) without
// regard to case; an exact match wins over the others.
bool findEntry(const std::string& directory, const std::string& wanted, std::string& found) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
  if (!dir) return false;
  bool any = false;
  while (dirent* entry = readdir(dir.get())) {
    std::string name = cp1252FromUtf8(entry->d_name);
    if (name == wanted) {
      found = entry->d_name;
      return true;
    }
    if (!any && lstrcmpiA(name.c_str(), wanted.c_str()) == 0) {
      found = entry->d_name;
      any = true;
    }
  }
  return any;
}

std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool startsWithDrive(const std::string& path) {
  return path.size() >= 3 && (path[0] == 'c' || path[0] == 'C') && path[1] == ':' &&
         (path[2] == '\\' || path[2] == '/');
}

}  // namespace

std::string programDirectory() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  std::string full(path, static_cast<size_t>(length));
  size_t slash = full.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : full.substr(0, slash);
}

std::string driveRoot() {
  const char* configured = std::getenv(kDriveEnvironment);
  if (configured && *configured) return configured;
  return programDirectory() + kDefaultDriveName;
}

bool mapDrivePath(const std::string& windowsPath, std::string& linuxPath) {
  if (!startsWithDrive(windowsPath)) return false;
  std::string root = canonical(driveRoot());
  if (root.empty()) return false;
  std::string current = root;
  for (const std::string& part : splitComponents(windowsPath.substr(2))) {
    if (part == ".") continue;
    if (part == "..") return false;
    std::string entry;
    if (!findEntry(current, part, entry)) return false;
    current += "/" + entry;
  }
  // Symbolic links inside the drive may point anywhere; only the drive counts.
  std::string resolved = canonical(current);
  if (resolved != root && resolved.compare(0, root.size() + 1, root + "/") != 0) return false;
  linuxPath = current;
  return true;
}

}  // namespace layer
