// The four memory slots M1 to M4: each a snapshot of the nine register
// texts, kept in the display form for the life of the process.
#pragma once

#include <windows.h>

#include "register_file.h"

constexpr int kSlotCount = 4;
// A cell holds a display form: at most eight digits, room to spare.
constexpr int kSlotCellSize = 12;

struct MemorySlot {
  char cells[kRegisterCount][kSlotCellSize];
};

// Slots 1 to 4 at indexes 0 to 3; every cell "0" at start.
extern MemorySlot slotTable[kSlotCount];

// The text of one cell, slot 1 to 4.
LPCSTR slotText(int slot, RegisterId reg);

// Validates the nine fields in register order and copies each into the slot
// as soon as it is read. Returns FALSE at the first refused text, leaving
// the registers before it stored and the rest as they were.
BOOL storeSlot(int slot);

// Writes the slot's nine texts back into the fields, Recived included.
void recallSlot(int slot);
