// The atom table of registered window messages, shared by every process of
// the desktop: one file of "number name" lines, read and extended under an
// exclusive lock so that two processes registering the same new name at the
// same moment still get one number. Without a desktop, a table in memory.
#pragma once

#include <windows.h>

#include <string>

namespace layer::desktop {

constexpr UINT kFirstAtom = 0xC000;
constexpr UINT kLastAtom = 0xFFFF;
constexpr size_t kMaxAtomName = 255;

// True for a name an atom may have: 1 to 255 bytes, no line breaks.
bool isValidAtomName(const char* name);

// The shared number of `name` (compared without regard to ASCII case); the
// table open at `tableFd` gets the name when it is new. 0 on failure.
UINT registerAtomInFile(int tableFd, const char* name);

// The same for a process without a desktop.
UINT registerAtomInMemory(const char* name);

}  // namespace layer::desktop
