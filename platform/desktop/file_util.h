// Small file helpers for the desktop directory: whole small files read at
// once, and files replaced atomically so that a reader never sees half of one.
#pragma once

#include <string>

namespace layer::desktop {

// The longest file the desktop reads; anything longer is not one of ours.
constexpr size_t kMaxDesktopFile = 256 * 1024;

bool readSmallFile(const std::string& path, std::string& text);

// Writes a temporary file beside `path` (mode 0600) and renames it over `path`.
bool writeFileAtomically(const std::string& path, const std::string& text);

}  // namespace layer::desktop
