// The window directory: one record per top-level window of the desktop in
// the desktop's table, written by the window's process under the table's
// lock and read by anyone without it. A record counts only while the slot
// of its handle is held by the process that wrote it, so the windows of a
// process that ended, however it ended, drop out at once; the records
// themselves are taken back when the slot is claimed again, or when the
// table runs full.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/desktop_table.h"

namespace layer::desktop {

constexpr uint32_t kNoRecord = UINT32_MAX;

// A directory entry, when its window appeared (for "oldest first") and
// which record of the table holds it.
struct StoredEntry {
  TopLevelEntry entry;
  uint64_t raised = 0;  // its place in the desktop's stacking order
  uint32_t record = kNoRecord;
};

// Adds or updates the entry of a window of this process (its `record` and,
// for a new one, its `raised` are filled in). False when the table is full
// of live windows, or out of reach.
bool writeWindowEntry(DesktopTable& table, StoredEntry& stored);
void removeWindowEntry(DesktopTable& table, StoredEntry& stored);

// One live entry; false when there is none for the handle.
bool readWindowEntry(const DesktopTable& table, HWND hwnd, StoredEntry& stored);

// Every live entry, oldest first.
std::vector<StoredEntry> listWindowEntries(const DesktopTable& table);

// The newest live entry that `matches` accepts: the last of those that
// listWindowEntries would give. Only the entries that match are checked for
// a live process, newest first, so a lookup by caption asks the system
// about one process instead of about every process of the desktop.
bool findNewestWindowEntry(const DesktopTable& table, const std::function<bool(const TopLevelEntry&)>& matches,
                           StoredEntry& found);

// Frees every record of the slot's windows; the caller holds the table's lock.
void freeWindowRecordsOf(DesktopTable& table, int slot);

// The slot part of a handle (0 for handles that are not the desktop's).
inline int slotOfHandle(uint64_t handle) { return handle > 0xFFFFFFFFu ? 0 : static_cast<int>(handle >> 20); }

}  // namespace layer::desktop
