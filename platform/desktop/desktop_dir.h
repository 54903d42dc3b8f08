// Where the desktop lives and whether it can be trusted. The directory holds
// every endpoint, the window directory and the atom table, so it must belong
// to this user and be closed to everyone else: a directory that is not ours,
// or that others may read or write, is refused rather than repaired.
#pragma once

#include <string>

namespace layer::desktop {

// The directory named by DLG_DESKTOP, else a per-user, per-display one:
// $XDG_RUNTIME_DIR/dlgdesktop-<display>, or /tmp/dlgdesktop-<uid>-<display>.
std::string resolveDesktopPath();

// The display part of the default name: DISPLAY with every character other
// than letters, digits, '.', '-' and '_' replaced by '_'; "none" when unset.
std::string sanitizeDisplayName(const char* display);

// Creates the directory (mode 0700) when missing, with its subdirectories,
// and checks it: a real directory (not a link), owned by this user, with no
// permission for group or others. On refusal `error` says why, in one line.
bool prepareDesktopDirectory(const std::string& path, std::string& error);

}  // namespace layer::desktop
