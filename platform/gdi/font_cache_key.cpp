// The font cache's key: see font_cache_key.h.

#include "gdi/font_cache_key.h"

#include "gdi/font_render.h"

#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <cstdlib>
#include <set>

namespace layer {

namespace {

// What fontconfig's answer depends on besides its files: where it looks for
// its configuration and fonts, and the languages it prefers.
constexpr const char* kEnvironmentNames[] = {
    "FONTCONFIG_FILE",
    "FONTCONFIG_PATH",
    "FONTCONFIG_SYSROOT",
    "HOME",
    "XDG_CONFIG_HOME",
    "XDG_DATA_HOME",
    "XDG_DATA_DIRS",
    "FC_LANG",
    "LC_ALL",
    "LC_CTYPE",
    "LANG",
};

// The running program: the glyphs it renders depend on its own code too.
constexpr const char* kProgramPath = "/proc/self/exe";

EnvironmentValue environmentValue(const char* name) {
  EnvironmentValue value{name, false, {}};
  if (const char* text = std::getenv(name)) {
    value.present = true;
    value.value = text;
  }
  return value;
}

// The file a library function was loaded from, if the loader knows.
void addLibraryOf(const void* function, std::set<std::string>& paths) {
  Dl_info info{};
  if (dladdr(function, &info) != 0 && info.dli_fname && info.dli_fname[0] == '/') paths.insert(info.dli_fname);
}

std::string parentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// The places a user's own configuration would be read from, whether or not
// there is any yet: creating one must be noticed as well.
void addUserConfigPlaces(std::set<std::string>& paths) {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/')
    paths.insert(std::string(config) + "/fontconfig");
  else if (home && home[0] == '/')
    paths.insert(std::string(home) + "/.config/fontconfig");
  if (home && home[0] == '/') {
    paths.insert(std::string(home) + "/.fonts.conf");
    paths.insert(std::string(home) + "/.fonts.conf.d");
  }
}

}  // namespace

FileStamp stampOf(const std::string& path) {
  struct stat info {};
  FileStamp stamp;
  if (stat(path.c_str(), &info) != 0) return stamp;
  stamp.present = true;
  stamp.device = static_cast<uint64_t>(info.st_dev);
  stamp.inode = static_cast<uint64_t>(info.st_ino);
  stamp.size = static_cast<uint64_t>(info.st_size);
  stamp.modifiedSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
  stamp.modifiedNanoseconds = static_cast<uint32_t>(info.st_mtim.tv_nsec);
  stamp.changedSeconds = static_cast<int64_t>(info.st_ctim.tv_sec);
  stamp.changedNanoseconds = static_cast<uint32_t>(info.st_ctim.tv_nsec);
  return stamp;
}

FontCacheKey currentFontCacheKey(const std::vector<std::string>& fontFiles) {
  FontCacheKey key;
  for (const char* name : kEnvironmentNames) key.environment.push_back(environmentValue(name));
  std::set<std::string> paths(fontFiles.begin(), fontFiles.end());
  // A file added beside a configuration file (a new local.conf, a new
  // snippet in conf.d) changes the directory's stamp.
  for (const std::string& input : fontconfigInputs()) {
    paths.insert(input);
    paths.insert(parentOf(input));
  }
  addUserConfigPlaces(paths);
  addLibraryOf(reinterpret_cast<const void*>(&FcInit), paths);
  addLibraryOf(reinterpret_cast<const void*>(&FT_Init_FreeType), paths);
  paths.insert(kProgramPath);
  for (const std::string& path : paths) key.files.push_back({path, stampOf(path)});
  key.fontconfigVersion = static_cast<uint32_t>(FcGetVersion());
  return key;
}

bool fontCacheKeyHolds(const FontCacheKey& key) {
  if (key.fontconfigVersion != static_cast<uint32_t>(FcGetVersion())) return false;
  if (key.environment.size() != std::size(kEnvironmentNames)) return false;
  for (size_t i = 0; i < key.environment.size(); ++i) {
    const EnvironmentValue now = environmentValue(kEnvironmentNames[i]);
    const EnvironmentValue& then = key.environment[i];
    if (then.name != now.name || then.present != now.present || then.value != now.value) return false;
  }
  bool programSeen = false;
  for (const StampedPath& file : key.files) {
    if (!(stampOf(file.path) == file.stamp)) return false;
    programSeen = programSeen || file.path == kProgramPath;
  }
  // A key that does not name the program is not one this layer wrote.
  return programSeen;
}

}  // namespace layer
