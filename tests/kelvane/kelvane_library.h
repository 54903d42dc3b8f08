// The built operations library, opened the way the calculator opens it: by its
// file path, with every procedure found by its exported name.
#pragma once

#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>

#include "kelvane.h"

namespace kelvane_test {

enum class Operation { Or, Xor, And, Test, Not, Add, Sub, Cmp, Imul, Idiv, Shl, Shr, Rol, Ror };

inline constexpr Operation kAllOperations[] = {
    Operation::Or,  Operation::Xor,  Operation::And,  Operation::Test, Operation::Not, Operation::Add, Operation::Sub,
    Operation::Cmp, Operation::Imul, Operation::Idiv, Operation::Shl,  Operation::Shr, Operation::Rol, Operation::Ror,
};

// The exported name, e.g. "AddProcedure".
const char* procedureNameOf(Operation op);
// The instruction name alone, e.g. "Add", for test names.
std::string instructionNameOf(Operation op);

// Lets test failures name the operation instead of dumping its bytes.
inline void PrintTo(Operation op, std::ostream* out) { *out << procedureNameOf(op); }

// The two words and the flags word after one call.
struct Words {
  uint32_t first;
  uint32_t second;
  uint32_t flags;
  bool operator==(const Words&) const = default;
};

std::string describe(const Words& words);

class KelvaneLibrary {
 public:
  // Opens the library at the path the build passed in; check isOpen().
  KelvaneLibrary();
  ~KelvaneLibrary();
  KelvaneLibrary(const KelvaneLibrary&) = delete;
  KelvaneLibrary& operator=(const KelvaneLibrary&) = delete;

  bool isOpen() const { return handle_ != nullptr; }
  // The loader's message when the library or a name could not be found.
  const std::string& lastError() const { return lastError_; }
  // The address exported under the procedure's name, or null.
  void* findProcedure(Operation op);
  // Runs the procedure on the two words. The flags word starts out holding
  // junk, since the calculator gives it no value before the call either.
  Words run(Operation op, uint32_t first, uint32_t second);

 private:
  void* handle_ = nullptr;
  void* procedures_[std::size(kAllOperations)] = {};
  std::string lastError_;
};

}  // namespace kelvane_test
