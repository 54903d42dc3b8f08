// The preprocessor: #include, object-like #define and #undef, and the
// conditionals #if, #ifdef, #ifndef, #elif, #else, #endif. It reads the main
// script and what it includes into one token list with macros expanded, and
// records every file it read for the build's dependency file.
//
// Included C headers (.h, .c and the like) are read for their directives
// only, so a header shared with the program's code may hold declarations.
// Nesting, expansion and the tokens a run holds are bounded
// (compile_limits.h), so no script can exhaust the stack or memory.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "input_files.h"
#include "lexer.h"
#include "token.h"

namespace rc {

class Preprocessor {
 public:
  Preprocessor(std::vector<std::string> includeDirs, InputFiles& files);

  std::vector<Token> run(const std::string& path);
  const std::vector<std::string>& filesRead() const { return filesRead_; }

 private:
  struct Conditional {
    SourcePos pos;
    bool parentActive = true;
    bool active = true;
    bool taken = false;  // some branch of this #if has been taken
    bool seenElse = false;
  };
  struct FileState {
    std::string dir;
    std::vector<Conditional> conditionals;
    bool active() const { return conditionals.empty() || conditionals.back().active; }
  };

  void readFile(const std::string& path, LexMode mode, const SourcePos* includedFrom);
  void handleDirective(const Token& directive, FileState& state);
  void handleConditional(const std::string& name, const std::string& rest, const SourcePos& pos, FileState& state);
  void handleInclude(const std::string& rest, const SourcePos& pos, const FileState& state);
  void handleDefine(const std::string& rest, const SourcePos& pos);
  bool isDefined(const std::string& name) const;
  bool evaluateCondition(const std::string& text, const SourcePos& pos);
  std::string resolveInclude(const std::string& name, bool angled, const FileState& state) const;
  void expandInto(const Token& token, const SourcePos& usePos, std::vector<Token>& out);
  void countTokens(size_t count, const SourcePos& pos);

  std::vector<std::string> includeDirs_;
  InputFiles& files_;
  std::map<std::string, std::vector<Token>> macros_;
  std::set<std::string> expanding_;
  std::vector<Token> tokens_;
  std::vector<std::string> filesRead_;
  int includeDepth_ = 0;
  size_t expansions_ = 0;
  size_t tokenCount_ = 0;
};

// Splits a directive's text into its name ("define") and the rest.
void splitDirective(const std::string& text, std::string& name, std::string& rest);

}  // namespace rc
