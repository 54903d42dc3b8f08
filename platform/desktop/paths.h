// The names inside a desktop directory, in one place.
#pragma once

#include <string>

namespace layer::desktop {

inline const char* const kSlotsName = "slots";
inline const char* const kWindowsName = "windows";
inline const char* const kSlotLockName = "slots.lock";
inline const char* const kAtomTableName = "atoms";

inline std::string slotRecordName(int slot) { return std::to_string(slot); }
inline std::string endpointName(int slot) { return "ep-" + std::to_string(slot); }

// The endpoint of a slot in a desktop given by its path (for tests, which
// reach a program's endpoint from outside).
inline std::string endpointPath(const std::string& desktop, int slot) { return desktop + "/" + endpointName(slot); }

}  // namespace layer::desktop
