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
  DesktopTable::WriteLock lock(table);
  if (!lock.held()) {
    error = "cannot lock the window table of " + desktop.path();
    return 0;
  }
  TableHeader& header = table.header();
  const int last = static_cast<int>(header.lastClaimedSlot);
  const int count = kLastSlot - kFirstSlot + 1;
  for (int step = 1; step <= count; ++step) {
    const int slot = kFirstSlot + (last - kFirstSlot + step + count) % count;
    // Its lock tells whether anybody holds it; the record may be stale.
    if (table.isSlotHeld(slot) || !table.holdSlot(slot)) continue;
    freeWindowRecordsOf(table, slot);
    unlinkat(desktop.fd(), endpointName(slot).c_str(), 0);
    SlotRecord& record = table.slot(slot);
    std::atomic_ref<uint32_t>(record.claims).fetch_add(1, std::memory_order_relaxed);
    pidOf(record).store(static_cast<int32_t>(getpid()), std::memory_order_release);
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
    pidOf(table.slot(slot)).store(0, std::memory_order_release);
  }
  table.dropSlot(slot);
}

pid_t slotHolder(const DesktopTable& table, int slot) {
  if (slot < kFirstSlot || slot > kLastSlot || !table.isMapped()) return 0;
  const pid_t pid = pidOf(table.slot(slot)).load(std::memory_order_acquire);
  return pid > 0 && table.isSlotHeld(slot) ? pid : 0;
}

}  // namespace layer::desktop
