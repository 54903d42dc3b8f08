// The lexer: turns the bytes of one file (or one directive line) into tokens.
// Comments vanish here; a '#' at the start of a line comes back as one
// Directive token holding the rest of that logical line.
#pragma once

#include <string>

#include "token.h"

namespace rc {

enum class LexMode {
  AllTokens,
  // For C headers: only the preprocessor lines count, everything else is skipped.
  DirectivesOnly,
};

class Lexer {
 public:
  Lexer(std::string text, std::string file, int firstLine = 1);

  Token next(LexMode mode);

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  char peekChar(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  SourcePos here() const { return {file_, line_}; }

  void skipBlanksAndComments();
  void skipBlockComment();
  void skipRestOfLine();
  Token makeToken(TokenKind kind, int line);
  Token readDirective(int line);
  Token readNumber(int line);
  Token readIdentifier(int line);
  Token readString(int line);
  Token readPunct(int line);
  char readEscape();

  std::string text_;
  std::string file_;
  size_t pos_ = 0;
  int line_;
  bool atLineStart_ = true;
  bool tokenStartsLine_ = true;
};

}  // namespace rc
