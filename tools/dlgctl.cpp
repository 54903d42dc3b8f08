// dlgctl: the command line of the automation client. Where to start
// reading: main() below reads the options, answers --help and --version
// before anything else is touched, and runs one command or a batch;
// dlgctl_commands.cpp holds the table of commands and their checks, each
// command being one call of dlgclient::Client; command_words.cpp cuts a
// batch line into words.
//
// Exit status: 0 done, 1 failed (one line on standard error says why), 2
// for a command line that makes no sense. Only standard C++ here, so that
// the same source builds on every system the client is built for.
#include <cstdio>
#include <string>
#include <vector>

#include "command_words.h"
#include "dlgclient.h"
#include "dlgctl_commands.h"

#ifndef DLGCTL_VERSION
#define DLGCTL_VERSION "unknown"
#endif

namespace {

using dlgctl::CommandLine;

// One line of `in` without its line end; false at the end of the input. A
// last line without a line end still counts. Read a character at a time, so
// that a NUL byte in a line cannot cut it short.
bool readLine(std::FILE* in, std::string& line) {
  line.clear();
  int c = 0;
  while ((c = std::getc(in)) != EOF) {
    if (c == '\n') return true;
    line += static_cast<char>(c);
  }
  return !line.empty();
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
  std::fflush(stdout);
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
  for (int number = 1; readLine(stdin, text); ++number) {
    // A file written on Windows ends its lines with "\r\n".
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string prefix = "dlgctl: line " + std::to_string(number) + ": ";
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
    }
    if (lineStatus == dlgctl::kExitDone) continue;
    if (status == dlgctl::kExitDone) status = lineStatus;
    if (!whole.keepGoing) break;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  CommandLine line;
  if (auto problem = dlgctl::readCommand(words, dlgctl::WordSource::ProgramArguments, line)) {
    return usageError(*problem);
  }
  if (line.help) {
    std::fputs(dlgctl::usageText().c_str(), stdout);
    return std::fflush(stdout) == 0 ? dlgctl::kExitDone : dlgctl::kExitFailed;
  }
  if (line.version) {
    std::printf("dlgctl %s\n", DLGCTL_VERSION);
    return std::fflush(stdout) == 0 ? dlgctl::kExitDone : dlgctl::kExitFailed;
  }
  dlgclient::Client client;
  DesktopSession desktop(client);
  if (line.batch) return runBatch(desktop, client, line);
  return runOne(desktop, client, line, "dlgctl: ");
}
