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
void clearLeftovers(const std::string& desktop, int slot) {
  unlink(endpointPath(desktop, slot).c_str());
  const std::string windows = windowsDirectory(desktop);
  DIR* dir = opendir(windows.c_str());
  if (dir == nullptr) return;
  while (dirent* item = readdir(dir)) {
    char* end = nullptr;
    unsigned long handle = std::strtoul(item->d_name, &end, 16);
    if (end != item->d_name && *end == '\0' && static_cast<int>(handle >> 20) == slot) {
      unlinkat(dirfd(dir), item->d_name, 0);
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

bool readLiveSlot(const std::string& desktop, int slot, ProcessIdentity& holder) {
  if (slot < kFirstSlot || slot > kLastSlot) return false;
  std::string text;
  if (!readSmallFile(slotRecordPath(desktop, slot), text)) return false;
  return parseSlotRecord(text, holder) && isProcessAlive(holder);
}

int claimSlot(const std::string& desktop, std::string& error) {
  int lockFd = open(slotLockPath(desktop).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0 || flock(lockFd, LOCK_EX) != 0) {
    error = "cannot lock " + slotLockPath(desktop) + ": " + std::strerror(errno);
    if (lockFd >= 0) close(lockFd);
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
    if (!writeFileAtomically(slotRecordPath(desktop, slot), record)) {
      error = "cannot write the slot record in " + slotsDirectory(desktop);
      break;
    }
    claimed = slot;
  }
  if (claimed != 0)
    writeLastClaimed(lockFd, claimed);
  else if (error.empty())
    error = "every process slot of the desktop is taken";
  close(lockFd);  // also releases the lock
  return claimed;
}

void releaseSlot(const std::string& desktop, int slot) {
  unlink(endpointPath(desktop, slot).c_str());
  unlink(slotRecordPath(desktop, slot).c_str());
}

}  // namespace layer::desktop
