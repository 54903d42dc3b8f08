#include "launcher.h"

namespace {

// Room for either command line and its terminator.
constexpr int kCommandLineSize = 20;
constexpr char kQuorvexCommandLine[] = "Quorvex.exe";
constexpr char kPellixCommandLine[] = "Pellix.exe";

}  // namespace

void launchProgram(int code) {
  char commandLine[kCommandLineSize] = {};
  if (code == QuorvexProgram) lstrcpyA(commandLine, kQuorvexCommandLine);
  if (code == PellixProgram) lstrcpyA(commandLine, kPellixCommandLine);

  // The record's own size, everything else zero: no desktop, title,
  // position or show flags.
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // The bare name is looked up in the usual order, the calculator's own
  // directory first; environment and current directory are the calculator's.
  CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process);
  // The started program is not watched, so its handles are not kept.
  if (process.hThread != NULL) CloseHandle(process.hThread);
  if (process.hProcess != NULL) CloseHandle(process.hProcess);
}
