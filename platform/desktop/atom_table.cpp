#include "desktop/atom_table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/case_fold.h"
#include "desktop/file_lock.h"

namespace layer::desktop {
namespace {

constexpr size_t kMaxTableBytes = 4 * 1024 * 1024;
// Names are registered as a program starts; a lock that another process
// keeps for longer fails the registration (0) rather than the start.
constexpr int kAtomLockWaitMs = 1000;

// Reads "number name" lines; the highest number seen is returned in `last`.
std::map<std::string, UINT> parseTable(const std::string& text, UINT& last) {
  std::map<std::string, UINT> table;
  last = kFirstAtom - 1;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) break;  // a line cut by a crash: ignored
    std::string line = text.substr(start, end - start);
    start = end + 1;
    char* rest = nullptr;
    unsigned long number = std::strtoul(line.c_str(), &rest, 16);
    if (rest == line.c_str() || *rest != ' ' || number < kFirstAtom || number > kLastAtom) continue;
    std::string name = foldCase(rest + 1);
    if (name.empty() || table.count(name) != 0) continue;
    table[name] = static_cast<UINT>(number);
    if (number > last) last = static_cast<UINT>(number);
  }
  return table;
}

bool readAll(int fd, std::string& text) {
  text.clear();
  char buffer[4096];
  for (;;) {
    ssize_t n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > kMaxTableBytes) return false;
  }
}

}  // namespace

bool isValidAtomName(const char* name) {
  if (name == nullptr) return false;
  size_t length = strnlen(name, kMaxAtomName + 1);
  if (length == 0 || length > kMaxAtomName) return false;
  return std::strpbrk(name, "\r\n") == nullptr;
}

UINT registerAtomInFile(int fd, const char* name) {
  if (!isValidAtomName(name) || fd < 0) return 0;
  UINT atom = 0;
  std::string text;
  if (!flockWithin(fd, kAtomLockWaitMs)) return 0;
  if (readAll(fd, text)) {
    UINT last = 0;
    auto table = parseTable(text, last);
    auto found = table.find(foldCase(name));
    if (found != table.end()) {
      atom = found->second;
    } else if (last < kLastAtom) {
      // Appended after the last complete line, so a line cut off by a crash
      // stays on its own and is skipped by every reader.
      char number[16];
      std::snprintf(number, sizeof number, "%04X ", last + 1);
      std::string line = (text.empty() || text.back() == '\n' ? "" : "\n") + std::string(number) + name + "\n";
      if (pwrite(fd, line.data(), line.size(), static_cast<off_t>(text.size())) == static_cast<ssize_t>(line.size())) {
        atom = last + 1;
      }
    }
  }
  flock(fd, LOCK_UN);
  return atom;
}

UINT registerAtomInMemory(const char* name) {
  static std::map<std::string, UINT> table;
  static UINT next = kFirstAtom;
  if (!isValidAtomName(name)) return 0;
  auto [it, added] = table.try_emplace(foldCase(name), next);
  if (added) {
    if (next > kLastAtom) {
      table.erase(it);
      return 0;
    }
    ++next;
  }
  return it->second;
}

}  // namespace layer::desktop
