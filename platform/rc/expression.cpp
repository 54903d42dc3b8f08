/*
 * Evaluates integer and style expressions straight from the token cursor, without building a tree.
 * There is one method per precedence level, from || down to numbers, symbols and parentheses, and
 * each binary level reads its operands from the next tighter one, so 1 + 2 * 3 gives 7. Symbols
 * get their values from the caller's resolver, and a mistake ends the evaluation through failAt.
 * On success the cursor stands on the first token that cannot continue the expression; whether
 * that token may follow is for the caller to check.
 */
#include "expression.h"

#include <cctype>

#include "compile_limits.h"

namespace rc {
namespace {

// Shifting a 64-bit value by 64 or more is undefined in C++, so 63 is the largest count let
// through.
constexpr int64_t kMaxShift = 63;

// Arithmetic wraps like the unsigned values the numbers really are, so no
// script can make the compiler overflow a signed integer.
int64_t wrap(uint64_t value) { return static_cast<int64_t>(value); }

class ExpressionParser {
 public:
  ExpressionParser(TokenCursor& cursor, const SymbolResolver& resolve) : cursor_(cursor), resolve_(resolve) {}

  int64_t parseLogicalOr() {
    int64_t value = parseLogicalAnd();
    while (accept("||")) {
      // The right side is parsed even when the left already decides the result, because its tokens
      // must be consumed; 1 || 1 / 0 therefore still fails with a division by zero.
      int64_t rhs = parseLogicalAnd();
      value = (value != 0 || rhs != 0) ? 1 : 0;
    }
    return value;
  }

  // One operand of a '|' chain in a style: NOT clears instead of setting.
  StyleValue parseStyle() {
    StyleValue style;
    // Operands are read one level below '|', which leaves the '|' to this loop, where a NOT after
    // it can be seen. Later operands win: 0x30 | NOT 0x10 takes set from 0x30 to 0x20 and puts
    // 0x10 in cleared, while NOT 0x10 | 0x10 leaves the bit in both, and applyTo then sets it.
    do {
      if (isKeyword(cursor_.peek(), "NOT")) {
        cursor_.next();
        auto bits = static_cast<uint32_t>(parseUnary());
        style.set &= ~bits;
        style.cleared |= bits;
      } else {
        style.set |= static_cast<uint32_t>(parseBitXor());
      }
    } while (accept("|"));
    return style;
  }

 private:
  bool accept(const char* op) {
    if (!cursor_.peek().isPunct(op)) return false;
    cursor_.next();
    return true;
  }

  int64_t parseLogicalAnd() {
    int64_t value = parseBitOr();
    while (accept("&&")) {
      int64_t rhs = parseBitOr();
      value = (value != 0 && rhs != 0) ? 1 : 0;
    }
    return value;
  }
  int64_t parseBitOr() {
    int64_t value = parseBitXor();
    while (accept("|")) value |= parseBitXor();
    return value;
  }
  int64_t parseBitXor() {
    int64_t value = parseBitAnd();
    while (accept("^")) value ^= parseBitAnd();
    return value;
  }
  int64_t parseBitAnd() {
    int64_t value = parseEquality();
    while (accept("&")) value &= parseEquality();
    return value;
  }
  int64_t parseEquality() {
    int64_t value = parseRelational();
    for (;;) {
      if (accept("=="))
        value = value == parseRelational();
      else if (accept("!="))
        value = value != parseRelational();
      else
        return value;
    }
  }
  int64_t parseRelational() {
    // Chains run left to right on results of 0 or 1, so 3 > 2 > 1 becomes 1 > 1 and gives 0.
    int64_t value = parseShift();
    for (;;) {
      if (accept("<="))
        value = value <= parseShift();
      else if (accept(">="))
        value = value >= parseShift();
      else if (accept("<"))
        value = value < parseShift();
      else if (accept(">"))
        value = value > parseShift();
      else
        return value;
    }
  }
  int64_t shiftCount() {
    // Taken before parsing, so the error names the start of the count and not what follows it.
    SourcePos at = cursor_.peek().pos;
    int64_t count = parseAdditive();
    if (count < 0 || count > kMaxShift) failAt(at, "shift count out of range");
    return count;
  }
  int64_t parseShift() {
    int64_t value = parseAdditive();
    for (;;) {
      if (accept("<<"))
        value = wrap(static_cast<uint64_t>(value) << shiftCount());
      else if (accept(">>"))
        value >>= shiftCount();
      else
        return value;
    }
  }
  int64_t parseAdditive() {
    int64_t value = parseMultiplicative();
    for (;;) {
      if (accept("+"))
        value = wrap(static_cast<uint64_t>(value) + static_cast<uint64_t>(parseMultiplicative()));
      else if (accept("-"))
        value = wrap(static_cast<uint64_t>(value) - static_cast<uint64_t>(parseMultiplicative()));
      else
        return value;
    }
  }
  int64_t divisor() {
    SourcePos at = cursor_.peek().pos;
    // Only a unary operand is read, so 12 / 2 * 3 divides by 2 first and gives 18.
    int64_t value = parseUnary();
    if (value == 0) failAt(at, "division by zero");
    return value;
  }
  // Dividing the smallest value by -1 would overflow; it wraps instead.
  static int64_t divide(int64_t value, int64_t by) {
    return by == -1 ? wrap(0 - static_cast<uint64_t>(value)) : value / by;
  }
  // Any value leaves 0 when divided by -1; answering directly avoids the smallest value % -1,
  // which is as undefined as that division.
  static int64_t remainder(int64_t value, int64_t by) { return by == -1 ? 0 : value % by; }
  int64_t parseMultiplicative() {
    int64_t value = parseUnary();
    for (;;) {
      if (accept("*"))
        value = wrap(static_cast<uint64_t>(value) * static_cast<uint64_t>(parseUnary()));
      else if (accept("/"))
        value = divide(value, divisor());
      else if (accept("%"))
        value = remainder(value, divisor());
      else
        return value;
    }
  }
  // Parentheses and unary operators recurse, so this is where the depth of
  // an expression is bounded.
  class NestingGuard {
   public:
    NestingGuard(int& depth, const SourcePos& pos) : depth_(depth) {
      // The check must come before the increment: a constructor that throws gets no destructor
      // call, so a raised depth would never be lowered again.
      if (depth_ >= kMaxExpressionNesting) {
        failAt(pos, "expression nested too deeply (more than " + std::to_string(kMaxExpressionNesting) +
                        " levels of parentheses and unary operators)");
      }
      ++depth_;
    }
    ~NestingGuard() { --depth_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

   private:
    int& depth_;
  };

  int64_t parseUnary() {
    const Token& op = cursor_.peek();
    if (accept("-")) return wrap(0 - static_cast<uint64_t>(parseOperand(op)));
    if (accept("+")) return parseOperand(op);
    if (accept("~")) return ~parseOperand(op);
    if (accept("!")) return parseOperand(op) == 0 ? 1 : 0;
    return parsePrimary();
  }
  // The operand of the unary operator `op`, one level deeper.
  int64_t parseOperand(const Token& op) {
    // Each operator of a chain such as - - 5 holds its level until its operand is evaluated, so a
    // long run of signs meets the limit before it can exhaust the call stack.
    NestingGuard nesting(depth_, op.pos);
    return parseUnary();
  }
  int64_t parsePrimary() {
    const Token& token = cursor_.peek();
    if (token.kind == TokenKind::Number) {
      cursor_.next();
      return token.number;
    }
    // The lexer delivers these two as plain identifiers, so they are caught before the resolver
    // could be asked for their value.
    if (isKeyword(token, "BEGIN") || isKeyword(token, "END")) {
      failAt(token.pos, "expected a number or symbol before " + token.text);
    }
    if (token.kind == TokenKind::Identifier) {
      cursor_.next();
      std::optional<int64_t> value = resolve_(token);
      if (!value) failAt(token.pos, "unknown symbol '" + token.text + "'");
      return *value;
    }
    if (token.isPunct("(")) {
      NestingGuard nesting(depth_, token.pos);
      cursor_.next();
      // Starts again at the loosest level. NOT has no special meaning here: inside parentheses it
      // goes to the resolver like any other identifier.
      int64_t value = parseLogicalOr();
      if (!accept(")")) failAt(cursor_.lastPos(), "missing ')' in expression");
      return value;
    }
    if (token.kind == TokenKind::End) failAt(cursor_.lastPos(), "expected a number or symbol at end of input");
    failAt(token.pos, "expected a number or symbol, found '" + token.text + "'");
  }

  TokenCursor& cursor_;
  const SymbolResolver& resolve_;
  int depth_ = 0;
};

}  // namespace

int64_t evaluateExpression(TokenCursor& cursor, const SymbolResolver& resolve) {
  return ExpressionParser(cursor, resolve).parseLogicalOr();
}

StyleValue evaluateStyle(TokenCursor& cursor, const SymbolResolver& resolve) {
  return ExpressionParser(cursor, resolve).parseStyle();
}

bool isKeyword(const Token& token, const char* keyword) {
  if (token.kind != TokenKind::Identifier) return false;
  // Only the token's side is converted, so keyword must be given in upper case. Both lengths must
  // agree: "NO" runs out inside the loop against "NOT", and "BEGINS" fails the final test against
  // "BEGIN".
  size_t i = 0;
  for (; keyword[i] != '\0'; ++i) {
    if (i >= token.text.size()) return false;
    if (std::toupper(static_cast<unsigned char>(token.text[i])) != keyword[i]) return false;
  }
  return i == token.text.size();
}

}  // namespace rc
