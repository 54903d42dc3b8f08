// The font cache's key: see font_cache_key.h.

#include "gdi/font_cache_key.h"

#include "gdi/font_libraries.h"
#include "gdi/font_render.h"
#include "gdi/renderer_identity.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <set>

namespace layer {

namespace {

// What fontconfig's answer depends on besides its files: where it looks for
// its configuration and fonts, the languages it prefers (languageValue),
// and where the loader looks for the two libraries, which are opened only
// when a font is rendered: the files the key stamps are the ones found
// under the same search.
constexpr const char* kEnvironmentNames[] = {
    "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",       "XDG_CONFIG_HOME",
    "XDG_DATA_HOME",   "XDG_DATA_DIRS",   "LD_LIBRARY_PATH",    "LD_PRELOAD",
};

// The key's entry for the preferred language: named so that no real
// variable can be mistaken for it.
constexpr const char* kLanguageEntry = "(language)";

EnvironmentValue environmentValue(const char* name) {
  EnvironmentValue value{name, false, {}};
  if (const char* text = std::getenv(name)) {
    value.present = true;
    value.value = text;
  }
  return value;
}

const char* nonEmptyVariable(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? text : nullptr;
}

// The language fontconfig prefers, as far as it follows from the
// environment: FC_LANG when set, else the language of the character type
// category (LC_ALL, LC_CTYPE, LANG, the first one set). The programs never
// call setlocale, so that is what fontconfig reads too. Only what changes
// fontconfig's choice goes in: the encoding (".UTF-8") does not, and the C
// and POSIX locales, with or without an encoding, are fontconfig's
// default, the same as none. So switching between C and C.UTF-8 keeps the
// cache warm, and a real change of language still renders afresh.
EnvironmentValue languageValue() {
  EnvironmentValue value{kLanguageEntry, false, {}};
  if (const char* chosen = nonEmptyVariable("FC_LANG")) {
    value.present = true;
    value.value = std::string("FC_LANG ") + chosen;
    return value;
  }
  const char* locale = nonEmptyVariable("LC_ALL");
  if (locale == nullptr) locale = nonEmptyVariable("LC_CTYPE");
  if (locale == nullptr) locale = nonEmptyVariable("LANG");
  if (locale == nullptr) return value;
  std::string name(locale);
  // "language_TERRITORY.encoding@modifier": the encoding goes.
  const size_t dot = name.find('.');
  if (dot != std::string::npos) {
    const size_t at = name.find('@', dot);
    name.erase(dot, at == std::string::npos ? std::string::npos : at - dot);
  }
  if (name.empty() || name == "C" || name == "POSIX") return value;
  value.present = true;
  value.value = name;
  return value;
}

std::vector<EnvironmentValue> currentEnvironment() {
  std::vector<EnvironmentValue> environment;
  for (const char* name : kEnvironmentNames) environment.push_back(environmentValue(name));
  environment.push_back(languageValue());
  return environment;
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
  key.environment = currentEnvironment();
  key.renderer = kRendererIdentity;
  std::set<std::string> paths(fontFiles.begin(), fontFiles.end());
  // A file added beside a configuration file (a new local.conf, a new
  // snippet in conf.d) changes the directory's stamp.
  for (const std::string& input : fontconfigInputs()) {
    paths.insert(input);
    paths.insert(parentOf(input));
  }
  addUserConfigPlaces(paths);
  const FontconfigCalls* fontconfig = fontconfigCalls();
  const FreeTypeCalls* freeType = freeTypeCalls();
  if (fontconfig) addLibraryOf(reinterpret_cast<const void*>(fontconfig->FcInit), paths);
  if (freeType) addLibraryOf(reinterpret_cast<const void*>(freeType->FT_Init_FreeType), paths);
  for (const std::string& path : paths) key.files.push_back({path, stampOf(path)});
  if (fontconfig) key.fontconfigVersion = static_cast<uint32_t>(fontconfig->FcGetVersion());
  return key;
}

bool fontCacheKeyHolds(const FontCacheKey& key) {
  // A key of another renderer is not one this code wrote, whatever it says.
  if (key.renderer != kRendererIdentity) return false;
  // The version is not compared: asking it would load fontconfig, which a
  // warm start must not. Another version is another library file, which
  // the file stamps catch.
  const std::vector<EnvironmentValue> now = currentEnvironment();
  if (key.environment.size() != now.size()) return false;
  for (size_t i = 0; i < now.size(); ++i) {
    const EnvironmentValue& then = key.environment[i];
    if (then.name != now[i].name || then.present != now[i].present || then.value != now[i].value) return false;
  }
  for (const StampedPath& file : key.files) {
    if (!(stampOf(file.path) == file.stamp)) return false;
  }
  return true;
}

std::string rendererIdentity() { return kRendererIdentity; }

}  // namespace layer
