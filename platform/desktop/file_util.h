// File helpers for the desktop directory. Everything in it is opened
// relative to a directory descriptor, without following a link at the end of
// the name, and checked through the new descriptor before use: a link, a
// directory where a file belongs, a FIFO or a file of another user is
// refused, and never waited on.
#pragma once

#include <string>

namespace layer::desktop {

// Opens the regular file `name` under `dirFd` with `flags` (O_CREAT makes it
// with mode 0600). -1 on failure, and `error` says why in one line, naming
// the file as `shown`; errno stays what the opening failed with.
int openFileAt(int dirFd, const std::string& name, int flags, const std::string& shown, std::string& error);

// Opens the directory `name` under `dirFd` (AT_FDCWD for an absolute name),
// with CreateWhenMissing creating it with mode 0700 first, and checks that
// it is a real directory of this user with no permission for group or others.
enum class Creation { CreateWhenMissing, ExistingOnly };
int openDirectoryAt(int dirFd, const std::string& name, const std::string& shown, Creation creation,
                    std::string& error);

}  // namespace layer::desktop
