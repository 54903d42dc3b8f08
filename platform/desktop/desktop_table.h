// The desktop's shared table: one file in the desktop directory that every
// process of the desktop maps. It holds the process slots and the window
// directory as fixed-size records, so a lookup reads memory instead of
// files.
//
// Writers take the table's lock (a lock on its first byte) for every change.
// Readers take none: each window record carries a sequence number that is
// odd while the record is being written and grows with every change, so a
// reader that sees it odd or changed reads the record again. A process also
// holds a lock on the byte of its slot for as long as it lives; the system
// drops that lock when the process ends, however it ends, so whether a slot
// is held is one question to the system and is never wrong about a reused
// process id. Beside the lock, the holder keeps a mark in its slot's record
// that the system changes as the holder ends (holder_mark.h), so that a look
// at a desktop of live processes needs no question at all.
//
// Everything read from the table is checked before use: another process of
// this user may scribble on it, and the worst it may cause is a wrong or
// missing entry, never a read outside the table. Its blocks are reserved
// when it is laid out, so a full file system cannot fail a store into the
// mapping; a file cut short under the mapping reads as zeros for as long as
// it stays cut (table_guard.h), never as a fault that ends the program.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "desktop/file_lock.h"
#include "desktop/slot_watch.h"
#include "desktop/table_guard.h"

namespace layer::desktop {

constexpr int kSlotCount = 4096;  // slot numbers 1 to 4095; 0 is nobody's
constexpr uint32_t kWindowRecordCount = 8192;
constexpr size_t kMaxClassBytes = 256;
constexpr size_t kMaxCaptionBytes = 768;  // longer captions are cut in the directory

struct TableHeader {
  char magic[8];
  uint32_t version;
  uint32_t slotCount;
  uint32_t recordCount;
  uint32_t recordSize;
  uint32_t textSize;
  uint32_t highWater;  // records from here on have never been used
  uint32_t lastClaimedSlot;
  uint32_t reserved;
  uint64_t nextRaised;  // the next stamp of the desktop's stacking order
};

struct SlotRecord {
  int32_t pid;      // of the holder, while it holds the slot's lock
  uint32_t claims;  // counts the changes of holder, odd while one is written
  uint32_t mark;    // the holder's thread id while it lives (holder_mark.h); 0 when unmarked
  uint32_t reserved;
};
static_assert(sizeof(SlotRecord) == 16, "slot records fill the pages before the window records");

// The desktop's stacking order is kept as a stamp per window: every raise
// (a window made, shown or activated, or raised by the window manager)
// gives the window the desktop's next stamp, so the highest stamp is the
// top-most window. Windows that stay on top of all others (WS_EX_TOPMOST)
// come before every other window, in their own stamp order.
struct WindowRecord {
  uint32_t sequence;  // odd while being written
  uint32_t handle;    // 0 for a free record
  uint32_t owner;
  int32_t pid;
  uint64_t raised;  // the stamp of its last raise
  uint16_t classLength;
  uint16_t captionLength;
  uint8_t visible;
  uint8_t topmost;
  uint8_t reserved[34];
};
static_assert(sizeof(WindowRecord) == 64, "one cache line per window record");

struct WindowText {
  char className[kMaxClassBytes];
  char caption[kMaxCaptionBytes];
};

enum class TableAccess { ReadWrite, ReadOnly };

class DesktopTable {
 public:
  DesktopTable() = default;
  ~DesktopTable() { unmap(); }
  DesktopTable(const DesktopTable&) = delete;
  DesktopTable& operator=(const DesktopTable&) = delete;

  // Maps the table open at `fd` (the descriptor stays the caller's). A new,
  // empty file is laid out first when writable; a read-only view of one
  // that nobody laid out yet shows an empty desktop. A file of another
  // layout is refused, `error` naming it as `shown`.
  bool map(int fd, TableAccess access, const std::string& shown, std::string& error);
  void unmap();
  bool isMapped() const { return base_ != nullptr; }
  bool isWritable() const { return access_ == TableAccess::ReadWrite; }
  int fd() const { return fd_; }

  // False when the file was cut short behind this process's back (then
  // the look finds nothing); said once in the log. Checked once per lookup
  // and per change; a file whole again is mapped afresh here.
  bool isIntact() const;
  // Whether pages of the mapping were lost to a cut since the last look.
  static uint64_t faultMark() { return guardedFaultCount(); }
  static bool hasFaultedSince(uint64_t mark) { return guardedFaultCount() != mark; }

  // Writes the header again when it was lost (the file was cut and grown
  // again, or scribbled on) while processes still use the table; the
  // records stay where they are. The caller holds the writers' lock.
  // True when it had to.
  bool repairHeader();

  // The writers' lock, held while the object lives; waited for until
  // `timeoutMs` (file_lock.h) has passed.
  class WriteLock {
   public:
    explicit WriteLock(DesktopTable& table, int timeoutMs = kLockWaitMs);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    // False when the lock could not be taken or the table is not intact.
    bool held() const { return held_; }

   private:
    DesktopTable& table_;
    bool held_ = false;
  };

  // True while a live process holds `slot` (this table's own slots included),
  // asked of the system.
  bool isSlotHeld(int slot) const;
  // A lookup's questions: it starts a look, then asks whether the process
  // `pid` that a window record names still holds the record's slot, which
  // the slot watch mostly answers without asking the system.
  void beginLook() const { watch_.beginLook(); }
  bool holdsLive(int slot, pid_t pid) const;
  SlotWatch& watch() const { return watch_; }
  // Takes or drops the lock on the byte of `slot` for this table.
  bool holdSlot(int slot);
  void dropSlot(int slot);
  // Puts this process's mark in the record of `slot`, which it holds
  // (holder_mark.h); the caller holds the writers' lock. False when the
  // slot stays unmarked, and lookers ask its lock.
  bool markSlot(int slot);
  // Writes the mark again if the record lost it (a cut file grown again).
  void remarkSlot(int slot);

  TableHeader& header() const { return *reinterpret_cast<TableHeader*>(base_); }
  SlotRecord& slot(int number) const;
  WindowRecord& record(uint32_t index) const;
  WindowText& text(uint32_t index) const;
  // The records that may be in use, whatever the header claims.
  uint32_t recordsInUse() const;

  // One of the few yields a look may spend waiting on records being
  // written; false once they are spent (isIntact starts a look).
  bool takeYield() const;

  // Writing a window record: between the two calls readers see it odd.
  static void beginWrite(WindowRecord& record);
  static void endWrite(WindowRecord& record);

 private:
  bool mapLaidOut(std::string& error);
  bool mapFile(std::string& error);
  bool prepareFile(std::string& error);
  bool reserveBlocks(std::string& error);
  bool layOut(std::string& error);
  void writeHeader(uint32_t highWater, uint64_t nextRaised);
  void writeHeaderOverRecords();
  bool clearUnused();
  bool isAnySlotHeld() const;
  bool hasOurLayout() const;

  char* base_ = nullptr;
  int fd_ = -1;
  TableAccess access_ = TableAccess::ReadOnly;
  std::string shown_;
  bool ownSlots_[kSlotCount] = {};
  mutable SlotWatch watch_;
  mutable bool cutShortLogged_ = false;  // this cut was seen
  mutable bool cutShortSaid_ = false;    // and said in the log
  mutable time_t lastCutLogged_ = 0;
  static constexpr time_t kCutLogIntervalSeconds = 60;
  bool lockLateLogged_ = false;
  mutable uint64_t faultsSeen_ = 0;  // guardedFaultCount() when last mapped
  static constexpr int kYieldsPerLook = 32;
  mutable int patience_ = kYieldsPerLook;
};

// A copy of a window record taken without the lock; false when the record
// is free, or kept changing while it was read, or holds what no writer
// writes. With `withText`, the class name and caption come too.
struct WindowSnapshot {
  WindowRecord record;
  std::string className;
  std::string caption;
};
bool readWindowRecord(const DesktopTable& table, uint32_t index, bool withText, WindowSnapshot& snapshot);

}  // namespace layer::desktop
