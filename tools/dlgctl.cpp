// dlgctl: the command line of the automation client. Where to start
// reading: main() below reads the options, answers --help and --version
// before anything else is touched, and runs one command or a batch;
// dlgctl_commands.cpp holds the table of commands and their checks, each
// command being one call of dlgclient::Client; command_words.cpp cuts a
// batch line into words.
//
// Exit status: 0 done, 1 failed (one line on standard error says why), 2
// for a command line that makes no sense. An answer that could not be
// written (a full disk, a closed standard output) is a failure too, and so
// is a standard input that cannot be read: a script must never take silence
// for an answer. Only standard C++ here, so that the same source builds on
// every system the client is built for (standard_streams.h holds the one
// thing that differs).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_words.h"
#include "dlgclient.h"
#include "dlgctl_commands.h"
#include "standard_streams.h"

#ifndef DLGCTL_VERSION
#define DLGCTL_VERSION "unknown"
#endif

namespace {

using dlgctl::CommandLine;

// The longest batch line taken in. A command with its caption and text is
// a few hundred bytes; a line beyond this is a mistake (a binary file, a
// runaway generator), and it must not take the memory of the machine.
constexpr size_t kMaxBatchLine = 1024 * 1024;

enum class LineRead { Line, End, TooLong, Unreadable };

// One line of `in` without its line end. A last line without a line end
// still counts. Read a character at a time, so that a NUL byte in a line
// cannot cut it short; a line longer than kMaxBatchLine is read to its end
// but not kept.
LineRead readLine(std::FILE* in, std::string& line) {
  line.clear();
  bool tooLong = false;
  int c = 0;
  while ((c = std::getc(in)) != EOF && c != '\n') {
    if (line.size() < kMaxBatchLine) {
      line += static_cast<char>(c);
    } else {
      tooLong = true;
    }
  }
  if (c == EOF && std::ferror(in)) return LineRead::Unreadable;
  if (tooLong) {
    line.clear();
    return LineRead::TooLong;
  }
  return c == '\n' || !line.empty() ? LineRead::Line : LineRead::End;
}

// Says why a standard stream failed; false, so that callers can return it.
bool streamFailed(const char* what, int error) {
  std::fprintf(stderr, "dlgctl: cannot %s: %s\n", what, std::strerror(error));
  return false;
}

// Pushes out what waits for standard output; false, with a line on standard
// error, when it could not all be written.
// The line is said once: the stream stays failed, and every later flush
// finds it so.
bool flushAnswers() {
  static bool said = false;
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  const int error = errno != 0 ? errno : EIO;
  if (!said) streamFailed("write to standard output", error);
  said = true;
  return false;
}

int usageError(const std::string& problem) {
  std::fprintf(stderr, "dlgctl: %s\n", problem.c_str());
  return dlgctl::kExitUsage;
}

// The desktop is joined only when a command needs it, once per run.
class DesktopSession {
 public:
  explicit DesktopSession(dlgclient::Client& client) : client_(client) {}

  bool join() {
    // dlgctl has no windows for the programs to call on.
    if (!tried_) joined_ = client_.joinDesktop(dlgclient::Client::Presence::CallerOnly);
    tried_ = true;
    // The desktop has already said on standard error why it refused.
    return joined_;
  }

 private:
  dlgclient::Client& client_;
  bool tried_ = false;
  bool joined_ = false;
};

int runOne(DesktopSession& desktop, dlgclient::Client& client, const CommandLine& line, const std::string& prefix) {
  if (dlgctl::joinsDesktop(line) && !desktop.join()) return dlgctl::kExitFailed;
  const int status = dlgctl::runCommand(client, line, prefix);
  // A script reading the answers as they come sees each one at once.
  if (!flushAnswers()) return dlgctl::kExitFailed;
  return status;
}

// Runs the commands of standard input, one a line. Each line reads as the
// same command would on the command line (command_words.h says how it is
// cut into words); a -t of the whole run is the time limit of every line
// that gives none of its own. The run stops at the first command that fails
// unless `keepGoing`; its status is that of the first failure, 0 when none.
int runBatch(DesktopSession& desktop, dlgclient::Client& client, const CommandLine& whole) {
  int status = dlgctl::kExitDone;
  std::string text;
  for (int number = 1;; ++number) {
    const LineRead read = readLine(stdin, text);
    if (read == LineRead::End) break;
    if (read == LineRead::Unreadable) {
      const int error = errno != 0 ? errno : EIO;
      streamFailed(("read line " + std::to_string(number) + " of standard input").c_str(), error);
      return dlgctl::kExitFailed;
    }
    const std::string prefix = "dlgctl: line " + std::to_string(number) + ": ";
    if (read == LineRead::TooLong) {
      std::fprintf(stderr, "%sthe line is longer than %zu bytes; it is left out\n", prefix.c_str(), kMaxBatchLine);
      if (status == dlgctl::kExitDone) status = dlgctl::kExitUsage;
      if (!whole.keepGoing) break;
      continue;
    }
    // A file written on Windows ends its lines with "\r\n".
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const dlgctl::SplitLine split = dlgctl::splitCommandLine(text);
    int lineStatus = dlgctl::kExitDone;
    CommandLine line;
    if (split.problem) {
      std::fprintf(stderr, "%s%s\n", prefix.c_str(), split.problem->c_str());
      lineStatus = dlgctl::kExitUsage;
    } else if (split.words.empty()) {
      continue;
    } else if (auto problem = dlgctl::readCommand(split.words, dlgctl::WordSource::BatchLine, line)) {
      std::fprintf(stderr, "%s%s\n", prefix.c_str(), problem->c_str());
      lineStatus = dlgctl::kExitUsage;
    } else {
      if (!line.timeoutMs) line.timeoutMs = whole.timeoutMs;
      lineStatus = runOne(desktop, client, line, prefix);
      // Answers that cannot be written are lost for every line after too.
      if (std::ferror(stdout)) return dlgctl::kExitFailed;
    }
    if (lineStatus == dlgctl::kExitDone) continue;
    if (status == dlgctl::kExitDone) status = lineStatus;
    if (!whole.keepGoing) break;
  }
  return status;
}

// Answers already failed to go out say so themselves; what is left is a
// failure to say anything at all: standard error is full or closed, which
// only the status can tell.
int finish(int status) {
  if (!flushAnswers() && status == dlgctl::kExitDone) status = dlgctl::kExitFailed;
  if ((std::fflush(stderr) != 0 || std::ferror(stderr)) && status == dlgctl::kExitDone) status = dlgctl::kExitFailed;
  return status;
}

int run(const std::vector<std::string>& words) {
  CommandLine line;
  if (auto problem = dlgctl::readCommand(words, dlgctl::WordSource::ProgramArguments, line)) {
    return usageError(*problem);
  }
  if (line.help) {
    std::fputs(dlgctl::usageText().c_str(), stdout);
    return dlgctl::kExitDone;
  }
  if (line.version) {
    std::printf("dlgctl %s\n", DLGCTL_VERSION);
    return dlgctl::kExitDone;
  }
  dlgclient::Client client;
  DesktopSession desktop(client);
  if (line.batch) return runBatch(desktop, client, line);
  return runOne(desktop, client, line, "dlgctl: ");
}

}  // namespace

int main(int argc, char** argv) {
  dlgctl::holdClosedStandardStreams();
  return finish(run(std::vector<std::string>(argv + 1, argv + argc)));
}
