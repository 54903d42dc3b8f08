// The names inside a desktop directory, in one place.
#pragma once

#include <string>

namespace layer::desktop {

inline const char* const kDesktopTableName = "desktop.table";  // process slots and the window directory
inline const char* const kAtomTableName = "atoms";

inline std::string endpointName(int slot) { return "ep-" + std::to_string(slot); }

// The endpoint of a slot in a desktop given by its path (for tests, which
// reach a program's endpoint from outside).
inline std::string endpointPath(const std::string& desktop, int slot) { return desktop + "/" + endpointName(slot); }

}  // namespace layer::desktop
