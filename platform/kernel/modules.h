// Modules: the program itself, shared objects loaded by LoadLibraryA, and
// modules built into the layer (comctl32.dll) with their entry points.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace layer {

using BuiltInEntry = std::pair<const char*, FARPROC>;

// Makes LoadLibraryA("<name>") (any case, with or without a directory in
// front of it when it names the system directory) return a module whose
// GetProcAddress answers from `entries`. Registering a name again adds to it.
void registerBuiltInModule(const char* name, std::initializer_list<BuiltInEntry> entries);

// The Linux path a "c:\..." path stands for under the drive root
// (DLG_DRIVE_C, default <directory of the program>/drive_c), each component
// matched without regard to case against what is there. False when the path
// is not on drive c:, names a missing entry, or would leave the drive.
bool mapDrivePath(const std::string& windowsPath, std::string& linuxPath);

// The drive root in use.
std::string driveRoot();

// The directory of the running program (no trailing slash).
std::string programDirectory();

}  // namespace layer
