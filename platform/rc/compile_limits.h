// The limits of the compiler, in one place. The scripts of our programs are
// some 1,500 tokens with their headers, use a few hundred macros and nest
// menus and parentheses a level or two deep; every limit stands far above
// that. What the limits guard against is a script that would otherwise
// recurse until the stack overflows (deep nesting), or grow until memory
// runs out (a macro that doubles at every level, a device read as a file).
// Each is reported as an ordinary error at the place where it was crossed.
// The nesting limits leave room for the larger stack frames of a sanitizer
// build.
#pragma once

#include <cstddef>

namespace rc {

// Parentheses and unary operators inside one expression.
constexpr int kMaxExpressionNesting = 256;
// #if, #ifdef and #ifndef open at one time in one file.
constexpr int kMaxConditionalNesting = 256;
// POPUP inside POPUP: as deep as the runtime reads a menu template, so a
// menu that compiles also loads.
constexpr int kMaxMenuNesting = 16;
// #include inside #include.
constexpr int kMaxIncludeNesting = 32;
// A macro whose body names a macro whose body names a macro ...
constexpr int kMaxMacroNesting = 256;

// Macro replacements in a whole run, so a macro that expands to itself twice
// at every level ends in an error and not in hours of work.
constexpr size_t kMaxMacroExpansions = 250000;
// Tokens a run may hold: those of the script after expansion and those of
// every macro body.
constexpr size_t kMaxTokens = 250000;

// One file, and all files of a run together (scripts, headers and pictures).
constexpr size_t kMaxInputFileBytes = 16 * 1024 * 1024;
constexpr size_t kMaxInputBytes = 64 * 1024 * 1024;
// Files read in a run: a header that includes itself twice would otherwise
// be read an exponential number of times.
constexpr size_t kMaxInputFiles = 10000;

}  // namespace rc
