// How one line of a dlgctl batch is cut into words, the way a shell would cut
// the same command, so that a line reads as the command line it stands for:
//
//   - words are separated by spaces and tabs;
//   - 'single quotes' keep everything up to the next single quote as it is;
//   - "double quotes" keep everything up to the next double quote, except
//     that \" and \\ inside them stand for " and \;
//   - outside quotes a backslash keeps the next character as it is;
//   - quoted and unquoted pieces that touch make one word, and "" is an
//     empty word;
//   - a line whose first word starts with # (unquoted) is a comment, and a
//     line of blanks holds no command; both give no words.
//
// A line that ends inside quotes, or with a lone backslash, is refused.
// Text is taken byte for byte (UTF-8 passes through unchanged).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dlgctl {

struct SplitLine {
  std::vector<std::string> words;
  std::optional<std::string> problem;  // why the line cannot be read
};

SplitLine splitCommandLine(const std::string& line);

// A word as an error message quotes it: in double quotes, and cut after
// kQuotedAtMost bytes (on a character's first byte, so UTF-8 stays whole),
// marked with "..." then. One mistaken word of a megabyte must not come
// back whole on standard error.
constexpr size_t kQuotedAtMost = 64;
std::string quotedWord(const std::string& word);

}  // namespace dlgctl
