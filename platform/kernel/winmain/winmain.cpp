// The layer's start-up for programs: main() answers --help and --version
// (command_line.cpp) before anything of the layer starts, opens the display
// (a program without one says so and ends with status 1 before it joins the
// desktop), then calls the program's WinMain with its instance handle and
// returns what WinMain returns as the exit status, after the process has
// left the desktop.
#include <windows.h>

#include <string>

#include "base/program_name.h"
#include "desktop/desktop.h"
#include "display/display.h"
#include "kernel/winmain/command_line.h"

// A described program's build defines this (see CMakeLists.txt); the weak
// one stands in for programs that are not described, such as test peers.
[[gnu::weak]] extern const layer::ProgramDescription dlgProgramDescription = {nullptr, nullptr};

int main(int argc, char** argv) {
  const std::string name = layer::programNameFrom(argc, argv, dlgProgramDescription);
  layer::setProgramName(name.c_str());
  layer::StartAnswer answer = layer::answerCommandLine(argc, argv, dlgProgramDescription, stdout, stderr);
  if (answer.decision == layer::StartDecision::ExitNow) return answer.exitStatus;
  layer::display();
  int status = WinMain(GetModuleHandleA(nullptr), nullptr, answer.commandLine.data(), SW_SHOWNORMAL);
  layer::desktop::disconnect();
  return status;
}
