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

}  // namespace dlgctl
