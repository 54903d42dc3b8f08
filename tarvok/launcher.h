// The Tools menu's launcher: starts Quorvex or Pellix as a process of its
// own, without waiting for it or watching it.
#pragma once

#include <windows.h>

// The program codes of the two menu items.
enum ProgramCode : int {
  QuorvexProgram = 50,
  PellixProgram = 51,
};

// Starts the program of `code`; a program that cannot start changes nothing
// and shows nothing.
void launchProgram(int code);
