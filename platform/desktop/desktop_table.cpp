#include "desktop/desktop_table.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "desktop/endpoint.h"
#include "desktop/file_lock.h"
#include "desktop/holder_mark.h"
#include "desktop/table_guard.h"

namespace layer::desktop {
namespace {

constexpr char kMagic[8] = {'d', 'l', 'g', 'd', 'e', 's', 'k', '\n'};
// Version 2 keeps the stacking order and counts the claims of each slot;
// version 3 gives each slot its holder's mark.
constexpr uint32_t kVersion = 3;

// Where the parts lie in the file; each starts on a page of its own.
constexpr size_t kHeaderBytes = 4096;
constexpr size_t kSlotsOffset = kHeaderBytes;
constexpr size_t kRecordsOffset = kSlotsOffset + kSlotCount * sizeof(SlotRecord);
constexpr size_t kTextsOffset = kRecordsOffset + kWindowRecordCount * sizeof(WindowRecord);
constexpr size_t kTableBytes = kTextsOffset + kWindowRecordCount * sizeof(WindowText);
static_assert(kRecordsOffset % 4096 == 0 && kTextsOffset % 4096 == 0, "parts start on their own pages");

// The table's own lock is on byte 0; slot n's on byte n.
constexpr off_t kWriteLockByte = 0;

// A reader meets an odd sequence only while a writer is inside one record,
// which takes well under a microsecond; it spins a little, then yields a
// few times, and gives the record up (as absent) rather than wait on a
// writer that died inside it or a process that keeps records odd on
// purpose. The yields of one look are few in all (DesktopTable::patience_),
// so a table of thousands of odd records costs a look spins, not seconds.
constexpr int kSpinsBeforeYield = 64;
constexpr int kYieldsPerRecord = 8;

bool isValidHandle(uint32_t handle) {
  const uint32_t slot = handle >> 20;
  return slot >= 1 && slot < kSlotCount && (handle & 0xFFFFF) != 0;
}

std::atomic_ref<uint32_t> sequenceOf(WindowRecord& record) { return std::atomic_ref<uint32_t>(record.sequence); }

}  // namespace

bool DesktopTable::map(int fd, TableAccess access, const std::string& shown, std::string& error) {
  unmap();
  fd_ = fd;
  access_ = access;
  shown_ = shown;
  const bool writable = access == TableAccess::ReadWrite;
  if (fd < 0 && !writable) return true;  // no table yet: an empty desktop
  std::string noRoom;
  if (writable && mapLaidOut(noRoom)) return true;
  if (!noRoom.empty()) {
    error = noRoom;
    return false;
  }
  // Laying out and checking happen under the writers' lock, so that two
  // processes joining a new desktop at once lay it out once.
  if (writable && !lockRangeWithin(fd, kWriteLockByte, 1, kJoinLockWaitMs)) {
    error = errno == EAGAIN ? shown + " stays locked by another process"
                            : "cannot lock " + shown + ": " + std::strerror(errno);
    return false;
  }
  bool ok = prepareFile(error);
  struct stat info {};
  if (ok && fstat(fd, &info) != 0) {
    error = "cannot examine " + shown + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    // prepareFile said why.
  } else if (info.st_size == 0) {
    // Nobody laid it out yet: an empty desktop, for a reader.
  } else if (static_cast<size_t>(info.st_size) != kTableBytes) {
    error = shown + " is not a window table of this version (" + std::to_string(info.st_size) + " bytes)";
    ok = false;
  } else {
    ok = mapFile(error) && layOut(error);
  }
  if (writable) unlockRange(fd, kWriteLockByte, 1);
  if (!ok) unmap();
  if (ok && !writable && base_ != nullptr && !hasOurLayout()) unmap();  // still being laid out: empty
  return ok;
}

// Under the writers' lock, for a writer: a file of another size (cut
// short, or not a table at all) that no process uses any more is emptied,
// and an empty file gets its blocks reserved at its full size, so that no
// write into the mapping can later find the file system full (a store into
// a page the file system cannot give raises SIGBUS).
bool DesktopTable::prepareFile(std::string& error) {
  if (!isWritable()) return true;
  struct stat info {};
  if (fstat(fd_, &info) != 0) {
    error = "cannot examine " + shown_ + ": " + std::strerror(errno);
    return false;
  }
  if (info.st_size != 0 && static_cast<size_t>(info.st_size) != kTableBytes) {
    if (isAnySlotHeld()) {
      error = shown_ + " is not a window table of this version (" + std::to_string(info.st_size) +
              " bytes), and a running process still uses it";
      return false;
    }
    if (ftruncate(fd_, 0) != 0) {
      error = "cannot clear " + shown_ + ": " + std::strerror(errno);
      return false;
    }
    info.st_size = 0;
  }
  if (info.st_size == 0) return reserveBlocks(error);
  return true;
}

bool DesktopTable::reserveBlocks(std::string& error) {
  const int failed = posix_fallocate(fd_, 0, static_cast<off_t>(kTableBytes));
  if (failed == 0) return true;
  error = "no room for " + shown_ + " (" + std::to_string(kTableBytes / 1024) + " kB): " + std::strerror(failed);
  // What was reserved is given back, and the next process tries afresh.
  struct stat info {};
  if (fstat(fd_, &info) == 0 && static_cast<size_t>(info.st_size) != kTableBytes) {
    if (ftruncate(fd_, 0) != 0) {
      // Nothing more to do: the next joiner sees a file of another size.
    }
  }
  return false;
}

bool DesktopTable::mapFile(std::string& error) {
  void* base = mmap(nullptr, kTableBytes, isWritable() ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd_, 0);
  if (base == MAP_FAILED) {
    error = "cannot map " + shown_ + ": " + std::strerror(errno);
    return false;
  }
  base_ = static_cast<char*>(base);
  faultsSeen_ = guardedFaultCount();
  if (!guardMapping(base_, kTableBytes)) {
    error = "cannot map " + shown_ + ": too many tables mapped";
    unmap();
    return false;
  }
  return true;
}

// A table that some process laid out already needs no lock to be joined:
// its layout is only ever written once, magic last, and is checked here as
// under the lock. Anything else (a new file, one still being laid out, one
// of another layout) takes the locked way, which says what is wrong. The
// blocks are reserved again, in case whoever made the file did not.
bool DesktopTable::mapLaidOut(std::string& error) {
  struct stat info {};
  if (fstat(fd_, &info) != 0 || static_cast<size_t>(info.st_size) != kTableBytes) return false;
  std::string ignored;
  if (!mapFile(ignored)) return false;
  if (!hasOurLayout()) {
    unmap();
    return false;
  }
  // Only a file with holes needs it: reserving changes the file, which
  // every process of the desktop is told of (table_upkeep.h).
  constexpr off_t kBlockBytes = 512;
  if (static_cast<size_t>(info.st_blocks * kBlockBytes) < kTableBytes && !reserveBlocks(error)) {
    unmap();
    return false;
  }
  return true;
}

// A fresh file is all zeros: its header is written, the magic last. A file
// whose header is not this layout's (another version, or scribbled on) is
// laid out anew when no process holds a slot of it: it is only old
// records then. While one does, it is refused, as changing it would pull
// the table from under that process.
bool DesktopTable::layOut(std::string& error) {
  if (hasOurLayout()) return true;
  TableHeader& h = header();
  static const char kZeros[sizeof kMagic] = {};
  if (std::memcmp(h.magic, kZeros, sizeof kMagic) != 0 && !clearUnused()) {
    error = shown_ + " is not a window table of this version" +
            (isWritable() ? ", and a running process still uses it" : "");
    return false;
  }
  if (!isWritable()) return true;
  writeHeaderOverRecords();
  return true;
}

void DesktopTable::writeHeader(uint32_t highWater, uint64_t nextRaised) {
  TableHeader& h = header();
  std::memset(h.magic, 0, sizeof h.magic);
  std::atomic_thread_fence(std::memory_order_release);
  h.version = kVersion;
  h.slotCount = kSlotCount;
  h.recordCount = kWindowRecordCount;
  h.recordSize = sizeof(WindowRecord);
  h.textSize = sizeof(WindowText);
  h.highWater = highWater;
  h.lastClaimedSlot = 0;
  h.nextRaised = nextRaised;
  std::atomic_thread_fence(std::memory_order_release);
  std::memcpy(h.magic, kMagic, sizeof kMagic);
}

// The header written over what records there are: every one that may be
// in use stays in reach, and new stamps go above every stamp there is. A
// new file has none; one whose header alone was lost keeps its windows.
void DesktopTable::writeHeaderOverRecords() {
  uint32_t highWater = 0;
  uint64_t nextRaised = 1;
  for (uint32_t i = 0; i < kWindowRecordCount; ++i) {
    const WindowRecord& r = record(i);
    if (r.handle == 0 && r.sequence == 0) continue;
    highWater = i + 1;
    nextRaised = std::max(nextRaised, r.raised + 1);
  }
  writeHeader(highWater, nextRaised);
}

bool DesktopTable::repairHeader() {
  if (!isWritable() || hasOurLayout()) return false;
  writeHeaderOverRecords();
  logDesktop(shown_ + " had lost its header; it was written again");
  return true;
}

bool DesktopTable::isAnySlotHeld() const {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 1;
  lock.l_len = kSlotCount - 1;
  return fcntl(fd_, F_OFD_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
}

// A table of another version, left by programs of that version that have
// all ended (say, from before an update), or one whose header some process
// scribbled on, would keep this desktop closed until the user logs out;
// when no slot of it is held it is only old records, and it is cleared to
// be laid out anew. The caller holds the writers' lock.
bool DesktopTable::clearUnused() {
  TableHeader& h = header();
  if (!isWritable() || isAnySlotHeld()) return false;
  // The magic goes first, so that nobody takes the half-cleared table for
  // a laid-out one; texts are only read through their records.
  std::memset(h.magic, 0, sizeof h.magic);
  std::atomic_thread_fence(std::memory_order_release);
  std::memset(base_, 0, kTextsOffset);
  return true;
}

bool DesktopTable::hasOurLayout() const {
  const TableHeader& h = header();
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return false;
  // The fields were written before the magic (layOut).
  std::atomic_thread_fence(std::memory_order_acquire);
  return h.version == kVersion && h.slotCount == kSlotCount && h.recordCount == kWindowRecordCount &&
         h.recordSize == sizeof(WindowRecord) && h.textSize == sizeof(WindowText);
}

void DesktopTable::unmap() {
  if (base_ != nullptr) {
    // The system must never visit a mark whose page went away.
    for (int s = 1; s < kSlotCount; ++s) {
      if (ownSlots_[s]) unmarkHolder(&slot(s).mark);
    }
    unguardMapping(base_);
    munmap(base_, kTableBytes);
  }
  base_ = nullptr;
  std::fill(std::begin(ownSlots_), std::end(ownSlots_), false);
  watch_.forgetAll();
}

bool DesktopTable::isIntact() const {
  if (base_ == nullptr) return false;
  struct stat info {};
  if (fstat(fd_, &info) != 0 || static_cast<size_t>(info.st_size) < kTableBytes) {
    // Said once per cut; a process that cuts it again and again gets one
    // line a minute, not one per cut.
    const time_t now = time(nullptr);
    if (!cutShortLogged_ && now - lastCutLogged_ >= kCutLogIntervalSeconds) {
      logDesktop(shown_ + " was cut short by another process; its windows are out of reach");
      lastCutLogged_ = now;
      cutShortSaid_ = true;
    }
    cutShortLogged_ = true;
    return false;
  }
  // Pages that were put in place of the file's while it was cut (see
  // table_guard.h) are given back to the file, which is whole again.
  const uint64_t faults = guardedFaultCount();
  if (faults != faultsSeen_) {
    const int protection = isWritable() ? PROT_READ | PROT_WRITE : PROT_READ;
    if (mmap(base_, kTableBytes, protection, MAP_SHARED | MAP_FIXED, fd_, 0) == MAP_FAILED) return false;
    faultsSeen_ = faults;
  }
  if (cutShortSaid_) logDesktop(shown_ + " is whole again");
  cutShortLogged_ = false;
  cutShortSaid_ = false;
  patience_ = kYieldsPerLook;
  return true;
}

DesktopTable::WriteLock::WriteLock(DesktopTable& table, int timeoutMs) : table_(table) {
  if (!table.isMapped() || !table.isWritable()) return;
  if (!lockRangeWithin(table.fd_, kWriteLockByte, 1, timeoutMs)) {
    // A try without a wait (timeoutMs 0) is expected to miss now and then.
    if (timeoutMs > 0 && !table.lockLateLogged_) {
      logDesktop(table.shown_ + " stays locked by another process; changes wait");
    }
    table.lockLateLogged_ = table.lockLateLogged_ || timeoutMs > 0;
    return;
  }
  if (timeoutMs > 0) table.lockLateLogged_ = false;
  held_ = table.isIntact();
  if (!held_) unlockRange(table.fd_, kWriteLockByte, 1);
}

DesktopTable::WriteLock::~WriteLock() {
  if (held_) unlockRange(table_.fd_, kWriteLockByte, 1);
}

bool DesktopTable::takeYield() const {
  if (patience_ <= 0) return false;
  --patience_;
  return true;
}

bool DesktopTable::isSlotHeld(int slot) const {
  if (slot < 1 || slot >= kSlotCount || base_ == nullptr) return false;
  if (ownSlots_[slot]) return true;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = slot;
  lock.l_len = 1;
  return fcntl(fd_, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

bool DesktopTable::holdsLive(int slot, pid_t pid) const {
  if (slot < 1 || slot >= kSlotCount || base_ == nullptr) return false;
  if (ownSlots_[slot]) return std::atomic_ref<int32_t>(this->slot(slot).pid).load(std::memory_order_relaxed) == pid;
  return watch_.holds(*this, slot, pid);
}

bool DesktopTable::holdSlot(int slot) {
  if (slot < 1 || slot >= kSlotCount || !isWritable() || !lockRangeWithin(fd_, slot, 1, 0)) return false;
  ownSlots_[slot] = true;
  return true;
}

void DesktopTable::dropSlot(int slot) {
  if (slot < 1 || slot >= kSlotCount || !ownSlots_[slot]) return;
  // The mark goes before the lock: a looker never finds this process's
  // mark on a slot it no longer holds.
  unmarkHolder(&this->slot(slot).mark);
  unlockRange(fd_, slot, 1);
  ownSlots_[slot] = false;
}

bool DesktopTable::markSlot(int slot) {
  if (slot < 1 || slot >= kSlotCount || !ownSlots_[slot]) return false;
  return markHolder(&this->slot(slot).mark);
}

void DesktopTable::remarkSlot(int slot) {
  if (slot < 1 || slot >= kSlotCount || !ownSlots_[slot]) return;
  remarkHolder(&this->slot(slot).mark);
}

SlotRecord& DesktopTable::slot(int number) const {
  return reinterpret_cast<SlotRecord*>(base_ + kSlotsOffset)[std::clamp(number, 0, kSlotCount - 1)];
}

WindowRecord& DesktopTable::record(uint32_t index) const {
  return reinterpret_cast<WindowRecord*>(base_ + kRecordsOffset)[std::min(index, kWindowRecordCount - 1)];
}

WindowText& DesktopTable::text(uint32_t index) const {
  return reinterpret_cast<WindowText*>(base_ + kTextsOffset)[std::min(index, kWindowRecordCount - 1)];
}

uint32_t DesktopTable::recordsInUse() const {
  if (base_ == nullptr) return 0;
  const uint32_t highWater = std::atomic_ref<uint32_t>(header().highWater).load(std::memory_order_acquire);
  return std::min(highWater, kWindowRecordCount);
}

void DesktopTable::beginWrite(WindowRecord& record) {
  auto sequence = sequenceOf(record);
  // A record a dead writer left odd stays odd until this write ends.
  const uint32_t now = sequence.load(std::memory_order_relaxed);
  sequence.store(now | 1u, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
}

void DesktopTable::endWrite(WindowRecord& record) {
  auto sequence = sequenceOf(record);
  sequence.store((sequence.load(std::memory_order_relaxed) | 1u) + 1, std::memory_order_release);
}

bool readWindowRecord(const DesktopTable& table, uint32_t index, bool withText, WindowSnapshot& snapshot) {
  WindowRecord& live = table.record(index);
  const WindowText& liveText = table.text(index);
  auto sequence = sequenceOf(live);
  for (int attempt = 0; attempt < kSpinsBeforeYield + kYieldsPerRecord; ++attempt) {
    if (attempt >= kSpinsBeforeYield) {
      if (!table.takeYield()) return false;
      sched_yield();
    }
    const uint32_t before = sequence.load(std::memory_order_acquire);
    if ((before & 1u) != 0) continue;
    // The copies may be torn by a writer; the sequence tells afterwards.
    std::memcpy(&snapshot.record, &live, sizeof live);
    const WindowRecord& r = snapshot.record;
    if (withText) {
      snapshot.className.assign(liveText.className, std::min<size_t>(r.classLength, kMaxClassBytes));
      snapshot.caption.assign(liveText.caption, std::min<size_t>(r.captionLength, kMaxCaptionBytes));
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence.load(std::memory_order_relaxed) != before) continue;
    return r.handle != 0 && isValidHandle(r.handle) && r.pid > 0 && r.classLength <= kMaxClassBytes &&
           r.captionLength <= kMaxCaptionBytes;
  }
  return false;
}

}  // namespace layer::desktop
