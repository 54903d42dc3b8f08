// The window directory: one record per top-level window of the desktop in
// the desktop's table, written by the window's process under the table's
// lock and read by anyone without it. A record counts only while the slot
// of its handle is held by the process that wrote it, so the windows of a
// process that ended, however it ended, drop out at once; the lookup that
// first finds such a process ended takes its records out of the table (and
// they are taken back anyway when the slot is claimed again, or when the
// table runs full).
//
// Records carry their window's place in the desktop's stacking order (see
// desktop_table.h): listings and lookups go top-most first.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/desktop_table.h"

namespace layer::desktop {

constexpr uint32_t kNoRecord = UINT32_MAX;

// A directory entry, its place in the stacking order and which record of
// the table holds it.
struct StoredEntry {
  TopLevelEntry entry;
  uint64_t raised = 0;  // the stamp of its last raise; higher is nearer the top
  uint32_t record = kNoRecord;
};

// Whether a write also puts the window on top. A new window always goes on top.
enum class Stacking { Keep, Raise };

// Adds or updates the entry of a window of this process (its `record` and
// `raised` are filled in). False when the table is full of live windows, or
// out of reach.
bool writeWindowEntry(DesktopTable& table, StoredEntry& stored, Stacking stacking = Stacking::Keep);
// Puts a window of this process on top; nothing is written when it is on
// top already.
bool raiseWindowEntry(DesktopTable& table, StoredEntry& stored);
// False when the record could not be freed (the lock stayed taken).
bool removeWindowEntry(DesktopTable& table, StoredEntry& stored);
// Whether the record `stored` names still holds its window.
bool isEntryInTable(const DesktopTable& table, const StoredEntry& stored);

// One live entry; false when there is none for the handle.
bool readWindowEntry(DesktopTable& table, HWND hwnd, StoredEntry& stored);

// Every live entry, top-most first.
std::vector<StoredEntry> listWindowEntries(DesktopTable& table);
// The handles of the same, without reading a text.
std::vector<HWND> listWindowHandles(DesktopTable& table);

// The top-most live entry that `matches` accepts. The records are compared
// in the table, and only the processes of the entries that match are asked
// whether they live, top-most first, so a lookup by caption asks about one
// process instead of about every process of the desktop.
bool findTopMostWindowEntry(DesktopTable& table, const std::function<bool(const TopLevelView&)>& matches,
                            StoredEntry& found);

// The stacking order: true when `a` is above `b`.
bool isAbove(const StoredEntry& a, const StoredEntry& b);

// Frees every record of the slot's windows; the caller holds the table's lock.
void freeWindowRecordsOf(DesktopTable& table, int slot);

// The slot part of a handle (0 for handles that are not the desktop's).
inline int slotOfHandle(uint64_t handle) { return handle > 0xFFFFFFFFu ? 0 : static_cast<int>(handle >> 20); }

}  // namespace layer::desktop
