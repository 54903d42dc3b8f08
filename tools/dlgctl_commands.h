// dlgctl's commands: the table of what each takes, the checks that turn the
// words of one command into a request (with a message that names the word
// at fault and says why), and running a request through dlgclient::Client.
// The words come from the program's own arguments or from one batch line;
// both go through readCommand, so a batch line means what the same command
// line would mean.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dlgclient.h"

namespace dlgctl {

enum ExitStatus { kExitDone = 0, kExitFailed = 1, kExitUsage = 2 };

struct CommandEntry;

// Where the words come from: a batch line may not use the options that
// only make sense for the whole run.
enum class WordSource { ProgramArguments, BatchLine };

// What the options and words of one command line say.
struct CommandLine {
  const CommandEntry* command = nullptr;  // null for the batch "-" and for --help/--version
  std::vector<std::string> arguments;     // after the command's name
  int id = 0;                             // the checked ID, for commands that take one
  std::optional<int> state;               // check's 0 or 1
  std::optional<std::string> owner;       // --of
  std::optional<int> timeoutMs;           // -t
  bool batch = false;                     // the command is "-"
  bool keepGoing = false;                 // -k
  bool help = false;                      // --help or -h: print the usage
  bool version = false;                   // --version
};

// Reads the words after the program's name (or of one batch line). On a
// mistake it returns the message for standard error, which names the word at
// fault and says why, without the "dlgctl: " in front.
std::optional<std::string> readCommand(const std::vector<std::string>& words, WordSource source, CommandLine& line);

// The text --help prints: the synopsis, the commands, the options and the
// exit statuses.
std::string usageText();

// Whether the command needs to be on the desktop: all do but windows, which
// only looks at it.
bool joinsDesktop(const CommandLine& line);

// Runs one checked command: its answer on standard output, or one line on
// standard error (behind `errorPrefix`) when it fails. Gives the exit status.
int runCommand(dlgclient::Client& client, const CommandLine& line, const std::string& errorPrefix);

}  // namespace dlgctl
