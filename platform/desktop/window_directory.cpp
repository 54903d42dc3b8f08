#include "desktop/window_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "desktop/file_util.h"
#include "desktop/paths.h"
#include "desktop/process_slots.h"

namespace layer::desktop {
namespace {

constexpr const char* kEntryTag = "dlgwindow 1";
constexpr size_t kMaxNameLength = 4096;  // class names and captions longer than this are cut

std::string escapeText(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text.substr(0, kMaxNameLength)) {
    if (c < 0x20 || c == '%' || c == 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool unescapeText(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const char hex[3] = {text[i + 1], text[i + 2], 0};
    if (!std::isxdigit(static_cast<unsigned char>(hex[0])) || !std::isxdigit(static_cast<unsigned char>(hex[1]))) {
      return false;
    }
    out += static_cast<char>(std::strtol(hex, nullptr, 16));
    i += 2;
  }
  return true;
}

std::string handleName(HWND hwnd) {
  char name[16];
  std::snprintf(name, sizeof name, "%08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)));
  return name;
}

// True when the process that wrote the entry still holds the handle's slot.
bool isEntryLive(const DesktopDirectory& desktop, const StoredEntry& stored) {
  ProcessIdentity holder;
  int slot = slotOfHandle(reinterpret_cast<uintptr_t>(stored.entry.handle));
  return readLiveSlot(desktop, slot, holder) && holder.pid == stored.entry.pid;
}

// Splits "key value" lines into the fields; unknown keys are an error, so a
// file of another kind is never taken for an entry.
bool readField(const std::string& line, StoredEntry& stored) {
  size_t space = line.find(' ');
  if (space == std::string::npos) return false;
  const std::string key = line.substr(0, space);
  const std::string value = line.substr(space + 1);
  char* end = nullptr;
  TopLevelEntry& e = stored.entry;
  if (key == "handle" || key == "owner") {
    unsigned long long h = std::strtoull(value.c_str(), &end, 16);
    if (end == value.c_str() || *end != '\0' || h > 0xFFFFFFFFull) return false;
    (key == "handle" ? e.handle : e.owner) = reinterpret_cast<HWND>(static_cast<uintptr_t>(h));
    return true;
  }
  if (key == "pid" || key == "created" || key == "visible") {
    unsigned long long n = std::strtoull(value.c_str(), &end, 10);
    if (end == value.c_str() || *end != '\0') return false;
    if (key == "pid")
      e.pid = static_cast<pid_t>(n);
    else if (key == "created")
      stored.created = n;
    else
      e.visible = n != 0;
    return true;
  }
  if (key == "class") return unescapeText(value, e.className);
  if (key == "caption") return unescapeText(value, e.caption);
  return false;
}

}  // namespace

std::string encodeWindowEntry(const StoredEntry& stored) {
  const TopLevelEntry& e = stored.entry;
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, "handle %lx\nowner %lx\npid %ld\ncreated %llu\nvisible %d\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(e.handle)),
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(e.owner)), static_cast<long>(e.pid),
                static_cast<unsigned long long>(stored.created), e.visible ? 1 : 0);
  return std::string(kEntryTag) + "\n" + numbers + "class " + escapeText(e.className) + "\ncaption " +
         escapeText(e.caption) + "\n";
}

bool decodeWindowEntry(const std::string& text, StoredEntry& stored) {
  stored = StoredEntry{};
  size_t start = 0;
  bool tagged = false;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) return false;  // a cut-off file
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!tagged) {
      if (line != kEntryTag) return false;
      tagged = true;
    } else if (!readField(line, stored)) {
      return false;
    }
  }
  return tagged && stored.entry.handle != nullptr && stored.entry.pid > 0;
}

bool writeWindowEntry(const DesktopDirectory& desktop, const StoredEntry& stored) {
  if (!desktop.isOpen()) return false;
  return writeFileAtomicallyAt(desktop.windowsFd(), handleName(stored.entry.handle), encodeWindowEntry(stored));
}

void removeWindowEntry(const DesktopDirectory& desktop, HWND hwnd) {
  if (desktop.isOpen()) unlinkat(desktop.windowsFd(), handleName(hwnd).c_str(), 0);
}

bool readWindowEntry(const DesktopDirectory& desktop, HWND hwnd, StoredEntry& stored) {
  std::string text;
  if (!desktop.isOpen() || !readSmallFileAt(desktop.windowsFd(), handleName(hwnd), text)) return false;
  if (!decodeWindowEntry(text, stored) || stored.entry.handle != hwnd || !isEntryLive(desktop, stored)) {
    removeWindowEntry(desktop, hwnd);
    return false;
  }
  return true;
}

std::vector<StoredEntry> listWindowEntries(const DesktopDirectory& desktop) {
  std::vector<StoredEntry> entries;
  if (!desktop.isOpen()) return entries;
  // A descriptor of its own, so that reading the entries starts at the top.
  int listFd = openat(desktop.windowsFd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (dir == nullptr) {
    if (listFd >= 0) close(listFd);
    return entries;
  }
  std::vector<HWND> handles;
  while (dirent* item = readdir(dir)) {
    char* end = nullptr;
    unsigned long long h = std::strtoull(item->d_name, &end, 16);
    if (end == item->d_name || *end != '\0' || h == 0 || h > 0xFFFFFFFFull) continue;
    handles.push_back(reinterpret_cast<HWND>(static_cast<uintptr_t>(h)));
  }
  closedir(dir);
  for (HWND hwnd : handles) {
    StoredEntry stored;
    if (readWindowEntry(desktop, hwnd, stored)) entries.push_back(std::move(stored));
  }
  std::sort(entries.begin(), entries.end(), [](const StoredEntry& a, const StoredEntry& b) {
    if (a.created != b.created) return a.created < b.created;
    return reinterpret_cast<uintptr_t>(a.entry.handle) < reinterpret_cast<uintptr_t>(b.entry.handle);
  });
  return entries;
}

}  // namespace layer::desktop
