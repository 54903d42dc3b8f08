// The row of six indicators that shows which processor flags the last
// operation left set: C, P, Z, S, O and A.
#pragma once

#include <windows.h>

// The flags left by the last operation that reached the operations library,
// in the x86 EFLAGS layout; 0 at start. Only the dispatcher writes it.
extern DWORD flagsWord;

// Empties all six indicators.
void clearFlags();

// Marks with "X" each indicator whose flag is set in flagsWord. It never
// empties an indicator, so clearFlags must come first.
void showFlags();
