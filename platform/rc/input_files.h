// Where the compiler reads what a script names: the script itself, the
// headers it includes and the pictures of its BITMAP and ICON statements.
//
// The build reads them from disk (DiskFiles); the fuzz tests hand the
// compiler a fixed set of texts instead, so a run never touches the disk.
// Either way only regular files of a bounded size are read: a device such as
// /dev/zero would never end, a FIFO would block the build, and a directory
// has no text at all. One InputFiles serves a whole run and keeps its
// budget of files and bytes (compile_limits.h).
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "diagnostics.h"

namespace rc {

class InputFiles {
 public:
  virtual ~InputFiles() = default;
  // Whether the path names anything at all. A lookup never opens the file,
  // so searching the include path cannot block on a FIFO.
  virtual bool exists(const std::string& path) const = 0;
  // The whole content of the regular file at `path`. Anything else, a file
  // that cannot be read or one past the limits fails at `pos`; `what` says
  // what the file was wanted for ("include file").
  std::string read(const std::string& path, const SourcePos& pos, const char* what);

 protected:
  // Reads one file; refuses, at `pos`, anything but a regular file and
  // content longer than kMaxInputFileBytes.
  virtual std::string readWhole(const std::string& path, const SourcePos& pos, const char* what) const = 0;
  [[noreturn]] static void failTooLarge(const std::string& path, const SourcePos& pos, const char* what);

 private:
  size_t filesRead_ = 0;
  size_t bytesRead_ = 0;
};

class DiskFiles : public InputFiles {
 public:
  bool exists(const std::string& path) const override;

 protected:
  std::string readWhole(const std::string& path, const SourcePos& pos, const char* what) const override;
};

// A fixed set of texts under their paths.
class MemoryFiles : public InputFiles {
 public:
  void add(const std::string& path, std::string content) { files_[path] = std::move(content); }
  bool exists(const std::string& path) const override { return files_.count(path) != 0; }

 protected:
  std::string readWhole(const std::string& path, const SourcePos& pos, const char* what) const override;

 private:
  std::map<std::string, std::string> files_;
};

}  // namespace rc
