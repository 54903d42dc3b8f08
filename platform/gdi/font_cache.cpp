// The font cache file: see font_cache.h. The layout, little-endian:
//
//   header   "DLGFONT" NUL, u32 format, u32 payload size, u64 payload hash
//   payload  the key (environment, stamped files, fontconfig version,
//            renderer),
//            then u32 count and that many fonts, each u32 size + record
//   record   request, font file, metrics, 256 glyph boxes, u32 n, coverage
//
// Everything read is bounds-checked and the payload's hash must match, so
// a damaged or foreign file is rejected before anything points into it.

#include "gdi/font_cache.h"

#include "gdi/font_cache_key.h"
#include "gdi/font_cache_format.h"

#include <fcntl.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <cstdlib>
#include <cstring>

namespace layer {

namespace {

constexpr const char* kCacheDirectory = "/dlgtools";
constexpr const char* kCacheFilePrefix = "fonts-";
constexpr mode_t kPrivateDirectoryMode = 0700;
// Far more than any program's fonts take; anything larger is not ours.
constexpr size_t kMaxCacheFile = 8u << 20;
// The programs use a handful of fonts; one that makes ever more keeps only
// the newest in the file, which so stays small and quick to rewrite.
constexpr size_t kMaxCachedFonts = 32;
// Cache files of other renderers (older builds, other versions installed
// beside this one) are kept a while, in case that build runs again, then
// pruned: at most this many, none unused for longer than a month. A file in
// use is touched once a day, so a reader that never writes keeps its file.
constexpr size_t kKeptOtherFiles = 3;
constexpr time_t kUnusedFileSeconds = 30L * 24 * 60 * 60;
constexpr time_t kTouchAfterSeconds = 24L * 60 * 60;
// A temporary file older than this was left by a writer that died.
constexpr time_t kAbandonedTemporarySeconds = 10 * 60;

struct CachedEntry {
  FontRequest request;
  std::string_view record;  // inside CacheState::bytes
};

// What this process read from the file, and what it rendered since.
struct CacheState {
  bool opened = false;
  // The file as read at the first lookup. Fonts found in the cache point
  // into it, so it is never changed or freed before closeFontCache().
  std::string bytes;
  std::vector<CachedEntry> entries;  // only when the key held
  std::vector<std::pair<FontRequest, std::string>> rendered;
};

CacheState& state() {
  static CacheState instance;
  return instance;
}

std::string cacheBase() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return cache;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache";
  return {};
}

std::string cacheDirectory() {
  const std::string base = cacheBase();
  return base.empty() ? base : base + kCacheDirectory;
}

// Reads the whole file into `bytes`; false when it is not a plain file of
// this user's of a sane size, or cannot be read. The file is read, not
// mapped: it is a few tens of kilobytes, and a copy cannot be cut short or
// changed under the glyphs by whoever truncates or rewrites the file later.
// O_NONBLOCK: a FIFO planted at the name is refused at once instead of
// waiting for a writer.
bool readFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_size > 0 &&
            static_cast<size_t>(info.st_size) <= kMaxCacheFile;
  if (ok) {
    // One byte more than the size says: a file that grew while it was read
    // is being written over, and is left alone this time.
    bytes.resize(static_cast<size_t>(info.st_size) + 1);
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ok = ok && done == static_cast<size_t>(info.st_size);
    bytes.resize(ok ? done : 0);
  }
  // Touched now and then while it is used, so pruning keeps it.
  if (ok && time(nullptr) - info.st_mtim.tv_sec > kTouchAfterSeconds) futimens(fd, nullptr);
  close(fd);
  return ok;
}

// The fonts of a file whose key still holds, pointing into `bytes`.
std::vector<CachedEntry> entriesOf(std::string_view bytes) {
  FontCacheKey key;
  std::vector<std::pair<FontRequest, std::string_view>> records;
  if (!parseCacheFile(bytes, key, records) || !fontCacheKeyHolds(key)) return {};
  std::vector<CachedEntry> entries;
  for (auto& [request, record] : records) entries.push_back({std::move(request), record});
  return entries;
}

void openCache(CacheState& cache) {
  cache.opened = true;
  const std::string path = fontCachePath();
  if (path.empty() || !readFile(path, cache.bytes)) return;
  cache.entries = entriesOf(cache.bytes);
}

bool makeDirectory(const std::string& path) {
  return mkdir(path.c_str(), kPrivateDirectoryMode) == 0 || errno == EEXIST;
}

bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The cache's directory, made when missing; false when it cannot be.
bool makeCacheDirectory() {
  const std::string base = cacheBase();
  return makeDirectory(base) && makeDirectory(base + kCacheDirectory);
}

// Writes the file beside its final name and renames it into place.
void replaceFile(const std::string& path, const std::string& bytes) {
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return;
  const bool written = writeAll(fd, bytes);
  if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) unlink(temporary.c_str());
}

// Removes the cache files of other renderers that went unused (see
// kKeptOtherFiles) and temporaries that dead writers left.
void pruneCacheDirectory(const std::string& directory, const std::string& ownName) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return;
  const time_t now = time(nullptr);
  std::vector<std::pair<time_t, std::string>> others;
  while (const dirent* item = readdir(listing)) {
    const std::string name = item->d_name;
    if (name.rfind(kCacheFilePrefix, 0) != 0 || name == ownName) continue;
    struct stat info {};
    if (fstatat(dirfd(listing), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    const time_t age = now - info.st_mtim.tv_sec;
    if (name.find('.') != std::string::npos) {
      if (age > kAbandonedTemporarySeconds) unlinkat(dirfd(listing), name.c_str(), 0);
    } else if (age > kUnusedFileSeconds) {
      unlinkat(dirfd(listing), name.c_str(), 0);
    } else {
      others.emplace_back(info.st_mtim.tv_sec, name);
    }
  }
  if (others.size() > kKeptOtherFiles) {
    std::sort(others.begin(), others.end(), std::greater<>());
    for (size_t i = kKeptOtherFiles; i < others.size(); ++i) unlinkat(dirfd(listing), others[i].second.c_str(), 0);
  }
  closedir(listing);
}

}  // namespace

std::string fontCachePath() {
  const std::string directory = cacheDirectory();
  if (directory.empty()) return {};
  return directory + "/" + kCacheFilePrefix + rendererIdentity();
}

bool findCachedFont(const FontRequest& request, FontData& data) {
  CacheState& cache = state();
  if (!cache.opened) openCache(cache);
  for (const CachedEntry& entry : cache.entries) {
    if (entry.request == request) return readFontRecord(entry.record, data);
  }
  return false;
}

void storeCachedFont(const FontRequest& request, const FontData& data) {
  CacheState& cache = state();
  if (!cache.opened) openCache(cache);
  const std::string path = fontCachePath();
  // The directory comes first: making it may touch a directory the key stamps.
  if (path.empty() || !makeCacheDirectory()) return;
  cache.rendered.emplace_back(request, writeFontRecord(request, data));
  if (cache.rendered.size() > kMaxCachedFonts) cache.rendered.erase(cache.rendered.begin());

  // The other program may have added fonts since this one started: the
  // file is read again, and what it holds now is kept beside what was
  // rendered here (the newest last; a request rendered here replaces the
  // file's record of it). A record that does not read is left out.
  std::string current;
  std::vector<CachedEntry> kept;
  if (readFile(path, current)) kept = entriesOf(current);
  if (kept.empty()) kept = cache.entries;
  std::vector<std::string_view> records;
  std::vector<std::string> fontFiles;
  auto take = [&](std::string_view record) {
    FontData font;
    if (!readFontRecord(record, font)) return;
    records.push_back(record);
    if (!font.file.empty()) fontFiles.push_back(font.file);
  };
  for (const CachedEntry& entry : kept) {
    bool replaced = false;
    for (const auto& [renderedRequest, record] : cache.rendered)
      replaced = replaced || renderedRequest == entry.request;
    if (!replaced) take(entry.record);
  }
  for (const auto& [renderedRequest, record] : cache.rendered) take(record);
  if (records.size() > kMaxCachedFonts) {
    records.erase(records.begin(), records.end() - kMaxCachedFonts);
    fontFiles.clear();
    for (std::string_view record : records) {
      FontData font;
      if (readFontRecord(record, font) && !font.file.empty()) fontFiles.push_back(font.file);
    }
  }
  replaceFile(path, writeCacheFile(currentFontCacheKey(fontFiles), records));
  pruneCacheDirectory(cacheDirectory(), kCacheFilePrefix + rendererIdentity());
}

void closeFontCache() { state() = CacheState{}; }

}  // namespace layer
