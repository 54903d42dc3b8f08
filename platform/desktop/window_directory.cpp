#include "desktop/window_directory.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

#include "desktop/endpoint.h"
#include "desktop/holder_mark.h"
#include "desktop/process_slots.h"

namespace layer::desktop {
namespace {

uint32_t handleValue(HWND hwnd) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)); }
HWND handleOf(uint32_t value) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(value)); }

// A first look at a record's handle, without the lock, to pass over free
// records cheaply; what is used is read again through the sequence.
uint32_t peekHandle(const DesktopTable& table, uint32_t index) {
  return std::atomic_ref<uint32_t>(table.record(index).handle).load(std::memory_order_relaxed);
}

// True when nobody wrote the record since `snapshot` was taken, so that what
// was read of it in place (its texts) was whole.
bool isUnchangedSince(const DesktopTable& table, uint32_t index, const WindowSnapshot& snapshot) {
  std::atomic_thread_fence(std::memory_order_acquire);
  return std::atomic_ref<uint32_t>(table.record(index).sequence).load(std::memory_order_relaxed) ==
         snapshot.record.sequence;
}

bool holdsLive(const DesktopTable& table, const WindowRecord& record) {
  return table.holdsLive(slotOfHandle(record.handle), record.pid);
}

// Whether the system marked the holder of a record's slot ended: a lookup
// that may write asks about it even when it need not, so that its records
// go at once (takeOutEndedProcesses) and no later look, read-only ones
// included, asks about it again. One question per such slot, once.
bool isMarkedEnded(const DesktopTable& table, const WindowRecord& record) {
  const int slot = slotOfHandle(record.handle);
  if (slot < 1 || slot >= kSlotCount) return false;
  return markSaysEnded(std::atomic_ref<uint32_t>(table.slot(slot).mark).load(std::memory_order_relaxed));
}

// The stacking order on the records themselves: windows that stay on top
// first, then the latest raise; the handle only breaks ties a scribbled
// table may hold.
bool isAboveRecord(const WindowRecord& a, const WindowRecord& b) {
  if (a.topmost != b.topmost) return a.topmost > b.topmost;
  if (a.raised != b.raised) return a.raised > b.raised;
  return a.handle > b.handle;
}

StoredEntry entryOf(WindowSnapshot& snapshot, uint32_t index) {
  StoredEntry stored;
  const WindowRecord& r = snapshot.record;
  stored.entry.handle = handleOf(r.handle);
  stored.entry.owner = handleOf(r.owner);
  stored.entry.pid = r.pid;
  stored.entry.visible = r.visible != 0;
  stored.entry.topmost = r.topmost != 0;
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
    // Taking records back loses them for good: only the slots' locks judge
    // here, not a mark that anyone could have written. Each slot is asked
    // once per pass.
    std::vector<int8_t> held(kSlotCount, -1);
    for (uint32_t i = 0; i < inUse; ++i) {
      WindowRecord& record = table.record(i);
      // Every writer holds the lock while a record is odd, and this process
      // holds it now: an odd record is one a writer died inside, or one made
      // odd on purpose, and taken back like a record of an ended process.
      const bool abandoned = (std::atomic_ref<uint32_t>(record.sequence).load(std::memory_order_relaxed) & 1u) != 0;
      const int slot = slotOfHandle(record.handle);
      if (!abandoned && slot > 0 && slot < kSlotCount && held[slot] < 0) held[slot] = table.isSlotHeld(slot) ? 1 : 0;
      const bool live = !abandoned && slot > 0 && slot < kSlotCount && held[slot] == 1 &&
                        std::atomic_ref<int32_t>(table.slot(slot).pid).load(std::memory_order_relaxed) == record.pid;
      if (!live) freeRecord(record);
    }
  }
  return kNoRecord;
}

// What a lookup does once it is done: the records of the processes it found
// ended go, so that no later lookup asks about them again. Each is checked
// once more under the lock: a newcomer may have claimed the slot meanwhile.
void takeOutEndedProcesses(DesktopTable& table) {
  const auto ended = table.watch().takeEnded();
  if (ended.empty() || !table.isWritable()) return;
  // Tried once, not waited for: a lookup must not wait on somebody else's
  // lock. Missed, the records stay until the slot is claimed again or the
  // table runs full, as they did before lookups took them out.
  DesktopTable::WriteLock lock(table, 0);
  if (!lock.held()) return;
  for (const auto& [slot, claims] : ended) {
    uint32_t now = 0;
    pid_t pid = 0;
    if (!readSlotClaim(table, slot, now, pid) || now != claims || table.isSlotHeld(slot)) continue;
    freeWindowRecordsOf(table, slot);
    if (pid != 0) writeSlotClaim(table, slot, 0);
  }
}

// The live records of the table, top-most first, as (record, index) pairs,
// read with or without their texts.
template <typename Take>
void forEachLiveRecord(DesktopTable& table, bool withText, Take take) {
  if (!table.isIntact()) return;
  table.beginLook();
  const uint32_t inUse = table.recordsInUse();
  WindowSnapshot snapshot;
  for (uint32_t i = 0; i < inUse; ++i) {
    if (peekHandle(table, i) == 0 || !readWindowRecord(table, i, withText, snapshot)) continue;
    if (holdsLive(table, snapshot.record)) take(snapshot, i);
  }
  takeOutEndedProcesses(table);
}

}  // namespace

bool isAbove(const StoredEntry& a, const StoredEntry& b) {
  if (a.entry.topmost != b.entry.topmost) return a.entry.topmost;
  if (a.raised != b.raised) return a.raised > b.raised;
  return reinterpret_cast<uintptr_t>(a.entry.handle) > reinterpret_cast<uintptr_t>(b.entry.handle);
}

bool writeWindowEntry(DesktopTable& table, StoredEntry& stored, Stacking stacking) {
  DesktopTable::WriteLock lock(table);
  if (!lock.held()) return false;
  const uint64_t faults = DesktopTable::faultMark();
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
  if (stored.raised == 0 || stacking == Stacking::Raise) stored.raised = table.header().nextRaised++;
  const size_t classLength = std::min(e.className.size(), kMaxClassBytes);
  const size_t captionLength = std::min(e.caption.size(), kMaxCaptionBytes);
  DesktopTable::beginWrite(record);
  record.handle = handle;
  record.owner = handleValue(e.owner);
  record.pid = e.pid;
  record.raised = stored.raised;
  record.visible = e.visible ? 1 : 0;
  record.topmost = e.topmost ? 1 : 0;
  record.classLength = static_cast<uint16_t>(classLength);
  record.captionLength = static_cast<uint16_t>(captionLength);
  std::memcpy(text.className, e.className.data(), classLength);
  std::memcpy(text.caption, e.caption.data(), captionLength);
  DesktopTable::endWrite(record);
  // Written into pages that stand in for a cut file: nobody sees it.
  if (DesktopTable::hasFaultedSince(faults)) {
    stored.record = kNoRecord;
    return false;
  }
  return true;
}

bool raiseWindowEntry(DesktopTable& table, StoredEntry& stored) {
  // The latest raise of the desktop was this window's: it is on top. The
  // stamp is only a hint read without the lock; a wrong guess costs a write.
  if (table.isMapped() && stored.raised != 0 && stored.record != kNoRecord &&
      std::atomic_ref<uint64_t>(table.header().nextRaised).load(std::memory_order_relaxed) == stored.raised + 1) {
    return true;
  }
  return writeWindowEntry(table, stored, Stacking::Raise);
}

bool removeWindowEntry(DesktopTable& table, StoredEntry& stored) {
  DesktopTable::WriteLock lock(table);
  if (!lock.held()) return !table.isMapped();
  if (stored.record != kNoRecord && stored.record < table.recordsInUse()) {
    WindowRecord& record = table.record(stored.record);
    if (record.handle == handleValue(stored.entry.handle)) freeRecord(record);
  }
  stored.record = kNoRecord;
  return true;
}

bool isEntryInTable(const DesktopTable& table, const StoredEntry& stored) {
  if (stored.record == kNoRecord || stored.record >= table.recordsInUse()) return false;
  return peekHandle(table, stored.record) == handleValue(stored.entry.handle) &&
         std::atomic_ref<int32_t>(table.record(stored.record).pid).load(std::memory_order_relaxed) == stored.entry.pid;
}

void freeWindowRecordsOf(DesktopTable& table, int slot) {
  const uint32_t inUse = table.recordsInUse();
  for (uint32_t i = 0; i < inUse; ++i) {
    WindowRecord& record = table.record(i);
    if (record.handle != 0 && slotOfHandle(record.handle) == slot) freeRecord(record);
  }
}

bool readWindowEntry(DesktopTable& table, HWND hwnd, StoredEntry& stored) {
  const uint32_t wanted = handleValue(hwnd);
  if (wanted == 0 || !table.isIntact()) return false;
  table.beginLook();
  const uint32_t inUse = table.recordsInUse();
  WindowSnapshot snapshot;
  bool found = false;
  for (uint32_t i = 0; i < inUse && !found; ++i) {
    if (peekHandle(table, i) != wanted || !readWindowRecord(table, i, true, snapshot)) continue;
    if (snapshot.record.handle != wanted || !holdsLive(table, snapshot.record)) continue;
    stored = entryOf(snapshot, i);
    found = true;
  }
  takeOutEndedProcesses(table);
  return found;
}

std::vector<StoredEntry> listWindowEntries(DesktopTable& table) {
  std::vector<StoredEntry> found;
  forEachLiveRecord(table, true,
                    [&](WindowSnapshot& snapshot, uint32_t index) { found.push_back(entryOf(snapshot, index)); });
  std::sort(found.begin(), found.end(), isAbove);
  return found;
}

std::vector<HWND> listWindowHandles(DesktopTable& table) {
  std::vector<WindowRecord> live;
  forEachLiveRecord(table, false, [&](const WindowSnapshot& snapshot, uint32_t) { live.push_back(snapshot.record); });
  std::sort(live.begin(), live.end(), isAboveRecord);
  std::vector<HWND> handles;
  handles.reserve(live.size());
  for (const WindowRecord& record : live) handles.push_back(handleOf(record.handle));
  return handles;
}

bool findTopMostWindowEntry(DesktopTable& table, const std::function<bool(const TopLevelView&)>& matches,
                            StoredEntry& found) {
  if (!table.isIntact()) return false;
  table.beginLook();
  struct Candidate {
    WindowRecord record;
    uint32_t index;
  };
  std::vector<Candidate> candidates;
  const uint32_t inUse = table.recordsInUse();
  WindowSnapshot snapshot;
  for (uint32_t i = 0; i < inUse; ++i) {
    if (peekHandle(table, i) == 0 || !readWindowRecord(table, i, false, snapshot)) continue;
    const WindowRecord& r = snapshot.record;
    if (table.isWritable() && isMarkedEnded(table, r) && !holdsLive(table, r)) continue;
    const WindowText& text = table.text(i);
    TopLevelView view;
    view.handle = handleOf(r.handle);
    view.pid = r.pid;
    view.className = std::string_view(text.className, r.classLength);
    view.caption = std::string_view(text.caption, r.captionLength);
    view.visible = r.visible != 0;
    view.owner = handleOf(r.owner);
    // The texts were compared in place: the match counts if nobody wrote
    // the record meanwhile.
    if (matches(view) && isUnchangedSince(table, i, snapshot)) candidates.push_back(Candidate{r, i});
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return isAboveRecord(a.record, b.record); });
  bool matched = false;
  for (const Candidate& candidate : candidates) {
    if (!holdsLive(table, candidate.record)) continue;
    // The copy handed out: the record that matched, or if it changed since,
    // one that still matches.
    if (!readWindowRecord(table, candidate.index, true, snapshot)) continue;
    if (snapshot.record.sequence != candidate.record.sequence) {
      const WindowRecord& r = snapshot.record;
      const TopLevelView now{handleOf(r.handle), r.pid,          snapshot.className,
                             snapshot.caption,   r.visible != 0, handleOf(r.owner)};
      if (r.handle != candidate.record.handle || !matches(now)) continue;
    }
    found = entryOf(snapshot, candidate.index);
    matched = true;
    break;
  }
  takeOutEndedProcesses(table);
  return matched;
}

}  // namespace layer::desktop
