// The window directory: one small file per top-level window of the desktop,
// named by the window's handle in hexadecimal and replaced atomically on
// every change. Readers check that the slot of the handle is still held by
// the process that wrote the entry; entries of dead processes are removed by
// whoever finds them, so the directory stays true after a crash or a kill.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/desktop_dir.h"

namespace layer::desktop {

// A directory entry and when its window appeared (for "oldest first").
struct StoredEntry {
  TopLevelEntry entry;
  uint64_t created = 0;  // nanoseconds, CLOCK_REALTIME
};

std::string encodeWindowEntry(const StoredEntry& stored);
bool decodeWindowEntry(const std::string& text, StoredEntry& stored);

bool writeWindowEntry(const DesktopDirectory& desktop, const StoredEntry& stored);
void removeWindowEntry(const DesktopDirectory& desktop, HWND hwnd);

// One live entry; false when missing, malformed or stale (then removed).
bool readWindowEntry(const DesktopDirectory& desktop, HWND hwnd, StoredEntry& stored);

// Every live entry, oldest first.
std::vector<StoredEntry> listWindowEntries(const DesktopDirectory& desktop);

// The slot part of a handle (0 for handles that are not the desktop's).
inline int slotOfHandle(uint64_t handle) { return handle > 0xFFFFFFFFu ? 0 : static_cast<int>(handle >> 20); }

}  // namespace layer::desktop
