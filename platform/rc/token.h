// The tokens the preprocessor hands to the parser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics.h"

namespace rc {

enum class TokenKind {
  Identifier,
  Number,
  String,     // text holds the decoded Windows-1252 bytes
  Punct,      // text holds the operator: "," "|" "(" "&&" ...
  Directive,  // a whole '#' line, without the '#', comments removed
  End,
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  uint32_t number = 0;
  SourcePos pos;
  bool startsLine = false;

  bool isPunct(const char* op) const { return kind == TokenKind::Punct && text == op; }
};

// Reading position in a token list; reading past the end yields the End token.
class TokenCursor {
 public:
  explicit TokenCursor(const std::vector<Token>& tokens) : tokens_(tokens) {}

  const Token& peek(size_t ahead = 0) const {
    size_t index = pos_ + ahead;
    return index < tokens_.size() ? tokens_[index] : endToken();
  }
  const Token& next() {
    const Token& token = peek();
    if (pos_ < tokens_.size()) ++pos_;
    return token;
  }
  bool atEnd() const { return pos_ >= tokens_.size(); }
  // Where an error about a missing token is reported: the last token read.
  SourcePos lastPos() const {
    if (tokens_.empty()) return endToken().pos;
    return tokens_[pos_ == 0 ? 0 : pos_ - 1].pos;
  }

  void setEndPos(SourcePos pos) { end_.pos = std::move(pos); }

 private:
  const Token& endToken() const { return end_; }

  const std::vector<Token>& tokens_;
  size_t pos_ = 0;
  Token end_;
};

}  // namespace rc
