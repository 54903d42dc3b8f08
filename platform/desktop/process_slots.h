// Process slots: every process on the desktop holds one small number (1 to
// 4095) for its life. The slot is the top of each of its window handles and
// names its endpoint. A slot record says which process holds it; since pids
// are reused, the record also keeps the process's start time, and a record
// whose process is gone (or is another process now) is free again.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "desktop/desktop_dir.h"

namespace layer::desktop {

constexpr int kFirstSlot = 1;
constexpr int kLastSlot = 4095;

struct ProcessIdentity {
  pid_t pid = 0;
  uint64_t startTime = 0;  // clock ticks after boot, from /proc/<pid>/stat
  bool operator==(const ProcessIdentity&) const = default;
};

// This process, or any other by pid (startTime 0 when it does not exist).
ProcessIdentity identifyProcess(pid_t pid);

// True when that very process still runs (not a later one with its pid).
bool isProcessAlive(const ProcessIdentity& identity);

// Claims a free slot for this process under the desktop's lock file, taking
// the slots in turn so that a slot freed a moment ago is reused last; also
// removes what a dead holder of the claimed slot left behind. 0 on failure.
int claimSlot(const DesktopDirectory& desktop, std::string& error);

// Frees this process's slot (at exit).
void releaseSlot(const DesktopDirectory& desktop, int slot);

// The live process holding a slot; false when free or its holder is dead.
bool readLiveSlot(const DesktopDirectory& desktop, int slot, ProcessIdentity& holder);

}  // namespace layer::desktop
