// What a cached font depends on, recorded so a later start can tell in a
// few stat() calls, without starting fontconfig, whether the cache still
// holds what fontconfig and FreeType would give: the environment fontconfig
// reads, and the identity of every configuration file and directory it
// read, every font directory it scans, the font files drawn from and the two
// libraries, and the renderer's own code, named by a hash of its sources
// made at build time (not the program's file: both programs share a cache).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace layer {

// A file's identity as stat() gives it; a missing file is a stamp too, so
// that its appearance is noticed.
struct FileStamp {
  bool present = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedSeconds = 0;
  uint32_t modifiedNanoseconds = 0;
  int64_t changedSeconds = 0;
  uint32_t changedNanoseconds = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct StampedPath {
  std::string path;
  FileStamp stamp;
};

struct EnvironmentValue {
  std::string name;
  bool present = false;
  std::string value;
};

struct FontCacheKey {
  std::vector<EnvironmentValue> environment;
  std::vector<StampedPath> files;
  uint32_t fontconfigVersion = 0;
  std::string renderer;  // rendererIdentity() of the code that wrote it
};

// The renderer's identity: the same in every program built from the same
// font code, different whenever that code changes.
std::string rendererIdentity();

FileStamp stampOf(const std::string& path);

// The key as things stand now, for a cache holding fonts drawn from
// `fontFiles`. Starts fontconfig to ask what it read.
FontCacheKey currentFontCacheKey(const std::vector<std::string>& fontFiles);

// Whether a recorded key still holds: same environment, every stamp
// unchanged. Does not start fontconfig.
bool fontCacheKeyHolds(const FontCacheKey& key);

}  // namespace layer
