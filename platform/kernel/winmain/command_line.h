// What a program's command line asks for before the program itself starts.
// The programs take no arguments of their own: their WinMain sees an empty
// command line. The layer answers --help (or -h) and --version itself, on
// standard output and without a display or a desktop, and refuses anything
// else with a message on standard error, so a mistyped option never opens
// a window. "--" ends the options, as on every Linux command line.
#pragma once

#include <cstdio>
#include <string>

namespace layer {

// Who the program is, for its help and version texts. A program's build
// describes it (dlg_describe_program in this folder's CMakeLists.txt); a
// program that is not described is named after its file.
struct ProgramDescription {
  const char* name;     // as typed on the command line: "tarvok"
  const char* summary;  // one paragraph: what the program is for
};

enum class StartDecision { RunProgram, ExitNow };

struct StartAnswer {
  StartDecision decision = StartDecision::RunProgram;
  int exitStatus = 0;
  // What follows "--", joined by spaces: the command line WinMain sees, which
  // the programs ignore as Windows programs ignore arguments they do not take.
  std::string commandLine;
};

// The program's name as its messages give it: the described name, else the
// last part of argv[0].
std::string programNameFrom(int argc, const char* const argv[], const ProgramDescription& program);

// The exit status of a command line that cannot be used.
constexpr int kUsageExitStatus = 2;

// Reads the command line; prints the help, the version or the complaint.
StartAnswer answerCommandLine(int argc, const char* const argv[], const ProgramDescription& program, FILE* out,
                              FILE* err);

}  // namespace layer
