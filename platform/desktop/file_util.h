// File helpers for the desktop directory. Everything in it is opened
// relative to a directory descriptor, without following a link at the end of
// the name, and checked through the new descriptor before use: a link, a
// directory where a file belongs, a FIFO or a file of another user is
// refused, and never waited on. Small files are read whole; files are
// replaced atomically so that a reader never sees half of one.
#pragma once

#include <string>

namespace layer::desktop {

// The longest file the desktop reads; anything longer is not one of ours.
constexpr size_t kMaxDesktopFile = 256 * 1024;

// Opens the regular file `name` under `dirFd` with `flags` (O_CREAT makes it
// with mode 0600). -1 on failure, and `error` says why in one line, naming
// the file as `shown`.
int openFileAt(int dirFd, const std::string& name, int flags, const std::string& shown, std::string& error);

// Opens the directory `name` under `dirFd` (AT_FDCWD for an absolute name),
// creating it with mode 0700 when missing, and checks that it is a real
// directory of this user with no permission for group or others.
int openDirectoryAt(int dirFd, const std::string& name, const std::string& shown, std::string& error);

bool readSmallFileAt(int dirFd, const std::string& name, std::string& text);

// Writes a temporary file beside `name` (mode 0600) and renames it over `name`.
bool writeFileAtomicallyAt(int dirFd, const std::string& name, const std::string& text);

// A small file outside the desktop (the process table under /proc).
bool readSmallFile(const std::string& path, std::string& text);

}  // namespace layer::desktop
