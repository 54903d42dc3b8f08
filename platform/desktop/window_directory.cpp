#include "desktop/window_directory.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

#include "desktop/endpoint.h"
#include "desktop/process_slots.h"

namespace layer::desktop {
namespace {

uint32_t handleValue(HWND hwnd) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)); }
HWND handleOf(uint32_t value) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(value)); }

// A first look at a record's handle, without the lock, to pass over records
// of other windows cheaply; what is used is read again through the sequence.
uint32_t peekHandle(const DesktopTable& table, uint32_t index) {
  return std::atomic_ref<uint32_t>(table.record(index).handle).load(std::memory_order_relaxed);
}
int32_t peekPid(const DesktopTable& table, uint32_t index) {
  return std::atomic_ref<int32_t>(table.record(index).pid).load(std::memory_order_relaxed);
}

// Which slots have a live holder, asked of the system once per slot during
// one lookup however many windows the slot's process has.
class LiveSlots {
 public:
  explicit LiveSlots(const DesktopTable& table) : table_(table) {}
  bool holds(int slot, pid_t pid) {
    if (slot < kFirstSlot || slot > kLastSlot) return false;
    if (known_[slot] == 0) known_[slot] = slotHolder(table_, slot) != 0 ? 1 : -1;
    return known_[slot] > 0 && std::atomic_ref<int32_t>(table_.slot(slot).pid).load(std::memory_order_relaxed) == pid;
  }

 private:
  const DesktopTable& table_;
  signed char known_[kSlotCount] = {};
};

StoredEntry entryOf(WindowSnapshot& snapshot, uint32_t index) {
  StoredEntry stored;
  const WindowRecord& r = snapshot.record;
  stored.entry.handle = handleOf(r.handle);
  stored.entry.owner = handleOf(r.owner);
  stored.entry.pid = r.pid;
  stored.entry.visible = r.visible != 0;
  stored.entry.className = std::move(snapshot.className);
  stored.entry.caption = std::move(snapshot.caption);
  stored.raised = r.raised;
  stored.record = index;
  return stored;
}

void freeRecord(WindowRecord& record) {
  DesktopTable::beginWrite(record);
  record.handle = 0;
  record.pid = 0;
  DesktopTable::endWrite(record);
}

// A record to write a new window into, under the lock: a free one, else one
// never used; when the table is full, the records of windows whose process
// is gone are taken back first.
uint32_t allocateRecord(DesktopTable& table) {
  for (int pass = 0; pass < 2; ++pass) {
    const uint32_t inUse = table.recordsInUse();
    for (uint32_t i = 0; i < inUse; ++i) {
      if (table.record(i).handle == 0) return i;
    }
    if (inUse < kWindowRecordCount) {
      std::atomic_ref<uint32_t>(table.header().highWater).store(inUse + 1, std::memory_order_release);
      return inUse;
    }
    LiveSlots live(table);
    for (uint32_t i = 0; i < inUse; ++i) {
      WindowRecord& record = table.record(i);
      if (!live.holds(slotOfHandle(record.handle), record.pid)) freeRecord(record);
    }
  }
  return kNoRecord;
}

}  // namespace

bool writeWindowEntry(DesktopTable& table, StoredEntry& stored) {
  DesktopTable::WriteLock lock(table);
  if (!lock.held()) return false;
  const uint32_t handle = handleValue(stored.entry.handle);
  // The record this window had, if it is still its own.
  if (stored.record != kNoRecord &&
      (stored.record >= table.recordsInUse() || table.record(stored.record).handle != handle)) {
    stored.record = kNoRecord;
  }
  if (stored.record == kNoRecord) stored.record = allocateRecord(table);
  if (stored.record == kNoRecord) {
    logDesktop("the window table is full; a window stays out of other processes' sight");
    return false;
  }
  WindowRecord& record = table.record(stored.record);
  WindowText& text = table.text(stored.record);
  const TopLevelEntry& e = stored.entry;
  if (stored.raised == 0) stored.raised = table.header().nextRaised++;
  const size_t classLength = std::min(e.className.size(), kMaxClassBytes);
  const size_t captionLength = std::min(e.caption.size(), kMaxCaptionBytes);
  DesktopTable::beginWrite(record);
  record.handle = handle;
  record.owner = handleValue(e.owner);
  record.pid = e.pid;
  record.raised = stored.raised;
  record.visible = e.visible ? 1 : 0;
  record.classLength = static_cast<uint16_t>(classLength);
  record.captionLength = static_cast<uint16_t>(captionLength);
  std::memcpy(text.className, e.className.data(), classLength);
  std::memcpy(text.caption, e.caption.data(), captionLength);
  DesktopTable::endWrite(record);
  return true;
}

void removeWindowEntry(DesktopTable& table, StoredEntry& stored) {
  DesktopTable::WriteLock lock(table);
  if (!lock.held() || stored.record == kNoRecord || stored.record >= table.recordsInUse()) return;
  WindowRecord& record = table.record(stored.record);
  if (record.handle == handleValue(stored.entry.handle)) freeRecord(record);
  stored.record = kNoRecord;
}

void freeWindowRecordsOf(DesktopTable& table, int slot) {
  const uint32_t inUse = table.recordsInUse();
  for (uint32_t i = 0; i < inUse; ++i) {
    WindowRecord& record = table.record(i);
    if (record.handle != 0 && slotOfHandle(record.handle) == slot) freeRecord(record);
  }
}

bool readWindowEntry(const DesktopTable& table, HWND hwnd, StoredEntry& stored) {
  const uint32_t wanted = handleValue(hwnd);
  if (wanted == 0 || !table.isIntact()) return false;
  LiveSlots live(table);
  const uint32_t inUse = table.recordsInUse();
  WindowSnapshot snapshot;
  for (uint32_t i = 0; i < inUse; ++i) {
    if (peekHandle(table, i) != wanted || !live.holds(slotOfHandle(wanted), peekPid(table, i))) continue;
    if (!readWindowRecord(table, i, true, snapshot)) continue;
    if (snapshot.record.handle != wanted || !live.holds(slotOfHandle(wanted), snapshot.record.pid)) continue;
    stored = entryOf(snapshot, i);
    return true;
  }
  return false;
}

namespace {

// The directory's order: the order windows appeared, ties by handle.
bool isOlder(const StoredEntry& a, const StoredEntry& b) {
  if (a.raised != b.raised) return a.raised < b.raised;
  return reinterpret_cast<uintptr_t>(a.entry.handle) < reinterpret_cast<uintptr_t>(b.entry.handle);
}

}  // namespace

bool findNewestWindowEntry(const DesktopTable& table, const std::function<bool(const TopLevelEntry&)>& matches,
                           StoredEntry& found) {
  if (!table.isIntact()) return false;
  std::vector<StoredEntry> candidates;
  const uint32_t inUse = table.recordsInUse();
  WindowSnapshot snapshot;
  for (uint32_t i = 0; i < inUse; ++i) {
    if (peekHandle(table, i) == 0 || !readWindowRecord(table, i, true, snapshot)) continue;
    StoredEntry stored = entryOf(snapshot, i);
    if (matches(stored.entry)) candidates.push_back(std::move(stored));
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const StoredEntry& a, const StoredEntry& b) { return isOlder(b, a); });
  LiveSlots live(table);
  for (StoredEntry& candidate : candidates) {
    if (!live.holds(slotOfHandle(reinterpret_cast<uintptr_t>(candidate.entry.handle)), candidate.entry.pid)) continue;
    found = std::move(candidate);
    return true;
  }
  return false;
}

std::vector<StoredEntry> listWindowEntries(const DesktopTable& table) {
  std::vector<StoredEntry> found;
  if (!table.isIntact()) return found;
  LiveSlots live(table);
  const uint32_t inUse = table.recordsInUse();
  found.reserve(inUse);
  WindowSnapshot snapshot;
  for (uint32_t i = 0; i < inUse; ++i) {
    // Records of processes that are gone are passed over before being read.
    const uint32_t handle = peekHandle(table, i);
    if (handle == 0 || !live.holds(slotOfHandle(handle), peekPid(table, i))) continue;
    if (!readWindowRecord(table, i, true, snapshot)) continue;
    if (live.holds(slotOfHandle(snapshot.record.handle), snapshot.record.pid)) found.push_back(entryOf(snapshot, i));
  }
  // Records are mostly taken in the order windows appear, so the list is
  // usually in order already and is then left as it is.
  if (!std::is_sorted(found.begin(), found.end(), isOlder)) std::sort(found.begin(), found.end(), isOlder);
  return found;
}

}  // namespace layer::desktop
