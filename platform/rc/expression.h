// Integer expressions of scripts and #if lines: C operators on 64-bit values,
// decimal and 0x numbers, parentheses. Style expressions also take RC's NOT,
// which clears bits, the default ones included.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "token.h"

namespace rc {

// Gives an identifier's value, or nothing when it is unknown.
using SymbolResolver = std::function<std::optional<int64_t>(const Token&)>;

int64_t evaluateExpression(TokenCursor& cursor, const SymbolResolver& resolve);

struct StyleValue {
  uint32_t set = 0;      // bits the expression sets
  uint32_t cleared = 0;  // bits named with NOT
  uint32_t applyTo(uint32_t defaults) const { return (defaults & ~cleared) | set; }
};

StyleValue evaluateStyle(TokenCursor& cursor, const SymbolResolver& resolve);

// Case-insensitive keyword test, as script keywords are matched.
bool isKeyword(const Token& token, const char* keyword);

// The entry of a keyword table (entries with a `keyword` field) that the
// token names, or null.
template <typename Table>
const typename Table::value_type* findKeyword(const Table& table, const Token& token) {
  for (const auto& entry : table) {
    if (isKeyword(token, entry.keyword)) return &entry;
  }
  return nullptr;
}

}  // namespace rc
