// Reading a program's compiled resources back the way the layer reads them.
#pragma once

#include <cstdint>

#include "kernel/resources.h"

// Dialog template `number` as the layer parses it, empty (with a failed
// expectation) when it is missing or does not parse; `language`, when
// given, receives the resource's language.
layer::DialogTemplate loadDialogTemplate(int number, uint16_t* language = nullptr);

// Checks that icon group `number` is the program's icon the desktop asks for:
// the first icon group, holding 16, 32, 48 and 256 pixel images of 32 bits
// with alpha, each a drawn picture (opaque and transparent parts, several
// colours).
void expectProgramIcon(int number);
