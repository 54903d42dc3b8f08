// CreateProcessA. The program to run is the application name, or else the
// first token of the command line; a bare name is looked for, without
// regard to case and with or without ".exe", in the caller's own directory
// and then along PATH. The current directory is deliberately not searched:
// a program dropped there must not be started in place of the one meant.
// The child runs detached (a double fork and a new session), so nobody has
// to wait for it; a program that cannot be found or started makes the call
// return FALSE and changes nothing.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/modules.h"

namespace layer {
namespace {

constexpr const char* kExecutableSuffix = ".exe";
constexpr int kExecFailedStatus = 127;
// The start-up record of a 32-bit program is 68 bytes and that of a 64-bit
// one larger; the layer reads none of its fields, so it takes either.
constexpr DWORD kSmallestStartupInfoSize = 68;

// Splits a command line the usual way: blanks separate tokens, double quotes
// group them, and the quotes themselves are dropped.
std::vector<std::string> splitCommandLine(const char* line) {
  std::vector<std::string> tokens;
  std::string current;
  bool quoted = false, inToken = false;
  for (const char* p = line; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      inToken = true;
    } else if ((*p == ' ' || *p == '\t') && !quoted) {
      if (inToken) tokens.push_back(current);
      current.clear();
      inToken = false;
    } else {
      current += *p;
      inToken = true;
    }
  }
  if (inToken) tokens.push_back(current);
  return tokens;
}

bool isRunnableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool endsWithExe(const std::string& name) {
  size_t n = std::strlen(kExecutableSuffix);
  return name.size() > n && lstrcmpiA(name.c_str() + name.size() - n, kExecutableSuffix) == 0;
}

// The runnable entry of `directory` that `name` stands for, or "".
std::string findInDirectory(const std::string& directory, const std::string& name) {
  std::string stem = endsWithExe(name) ? name.substr(0, name.size() - std::strlen(kExecutableSuffix)) : name;
  for (const std::string& candidate : {name, stem, stem + kExecutableSuffix}) {
    std::string full = directory + "/" + candidate;
    if (isRunnableFile(full)) return full;
  }
  // Not under that exact spelling: compare the directory's entries ignoring case.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
  if (!dir) return "";
  while (dirent* entry = readdir(dir.get())) {
    std::string entryName = entry->d_name;
    bool same = lstrcmpiA(entryName.c_str(), name.c_str()) == 0 || lstrcmpiA(entryName.c_str(), stem.c_str()) == 0;
    if (same && isRunnableFile(directory + "/" + entryName)) return directory + "/" + entryName;
  }
  return "";
}

std::string findProgram(const std::string& name) {
  if (name.empty()) return "";
  if (name.find_first_of("\\/:") != std::string::npos) {
    std::string path;
    return mapDrivePath(name, path) && isRunnableFile(path) ? path : "";
  }
  std::string found = findInDirectory(programDirectory(), name);
  if (!found.empty()) return found;
  const char* searchPath = std::getenv("PATH");
  std::string rest = searchPath ? searchPath : "";
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(':', start);
    if (end == std::string::npos) end = rest.size();
    std::string directory = rest.substr(start, end - start);
    // An empty or relative PATH entry means the current directory: skipped.
    if (!directory.empty() && directory[0] == '/') {
      found = findInDirectory(directory, name);
      if (!found.empty()) return found;
    }
    start = end + 1;
  }
  return "";
}

// Starts `path` detached; its process id, or -1 with errno set.
pid_t startDetached(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  pid_t middle = fork();
  if (middle < 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (middle == 0) {
    // Only async-signal-safe calls from here on.
    setsid();
    pid_t child = fork();
    if (child != 0) _exit(child < 0 ? kExecFailedStatus : 0);
    pid_t self = getpid();
    (void)!write(report[1], &self, sizeof self);
    execv(path.c_str(), argv.data());
    int error = errno;
    (void)!write(report[1], &error, sizeof error);
    _exit(kExecFailedStatus);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {}
  pid_t child = -1;
  int error = 0;
  ssize_t got = read(report[0], &child, sizeof child);
  ssize_t failed = got == sizeof child ? read(report[0], &error, sizeof error) : 0;
  close(report[0]);
  if (got != sizeof child) return -1;
  if (failed == sizeof error) {
    errno = error;
    return -1;
  }
  return child;
}

}  // namespace
}  // namespace layer

using namespace layer;

BOOL WINAPI CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                           BOOL, DWORD, LPVOID, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                           LPPROCESS_INFORMATION processInformation) {
  if (startupInfo == nullptr || startupInfo->cb < kSmallestStartupInfoSize || processInformation == nullptr ||
      (applicationName == nullptr && commandLine == nullptr) || currentDirectory != nullptr) {
    // A current directory would need mapping onto the drive; no caller asks for one.
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::string> tokens = splitCommandLine(commandLine ? commandLine : "");
  std::string name = applicationName ? applicationName : (tokens.empty() ? "" : tokens.front());
  std::vector<std::string> arguments;
  if (!tokens.empty()) arguments.assign(tokens.begin() + (applicationName ? 0 : 1), tokens.end());
  std::string path = findProgram(name);
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  pid_t child = startDetached(path, arguments);
  if (child < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The handles only need to be non-null: the caller may close them, nothing more.
  processInformation->hProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(child));
  processInformation->hThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(child));
  processInformation->dwProcessId = static_cast<DWORD>(child);
  processInformation->dwThreadId = static_cast<DWORD>(child);
  return TRUE;
}
