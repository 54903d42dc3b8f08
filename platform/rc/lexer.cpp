/*
 * Splits a text into tokens on demand. Each call of next() skips blanks and comments, notes
 * whether the coming token is the first on its line, and hands over to the reader for the token's
 * first character. Those readers share pos_ and line_, and whatever passes a newline has to count
 * it, since error positions come from line_. Reading past the end is harmless because peekChar()
 * then gives '\0'.
 */
#include "lexer.h"

#include <cctype>
#include <cstdio>
#include <utility>

namespace rc {
namespace {

constexpr uint64_t kMaxNumber = 0xFFFFFFFFull;

bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses decimal or 0x hexadecimal digits with optional U/L suffixes.
bool parseNumber(const std::string& text, uint32_t& value) {
  // Stops at the first character that is no digit of the base, and the rest may hold only U and L.
  // "0x1FL" gives 31; "12ab" stops at 'a' and fails; "0x" fails for want of digits. A leading 0
  // does not mean octal: "010" is 10.
  size_t pos = 0;
  int base = 10;
  if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    pos = 2;
  }
  size_t digitsStart = pos;
  uint64_t result = 0;
  for (; pos < text.size(); ++pos) {
    int digit = hexDigitValue(text[pos]);
    if (digit < 0 || digit >= base) break;
    result = result * base + digit;
    // Checked after every digit, so result is at most 32 bits wide before the next multiplication
    // and a long row of digits cannot wrap around to a small number.
    if (result > kMaxNumber) return false;
  }
  if (pos == digitsStart) return false;
  for (; pos < text.size(); ++pos) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos])));
    if (c != 'L' && c != 'U') return false;
  }
  value = static_cast<uint32_t>(result);
  return true;
}

std::string describeChar(char c) {
  auto byte = static_cast<unsigned char>(c);
  char buffer[32];
  if (std::isprint(byte)) {
    std::snprintf(buffer, sizeof buffer, "'%c'", c);
  } else {
    std::snprintf(buffer, sizeof buffer, "byte 0x%02X", byte);
  }
  return buffer;
}

}  // namespace

Lexer::Lexer(std::string text, std::string file, int firstLine)
    : text_(std::move(text)), file_(std::move(file)), line_(firstLine) {}

void Lexer::skipBlockComment() {
  SourcePos start = here();
  pos_ += 2;
  while (!(peekChar() == '*' && peekChar(1) == '/')) {
    if (atEnd()) failAt(start, "unterminated comment");
    // Counts the line but leaves atLineStart_ alone: a '#' that follows code and a multi-line
    // comment does not start a directive.
    if (text_[pos_++] == '\n') ++line_;
  }
  pos_ += 2;
}

void Lexer::skipBlanksAndComments() {
  while (!atEnd()) {
    char c = peekChar();
    if (c == '\n') {
      ++line_, ++pos_;
      atLineStart_ = true;
    } else if (c == '\\' && peekChar(1) == '\n') {
      // A continued line counts for positions but does not start a new logical line, so
      // atLineStart_ stays as it was.
      ++line_, pos_ += 2;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++pos_;
    } else if (c == '/' && peekChar(1) == '/') {
      while (!atEnd() && peekChar() != '\n') ++pos_;
    } else if (c == '/' && peekChar(1) == '*') {
      skipBlockComment();
    } else {
      return;
    }
  }
}

// Skips a line of C code in a header, minding quotes and block comments so
// that neither can hide a line end or fake one.
void Lexer::skipRestOfLine() {
  while (!atEnd() && peekChar() != '\n') {
    char c = peekChar();
    if (c == '/' && peekChar(1) == '*') {
      skipBlockComment();
    } else if (c == '"' || c == '\'') {
      ++pos_;
      while (!atEnd() && peekChar() != c && peekChar() != '\n') pos_ += peekChar() == '\\' ? 2 : 1;
      // A quote left open stops at the newline, so the apostrophe in "int x; // don't" hides
      // nothing on the next line.
      if (peekChar() == c) ++pos_;
    } else {
      ++pos_;
    }
  }
}

Token Lexer::makeToken(TokenKind kind, int line) {
  Token token;
  token.kind = kind;
  token.pos = {file_, line};
  token.startsLine = tokenStartsLine_;
  return token;
}

Token Lexer::next(LexMode mode) {
  for (;;) {
    skipBlanksAndComments();
    // Handed over and cleared at once, so only the first token after a newline is marked;
    // makeToken() relies on this being set before it runs.
    tokenStartsLine_ = atLineStart_;
    atLineStart_ = false;
    // Saved now because a directive can span several lines and its token should carry the first.
    int line = line_;
    if (atEnd()) return makeToken(TokenKind::End, line);
    char c = peekChar();
    if (c == '#' && tokenStartsLine_) return readDirective(line);
    if (mode == LexMode::DirectivesOnly) {
      skipRestOfLine();
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) return readNumber(line);
    // Must precede the identifier test, which would take the L as a name. The prefix is dropped,
    // so L"a" and "a" give the same text.
    if ((c == 'L' || c == 'l') && peekChar(1) == '"') {
      ++pos_;
      return readString(line);
    }
    if (isIdentifierStart(c)) return readIdentifier(line);
    if (c == '"') return readString(line);
    return readPunct(line);
  }
}

Token Lexer::readDirective(int line) {
  Token token = makeToken(TokenKind::Directive, line);
  ++pos_;
  while (!atEnd() && peekChar() != '\n') {
    char c = peekChar();
    if (c == '\\' && peekChar(1) == '\n') {
      ++line_, pos_ += 2;
      token.text += ' ';
    } else if (c == '/' && peekChar(1) == '/') {
      while (!atEnd() && peekChar() != '\n') ++pos_;
    } else if (c == '/' && peekChar(1) == '*') {
      skipBlockComment();
      token.text += ' ';
    } else {
      token.text += c;
      ++pos_;
    }
  }
  return token;
}

Token Lexer::readNumber(int line) {
  Token token = makeToken(TokenKind::Number, line);
  while (!atEnd() && isIdentifierChar(peekChar())) token.text += text_[pos_++];
  if (!parseNumber(token.text, token.number)) failAt(token.pos, "bad number '" + token.text + "'");
  return token;
}

Token Lexer::readIdentifier(int line) {
  Token token = makeToken(TokenKind::Identifier, line);
  while (!atEnd() && isIdentifierChar(peekChar())) token.text += text_[pos_++];
  return token;
}

char Lexer::readEscape() {
  SourcePos at = here();
  ++pos_;  // the backslash
  // At the end of the text the '\0' falls through to the unknown escape error.
  char c = atEnd() ? '\0' : text_[pos_++];
  switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case '\\': return '\\';
    case '"': return '"';
    case 'x':
    case 'X': {
      int value = 0, digits = 0;
      // Takes two digits at most: \x414 computes 4 * 16 + 1 = 65, an 'A', and leaves the last 4 as
      // ordinary text.
      for (; digits < 2 && hexDigitValue(peekChar()) >= 0; ++digits) {
        value = value * 16 + hexDigitValue(text_[pos_++]);
      }
      if (digits == 0) failAt(at, "\\x without hexadecimal digits in string");
      if (value == 0) failAt(at, "\\x00 in string: strings cannot hold a NUL");
      return static_cast<char>(value);
    }
    default: failAt(at, "unknown escape sequence '\\" + std::string(1, c) + "' in string");
  }
}

Token Lexer::readString(int line) {
  Token token = makeToken(TokenKind::String, line);
  ++pos_;  // the opening quote
  for (;;) {
    // Testing for the end first means that a '\0' seen further down is a real byte of the text.
    if (atEnd() || peekChar() == '\n') failAt(token.pos, "unterminated string");
    char c = peekChar();
    // A doubled quote stands for one quote and must be tested before the closing one: "a""b" is a
    // single string holding a"b.
    if (c == '"' && peekChar(1) == '"') {
      token.text += '"';
      pos_ += 2;
    } else if (c == '"') {
      ++pos_;
      return token;
    } else if (c == '\\') {
      token.text += readEscape();
    } else if (c == '\0') {
      // The templates end their strings with a NUL, so one inside would cut
      // the string short and shift every field after it.
      failAt(here(), "NUL byte in string: strings cannot hold a NUL");
    } else {
      token.text += c;
      ++pos_;
    }
  }
}

Token Lexer::readPunct(int line) {
  static const char* const kTwoCharOps[] = {"&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};
  static const std::string kOneCharOps = ",|+-()&~*/{}!<>%^";
  Token token = makeToken(TokenKind::Punct, line);
  // Pairs are tried first, or "<=" would break into '<' and a '=' that is no operator by itself.
  for (const char* op : kTwoCharOps) {
    if (peekChar() == op[0] && peekChar(1) == op[1]) {
      token.text = op;
      pos_ += 2;
      return token;
    }
  }
  char c = peekChar();
  if (kOneCharOps.find(c) == std::string::npos) failAt(token.pos, "unexpected " + describeChar(c));
  token.text = std::string(1, c);
  ++pos_;
  return token;
}

}  // namespace rc
