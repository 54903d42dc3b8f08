// The font cache file: see font_cache.h. The layout, little-endian:
//
//   header   "DLGFONT" NUL, u32 format, u32 payload size, u64 payload hash
//   payload  the key (environment, stamped files, fontconfig version),
//            then u32 count and that many fonts, each u32 size + record
//   record   request, font file, metrics, 256 glyph boxes, u32 n, coverage
//
// Everything read is bounds-checked and the payload's hash must match, so
// a damaged or foreign file is rejected before anything points into it.

#include "gdi/font_cache.h"

#include "gdi/font_cache_key.h"
#include "gdi/font_cache_format.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace layer {

namespace {

constexpr const char* kCacheDirectory = "/dlgtools";
constexpr const char* kCacheFilePrefix = "/fonts-";
constexpr mode_t kPrivateDirectoryMode = 0700;
// Far more than any program's fonts take; anything larger is not ours.
constexpr size_t kMaxCacheFile = 8u << 20;
// A program uses a handful of fonts; one that makes ever more keeps only
// its newest in the file, which so stays small and quick to rewrite.
constexpr size_t kMaxCachedFonts = 32;

struct CachedEntry {
  FontRequest request;
  std::string_view record;  // inside the mapping
};

// What this process read from the file, and what it rendered since.
struct CacheState {
  bool opened = false;
  const unsigned char* mapping = nullptr;
  size_t mappingSize = 0;
  std::vector<CachedEntry> entries;  // only when the key held
  std::vector<std::pair<FontRequest, std::string>> rendered;
};

void unmap(CacheState& cache) {
  if (cache.mapping) munmap(const_cast<unsigned char*>(cache.mapping), cache.mappingSize);
  cache.mapping = nullptr;
}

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

// Every program (every build of one, too) keeps its own file, named by
// where it lives, so two programs never take turns rewriting one file.
std::string programTag() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0) return "unknown";
  return hexOfHash(hashBytes(std::string_view(path, static_cast<size_t>(length))));
}

void mapFile(CacheState& cache, const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  struct stat info {};
  // Only a plain file of this user's, of a sane size.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_size > 0 &&
      static_cast<size_t>(info.st_size) <= kMaxCacheFile) {
    void* mapped = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
      cache.mapping = static_cast<const unsigned char*>(mapped);
      cache.mappingSize = static_cast<size_t>(info.st_size);
    }
  }
  close(fd);
}

void openCache(CacheState& cache) {
  cache.opened = true;
  const std::string path = fontCachePath();
  if (path.empty()) return;
  mapFile(cache, path);
  if (!cache.mapping) return;
  FontCacheKey key;
  std::vector<std::pair<FontRequest, std::string_view>> records;
  if (!parseCacheFile({reinterpret_cast<const char*>(cache.mapping), cache.mappingSize}, key, records)) return;
  if (!fontCacheKeyHolds(key)) return;
  for (const auto& [request, record] : records) cache.entries.push_back({request, record});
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

}  // namespace

std::string fontCachePath() {
  const std::string base = cacheBase();
  if (base.empty()) return {};
  return base + kCacheDirectory + kCacheFilePrefix + programTag();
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

  // The fonts of the file that still held, then those rendered here, the
  // newest last; a request rendered here replaces the file's record of it.
  std::vector<std::string_view> records;
  for (const CachedEntry& entry : cache.entries) {
    bool replaced = false;
    for (const auto& [renderedRequest, record] : cache.rendered)
      replaced = replaced || renderedRequest == entry.request;
    if (!replaced) records.push_back(entry.record);
  }
  for (const auto& [renderedRequest, record] : cache.rendered) records.push_back(record);
  if (records.size() > kMaxCachedFonts) records.erase(records.begin(), records.end() - kMaxCachedFonts);
  std::vector<std::string> fontFiles;
  for (std::string_view record : records) {
    FontData font;
    if (readFontRecord(record, font) && !font.file.empty()) fontFiles.push_back(font.file);
  }
  replaceFile(path, writeCacheFile(currentFontCacheKey(fontFiles), records));
}

void closeFontCache() {
  CacheState& cache = state();
  unmap(cache);
  cache = CacheState{};
}

}  // namespace layer
