// The names inside a desktop directory, in one place.
#pragma once

#include <string>

namespace layer::desktop {

inline std::string slotsDirectory(const std::string& desktop) { return desktop + "/slots"; }
inline std::string windowsDirectory(const std::string& desktop) { return desktop + "/windows"; }
inline std::string slotLockPath(const std::string& desktop) { return desktop + "/slots.lock"; }
inline std::string atomTablePath(const std::string& desktop) { return desktop + "/atoms"; }
inline std::string slotRecordPath(const std::string& desktop, int slot) {
  return slotsDirectory(desktop) + "/" + std::to_string(slot);
}
inline std::string endpointPath(const std::string& desktop, int slot) {
  return desktop + "/ep-" + std::to_string(slot);
}

}  // namespace layer::desktop
