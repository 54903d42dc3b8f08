#include "memory_slots.h"

#include "dialog_shell.h"
#include "hex_text.h"

namespace {

constexpr MemorySlot kEmptySlot = {{"0", "0", "0", "0", "0", "0", "0", "0", "0"}};

MemorySlot& slotAt(int slot) { return slotTable[slot - 1]; }

}  // namespace

MemorySlot slotTable[kSlotCount] = {kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot};

LPCSTR slotText(int slot, RegisterId reg) { return slotAt(slot).cells[reg]; }

BOOL storeSlot(int slot) {
  MemorySlot& target = slotAt(slot);
  for (int reg = Eax; reg < kRegisterCount; ++reg) {
    char text[kFieldBufferSize];
    const UINT count = GetDlgItemTextA(dialogHandle, fieldIdOf(RegisterId(reg)), text, kFieldBufferSize);
    // Unlike an operand, an empty field is stored as 0 without a word.
    DWORD value = 0;
    if (count != 0) {
      if (!parseHexDword(count, text)) return FALSE;
      value = parsedValue;
    }
    writeDisplayForm(value, target.cells[reg]);
  }
  return TRUE;
}

void recallSlot(int slot) {
  const MemorySlot& source = slotAt(slot);
  for (int reg = Eax; reg < kRegisterCount; ++reg) {
    SetDlgItemTextA(dialogHandle, fieldIdOf(RegisterId(reg)), source.cells[reg]);
  }
}
