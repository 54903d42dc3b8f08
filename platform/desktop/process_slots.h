// Process slots: every process on the desktop holds one small number (1 to
// 4095) for its life. The slot is the top of each of its window handles and
// names its endpoint. The slots live in the desktop's table: a slot's record
// names its holder's process id, and the holder keeps the slot's lock in the
// table for as long as it lives, so a slot whose holder ended, however it
// ended, is free at once, and a reused process id never keeps one.
#pragma once

#include <sys/types.h>

#include <string>

#include "desktop/desktop_dir.h"
#include "desktop/desktop_table.h"

namespace layer::desktop {

constexpr int kFirstSlot = 1;
constexpr int kLastSlot = kSlotCount - 1;

// Claims a free slot for this process under the table's lock, taking the
// slots in turn so that a slot freed a moment ago is reused last; the window
// records and the endpoint a dead holder of the claimed slot left behind go.
// 0 on failure, with `error` saying why.
int claimSlot(DesktopTable& table, const DesktopDirectory& desktop, std::string& error);

// Frees a slot of this process, with its window records and its endpoint.
void releaseSlot(DesktopTable& table, const DesktopDirectory& desktop, int slot);

// Writes this process's id into its slot's record again when it is not
// there (the record was lost to a cut file); the caller holds the lock.
void reassertSlot(DesktopTable& table, int slot);

// The live process holding a slot; 0 when the slot is free.
pid_t slotHolder(const DesktopTable& table, int slot);

}  // namespace layer::desktop
