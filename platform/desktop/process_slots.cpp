#include "desktop/process_slots.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "desktop/paths.h"
#include "desktop/window_directory.h"

namespace layer::desktop {
namespace {

std::atomic_ref<int32_t> pidOf(SlotRecord& record) { return std::atomic_ref<int32_t>(record.pid); }

}  // namespace

int claimSlot(DesktopTable& table, const DesktopDirectory& desktop, std::string& error) {
  DesktopTable::WriteLock lock(table, kJoinLockWaitMs);
  if (!lock.held()) {
    error = "cannot lock the window table of " + desktop.path();
    return 0;
  }
  TableHeader& header = table.header();
  // Whatever the table says (another process may have written anything
  // there), the turn goes on from a slot that exists; unsigned, so no value
  // can overflow the step below.
  uint32_t last = std::atomic_ref<uint32_t>(header.lastClaimedSlot).load(std::memory_order_relaxed);
  if (last < kFirstSlot || last > kLastSlot) last = kLastSlot;
  constexpr uint32_t kCount = kLastSlot - kFirstSlot + 1;
  for (uint32_t step = 1; step <= kCount; ++step) {
    const int slot = static_cast<int>(kFirstSlot + (last - kFirstSlot + step) % kCount);
    // Its lock tells whether anybody holds it; the record may be stale.
    if (table.isSlotHeld(slot) || !table.holdSlot(slot)) continue;
    freeWindowRecordsOf(table, slot);
    unlinkat(desktop.fd(), endpointName(slot).c_str(), 0);
    writeSlotClaim(table, slot, getpid());
    // Unmarked (not the first thread, or another slot has the mark), the
    // slot is asked about through its lock, as every slot once was.
    table.markSlot(slot);
    header.lastClaimedSlot = static_cast<uint32_t>(slot);
    return slot;
  }
  error = "every process slot of the desktop is taken";
  return 0;
}

void releaseSlot(DesktopTable& table, const DesktopDirectory& desktop, int slot) {
  if (desktop.isOpen()) unlinkat(desktop.fd(), endpointName(slot).c_str(), 0);
  DesktopTable::WriteLock lock(table);
  if (lock.held()) {
    freeWindowRecordsOf(table, slot);
    writeSlotClaim(table, slot, 0);
  }
  table.dropSlot(slot);
}

void reassertSlot(DesktopTable& table, int slot) {
  if (slot < kFirstSlot || slot > kLastSlot || !table.isMapped()) return;
  auto pid = pidOf(table.slot(slot));
  if (pid.load(std::memory_order_relaxed) != static_cast<int32_t>(getpid()))
    pid.store(static_cast<int32_t>(getpid()), std::memory_order_release);
  table.remarkSlot(slot);
}

pid_t slotHolder(const DesktopTable& table, int slot) {
  if (slot < kFirstSlot || slot > kLastSlot || !table.isMapped()) return 0;
  uint32_t claims = 0;
  pid_t pid = 0;
  if (!readSlotClaim(table, slot, claims, pid)) {
    // A claim is being written: the lock answers.
    pid = pidOf(table.slot(slot)).load(std::memory_order_acquire);
    return pid > 0 && table.isSlotHeld(slot) ? pid : 0;
  }
  if (pid <= 0) return 0;
  table.beginLook();
  return table.holdsLive(slot, pid) ? pid : 0;
}

}  // namespace layer::desktop
