#include "desktop/process_slots.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "desktop/file_util.h"
#include "desktop/paths.h"

namespace layer::desktop {
namespace {

// The start time is field 22 of /proc/<pid>/stat. The command name (field 2)
// may hold spaces and parentheses, so the fields are counted from the last
// ')': fields 3 to 21 come before it.
constexpr int kFieldsBeforeStartTime = 19;

bool parseSlotRecord(const std::string& text, ProcessIdentity& identity) {
  long long pid = 0;
  unsigned long long start = 0;
  if (std::sscanf(text.c_str(), "%lld %llu", &pid, &start) != 2) return false;
  if (pid <= 0 || start == 0) return false;
  identity.pid = static_cast<pid_t>(pid);
  identity.startTime = start;
  return true;
}

// Removes the endpoint and the window entries a dead holder of `slot` left.
void clearLeftovers(const DesktopDirectory& desktop, int slot) {
  unlinkat(desktop.fd(), endpointName(slot).c_str(), 0);
  // A descriptor of its own, so that reading the entries starts at the top.
  int listFd = openat(desktop.windowsFd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (dir == nullptr) {
    if (listFd >= 0) close(listFd);
    return;
  }
  while (dirent* item = readdir(dir)) {
    char* end = nullptr;
    unsigned long handle = std::strtoul(item->d_name, &end, 16);
    if (end != item->d_name && *end == '\0' && static_cast<int>(handle >> 20) == slot) {
      unlinkat(desktop.windowsFd(), item->d_name, 0);
    }
  }
  closedir(dir);
}

int readLastClaimed(int lockFd) {
  char text[16] = {};
  ssize_t n = pread(lockFd, text, sizeof text - 1, 0);
  int last = n > 0 ? std::atoi(text) : 0;
  return (last >= kFirstSlot && last <= kLastSlot) ? last : 0;
}

void writeLastClaimed(int lockFd, int slot) {
  std::string text = std::to_string(slot) + "\n";
  if (ftruncate(lockFd, 0) == 0) (void)!pwrite(lockFd, text.data(), text.size(), 0);
}

}  // namespace

ProcessIdentity identifyProcess(pid_t pid) {
  ProcessIdentity identity;
  identity.pid = pid;
  std::string stat;
  if (!readSmallFile("/proc/" + std::to_string(pid) + "/stat", stat)) return identity;
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return identity;
  const char* p = stat.c_str() + close + 1;
  // Skip the fields before it, so p stops in front of the start time itself.
  for (int field = 0; field < kFieldsBeforeStartTime && *p != '\0'; ++field) {
    while (*p == ' ') ++p;
    while (*p != ' ' && *p != '\0') ++p;
  }
  identity.startTime = std::strtoull(p, nullptr, 10);
  return identity;
}

bool isProcessAlive(const ProcessIdentity& identity) {
  if (identity.pid <= 0) return false;
  if (kill(identity.pid, 0) != 0 && errno != EPERM) return false;
  ProcessIdentity now = identifyProcess(identity.pid);
  return now.startTime != 0 && now.startTime == identity.startTime;
}

bool readLiveSlot(const DesktopDirectory& desktop, int slot, ProcessIdentity& holder) {
  if (slot < kFirstSlot || slot > kLastSlot || !desktop.isOpen()) return false;
  std::string text;
  if (!readSmallFileAt(desktop.slotsFd(), slotRecordName(slot), text)) return false;
  return parseSlotRecord(text, holder) && isProcessAlive(holder);
}

int claimSlot(const DesktopDirectory& desktop, std::string& error) {
  const int lockFd = desktop.slotLockFd();
  if (lockFd < 0 || flock(lockFd, LOCK_EX) != 0) {
    error = "cannot lock " + desktop.shownPath(kSlotLockName) + ": " + std::strerror(errno);
    return 0;
  }
  const ProcessIdentity self = identifyProcess(getpid());
  const int last = readLastClaimed(lockFd);
  const int count = kLastSlot - kFirstSlot + 1;
  int claimed = 0;
  for (int step = 1; step <= count && claimed == 0; ++step) {
    const int slot = kFirstSlot + (last - kFirstSlot + step + count) % count;
    ProcessIdentity holder;
    if (readLiveSlot(desktop, slot, holder)) continue;
    clearLeftovers(desktop, slot);
    const std::string record = std::to_string(self.pid) + " " + std::to_string(self.startTime) + "\n";
    if (!writeFileAtomicallyAt(desktop.slotsFd(), slotRecordName(slot), record)) {
      error = "cannot write the slot record in " + desktop.shownPath(kSlotsName);
      break;
    }
    claimed = slot;
  }
  if (claimed != 0)
    writeLastClaimed(lockFd, claimed);
  else if (error.empty())
    error = "every process slot of the desktop is taken";
  flock(lockFd, LOCK_UN);
  return claimed;
}

void releaseSlot(const DesktopDirectory& desktop, int slot) {
  if (!desktop.isOpen()) return;
  unlinkat(desktop.fd(), endpointName(slot).c_str(), 0);
  unlinkat(desktop.slotsFd(), slotRecordName(slot).c_str(), 0);
}

}  // namespace layer::desktop
