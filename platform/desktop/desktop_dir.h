// Where the desktop lives and whether it can be trusted. The directory holds
// every endpoint, the window directory and the atom table, so it must belong
// to this user and be closed to everyone else: a directory that is not ours,
// or that others may read or write, is refused rather than repaired.
//
// The directory is opened once and checked through its descriptor; every
// file in it is then opened relative to that descriptor, never by path
// again. A directory renamed, replaced or removed after the check therefore
// cannot redirect what this process reads or writes: it keeps working in
// the directory it checked.
#pragma once

#include <string>

namespace layer::desktop {

// The directory named by DLG_DESKTOP, else a per-user, per-display one:
// $XDG_RUNTIME_DIR/dlgdesktop-<display>, or /tmp/dlgdesktop-<uid>-<display>.
std::string resolveDesktopPath();

// The display part of the default name: DISPLAY with every character other
// than letters, digits, '.', '-' and '_' replaced by '_'; "none" when unset.
std::string sanitizeDisplayName(const char* display);

// The desktop directory and its fixed files, held open.
class DesktopDirectory {
 public:
  DesktopDirectory() = default;
  ~DesktopDirectory() { close(); }
  DesktopDirectory(const DesktopDirectory&) = delete;
  DesktopDirectory& operator=(const DesktopDirectory&) = delete;

  // Creates the directory (mode 0700) when missing, with what belongs in
  // it, and checks each piece through its descriptor: the directory is a
  // real directory (not a link, also when the path ends in '/'), owned by
  // this user, with no permission for group or others; its files are
  // regular files of this user. On refusal `error` says
  // what is wrong and where, in one line, and nothing stays open.
  bool open(const std::string& path, std::string& error);
  // The same checks for a process that only looks at the desktop: nothing
  // is created, and the table is opened for reading (it may be missing:
  // then no window is there). A missing directory is refused, as "no
  // desktop".
  bool openForLooking(const std::string& path, std::string& error);
  void close();

  bool isOpen() const { return fd_ >= 0; }
  // The path as it was checked (without trailing slashes), for messages.
  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  int desktopTableFd() const { return desktopTableFd_; }  // -1 when missing (when looking)
  int atomTableFd() const { return atomTableFd_; }

  // A path to `name` in this directory that goes through the descriptor,
  // for the calls that take only a path (binding and connecting sockets).
  std::string reachablePath(const std::string& name) const;

  // `name` shown as a path inside the directory, for messages.
  std::string shownPath(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string reachableBase_;  // "/proc/self/fd/N", or the path without /proc
  bool openChecked(const std::string& path, bool create, std::string& error);

  int fd_ = -1;
  int desktopTableFd_ = -1;
  int atomTableFd_ = -1;
};

// The endpoint of a slot of the opened desktop, reached through its descriptor.
std::string endpointPath(const DesktopDirectory& desktop, int slot);

}  // namespace layer::desktop
