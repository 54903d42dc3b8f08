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

#include "desktop/endpoint.h"

namespace layer::desktop {
namespace {

constexpr char kMagic[8] = {'d', 'l', 'g', 'd', 'e', 's', 'k', '\n'};
// Version 2 keeps the stacking order and counts the claims of each slot.
constexpr uint32_t kVersion = 2;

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
// which takes well under a microsecond; it spins a little, then yields, and
// gives the record up (as absent) rather than wait on a writer that died
// inside it.
constexpr int kSpinsBeforeYield = 64;
constexpr int kReadAttempts = 2048;

bool lockByte(int fd, off_t byte, short type, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINTR) return false;
  }
}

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
  if (writable && mapLaidOut()) return true;
  // Laying out and checking happen under the writers' lock, so that two
  // processes joining a new desktop at once lay it out once.
  if (writable && !lockByte(fd, kWriteLockByte, F_WRLCK, true)) {
    error = "cannot lock " + shown + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  bool ok = fstat(fd, &info) == 0;
  if (ok && info.st_size == 0 && writable)
    ok = ftruncate(fd, static_cast<off_t>(kTableBytes)) == 0 && fstat(fd, &info) == 0;
  if (!ok) {
    error = "cannot prepare " + shown + ": " + std::strerror(errno);
  } else if (info.st_size == 0) {
    // Nobody laid it out yet: an empty desktop, for a reader.
  } else if (static_cast<size_t>(info.st_size) != kTableBytes) {
    error = shown + " is not a window table of this version (" + std::to_string(info.st_size) + " bytes)";
    ok = false;
  } else {
    void* base = mmap(nullptr, kTableBytes, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
      error = "cannot map " + shown + ": " + std::strerror(errno);
      ok = false;
    } else {
      base_ = static_cast<char*>(base);
      ok = layOut();
      if (!ok) error = shown + " is not a window table of this version";
    }
  }
  if (writable) lockByte(fd, kWriteLockByte, F_UNLCK, false);
  if (!ok) unmap();
  if (ok && !writable && base_ != nullptr && !hasOurLayout()) unmap();  // still being laid out: empty
  return ok;
}

// A table that some process laid out already needs no lock to be joined:
// its layout is only ever written once, magic last, and is checked here as
// under the lock. Anything else (a new file, one still being laid out, one
// of another layout) takes the locked way, which says what is wrong.
bool DesktopTable::mapLaidOut() {
  struct stat info {};
  if (fstat(fd_, &info) != 0 || static_cast<size_t>(info.st_size) != kTableBytes) return false;
  void* base = mmap(nullptr, kTableBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (base == MAP_FAILED) return false;
  base_ = static_cast<char*>(base);
  if (hasOurLayout()) return true;
  unmap();
  return false;
}

// A fresh file is all zeros: its header is written, the magic last. A file
// that has a header must have this layout's, or be one of an older version
// that no process uses any more, which is then laid out anew.
bool DesktopTable::layOut() {
  if (hasOurLayout()) return true;
  TableHeader& h = header();
  static const char kZeros[sizeof kMagic] = {};
  if (std::memcmp(h.magic, kZeros, sizeof kMagic) != 0 && !clearUnusedOtherVersion()) return false;
  if (!isWritable()) return true;
  h.version = kVersion;
  h.slotCount = kSlotCount;
  h.recordCount = kWindowRecordCount;
  h.recordSize = sizeof(WindowRecord);
  h.textSize = sizeof(WindowText);
  h.highWater = 0;
  h.lastClaimedSlot = 0;
  h.nextRaised = 1;
  std::atomic_thread_fence(std::memory_order_release);
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  return true;
}

// A table of another version, left by programs of that version that have
// all ended (say, from before an update), would keep this desktop closed
// until the user logs out; when no slot of it is held it is only old
// records, and it is cleared to be laid out anew. The caller holds the
// writers' lock.
bool DesktopTable::clearUnusedOtherVersion() {
  TableHeader& h = header();
  if (!isWritable() || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 1;
  lock.l_len = kSlotCount - 1;
  if (fcntl(fd_, F_OFD_GETLK, &lock) != 0 || lock.l_type != F_UNLCK) return false;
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
  if (base_ != nullptr) munmap(base_, kTableBytes);
  base_ = nullptr;
  std::fill(std::begin(ownSlots_), std::end(ownSlots_), false);
  watch_.forgetAll();
}

bool DesktopTable::isIntact() const {
  if (base_ == nullptr) return false;
  struct stat info {};
  if (fstat(fd_, &info) == 0 && static_cast<size_t>(info.st_size) >= kTableBytes) return true;
  if (!cutShortLogged_) logDesktop(shown_ + " was cut short by another process; its windows are out of reach");
  cutShortLogged_ = true;
  return false;
}

DesktopTable::WriteLock::WriteLock(DesktopTable& table) : table_(table) {
  if (!table.isMapped() || !table.isWritable()) return;
  if (!lockByte(table.fd_, kWriteLockByte, F_WRLCK, true)) return;
  held_ = table.isIntact();
  if (!held_) lockByte(table.fd_, kWriteLockByte, F_UNLCK, false);
}

DesktopTable::WriteLock::~WriteLock() {
  if (held_) lockByte(table_.fd_, kWriteLockByte, F_UNLCK, false);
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
  if (slot < 1 || slot >= kSlotCount || !isWritable() || !lockByte(fd_, slot, F_WRLCK, false)) return false;
  ownSlots_[slot] = true;
  return true;
}

void DesktopTable::dropSlot(int slot) {
  if (slot < 1 || slot >= kSlotCount || !ownSlots_[slot]) return;
  lockByte(fd_, slot, F_UNLCK, false);
  ownSlots_[slot] = false;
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
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    const uint32_t before = sequence.load(std::memory_order_acquire);
    if ((before & 1u) != 0) {
      if (attempt >= kSpinsBeforeYield) sched_yield();
      continue;
    }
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
