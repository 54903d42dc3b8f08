/*
 * Reads input files for the compiler under limits on their number, their single size and their
 * total size. The public read() keeps the running totals and calls the virtual readWhole(), which
 * fetches one file from disk or from the in-memory map and enforces the limit per file. Failures
 * leave through failAt with the position that asked for the file.
 */
#include "input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "compile_limits.h"

namespace rc {
namespace {

constexpr size_t kReadChunkBytes = 64 * 1024;

// Owns an open descriptor and closes it on every way out of readWhole, including the errors thrown
// there. Copying is ruled out because two owners would close the same number twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

const char* describeFileType(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

std::string describeFile(const char* what, const std::string& path) { return std::string(what) + " '" + path + "'"; }

}  // namespace

std::string InputFiles::read(const std::string& path, const SourcePos& pos, const char* what) {
  // Counted before the read and without regard to the path, so a header that keeps including
  // itself runs into this limit.
  if (++filesRead_ > kMaxInputFiles) {
    failAt(pos,
           "too many files read (more than " + std::to_string(kMaxInputFiles) + "); does a header include itself?");
  }
  std::string content = readWhole(path, pos, what);
  // The total is checked after the read, so it can be passed by one file at most, and that file's
  // size is itself bounded.
  bytesRead_ += content.size();
  if (bytesRead_ > kMaxInputBytes) {
    failAt(pos, "the files read are too large together (more than " + std::to_string(kMaxInputBytes) + " bytes)");
  }
  return content;
}

void InputFiles::failTooLarge(const std::string& path, const SourcePos& pos, const char* what) {
  failAt(pos, describeFile(what, path) + " is too large (more than " + std::to_string(kMaxInputFileBytes) + " bytes)");
}

bool DiskFiles::exists(const std::string& path) const {
  // True for directories and FIFOs as well; it is readWhole that refuses those.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string DiskFiles::readWhole(const std::string& path, const SourcePos& pos, const char* what) const {
  // Without O_NONBLOCK, opening a FIFO for reading waits for a writer, and
  // the build would hang before the type check below could refuse it.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) failAt(pos, "cannot open " + describeFile(what, path) + ": " + std::strerror(errno));
  struct stat info {};
  // Asks about the open descriptor, not the path, so the checks hold for the very file that is
  // read even if the path is replaced meanwhile.
  if (::fstat(file.get(), &info) != 0) {
    failAt(pos, "cannot read " + describeFile(what, path) + ": " + std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    failAt(pos, "cannot read " + describeFile(what, path) + ": it is " + describeFileType(info.st_mode) +
                    ", not a regular file");
  }
  if (static_cast<unsigned long long>(info.st_size) > kMaxInputFileBytes) failTooLarge(path, pos, what);
  // Read to the end rather than trusting the size: a file may grow while it
  // is read, and some report no size at all.
  std::string content;
  content.reserve(static_cast<size_t>(info.st_size));
  char chunk[kReadChunkBytes];
  for (;;) {
    ssize_t count = ::read(file.get(), chunk, sizeof chunk);
    // A signal arrived before any data did; the read is simply repeated.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) failAt(pos, "cannot read " + describeFile(what, path) + ": " + std::strerror(errno));
    if (count == 0) return content;
    // Tested before appending, so content never grows past the limit.
    if (content.size() + static_cast<size_t>(count) > kMaxInputFileBytes) failTooLarge(path, pos, what);
    content.append(chunk, static_cast<size_t>(count));
  }
}

std::string MemoryFiles::readWhole(const std::string& path, const SourcePos& pos, const char* what) const {
  // Paths are compared as plain text: "a.h" and "./a.h" are different entries.
  auto file = files_.find(path);
  if (file == files_.end()) failAt(pos, "cannot open " + describeFile(what, path));
  if (file->second.size() > kMaxInputFileBytes) failTooLarge(path, pos, what);
  return file->second;
}

}  // namespace rc
