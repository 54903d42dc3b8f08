#include "command_words.h"

namespace dlgctl {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Cuts words while it walks the line once; `inWord` tells an empty quoted
// word ("") from the gap between two words.
class Splitter {
 public:
  explicit Splitter(const std::string& line) : line_(line) {}

  SplitLine run() {
    SplitLine result;
    while (at_ < line_.size()) {
      const char c = line_[at_];
      if (isBlank(c)) {
        endWord(result);
        ++at_;
      } else if (c == '#' && result.words.empty() && !inWord_) {
        return SplitLine{};  // a comment
      } else if (c == '\'') {
        if (!takeSingleQuoted()) return refuse("a single quote is not closed");
      } else if (c == '"') {
        if (!takeDoubleQuoted()) return refuse("a double quote is not closed");
      } else if (c == '\\') {
        if (at_ + 1 >= line_.size()) return refuse("the line ends with a lone backslash");
        append(line_[at_ + 1]);
        at_ += 2;
      } else {
        append(c);
        ++at_;
      }
    }
    endWord(result);
    return result;
  }

 private:
  static SplitLine refuse(const std::string& why) {
    SplitLine refused;
    refused.problem = why;
    return refused;
  }

  void append(char c) {
    word_ += c;
    inWord_ = true;
  }

  void endWord(SplitLine& result) {
    if (!inWord_) return;
    result.words.push_back(std::move(word_));
    word_.clear();
    inWord_ = false;
  }

  bool takeSingleQuoted() {
    const size_t close = line_.find('\'', at_ + 1);
    if (close == std::string::npos) return false;
    word_.append(line_, at_ + 1, close - at_ - 1);
    inWord_ = true;
    at_ = close + 1;
    return true;
  }

  bool takeDoubleQuoted() {
    inWord_ = true;
    for (size_t i = at_ + 1; i < line_.size(); ++i) {
      const char c = line_[i];
      if (c == '"') {
        at_ = i + 1;
        return true;
      }
      // Only the two characters that could not be written otherwise are
      // escaped; any other backslash stays, as a shell keeps it.
      if (c == '\\' && i + 1 < line_.size() && (line_[i + 1] == '"' || line_[i + 1] == '\\')) {
        word_ += line_[++i];
      } else {
        word_ += c;
      }
    }
    return false;
  }

  const std::string& line_;
  size_t at_ = 0;
  std::string word_;
  bool inWord_ = false;
};

}  // namespace

SplitLine splitCommandLine(const std::string& line) { return Splitter(line).run(); }

std::string quotedWord(const std::string& word) {
  if (word.size() <= kQuotedAtMost) return "\"" + word + "\"";
  size_t cut = kQuotedAtMost;
  while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + word.substr(0, cut) + "\"...";
}

}  // namespace dlgctl
