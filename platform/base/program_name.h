// The name the layer signs its messages with. Every line the layer writes on
// standard error starts with the program's own name ("tarvok: ..."), as Linux
// programs do, so a person who started several can tell who is speaking.
#pragma once

#include <cstdarg>

namespace layer {

// Set once by the program's main(), before anything of the layer speaks.
void setProgramName(const char* name);

// The name given to setProgramName, else the name of the program's file.
const char* programName();

// Writes "<program>: <formatted text>\n" on standard error in one write.
[[gnu::format(printf, 1, 2)]] void printNotice(const char* format, ...);

}  // namespace layer
