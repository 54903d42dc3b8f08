#include "private_desktop.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

namespace {

// mkdtemp replaces the six X with a unique name.
constexpr char kUniqueSuffix[] = "-XXXXXX";

std::string makeUniqueDirectory(const char* prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + kUniqueSuffix)).string();
  if (mkdtemp(pattern.data()) == nullptr) pattern.clear();
  return pattern;
}

void pointLayerAt(const std::string& directory) {
  setenv("DLG_DISPLAY", "headless", 1);
  setenv("DLG_DESKTOP", directory.c_str(), 1);
}

}  // namespace

void makePrivateDesktop(const char* prefix, std::string& directory) {
  directory = makeUniqueDirectory(prefix);
  ASSERT_FALSE(directory.empty()) << "no private desktop directory for " << prefix;
  pointLayerAt(directory);
}

void removePrivateDesktop(const std::string& directory) {
  std::error_code ignored;
  if (!directory.empty()) std::filesystem::remove_all(directory, ignored);
}

const std::string& processDesktop(const char* prefix) {
  // Kept for the whole run (never destroyed), so the exit handler can still read it.
  static const std::string* directory = new std::string(makeUniqueDirectory(prefix));
  static const bool cleanupRegistered = std::atexit([] { removePrivateDesktop(*directory); }) == 0;
  (void)cleanupRegistered;
  if (!directory->empty()) pointLayerAt(*directory);
  return *directory;
}
