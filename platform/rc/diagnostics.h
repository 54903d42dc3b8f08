// Where a token came from, and the one error type of the compiler: the first
// error stops the run and is printed as "file:line: error: message".
#pragma once

#include <stdexcept>
#include <string>

namespace rc {

struct SourcePos {
  std::string file;  // the path as given on the command line or resolved for an #include
  int line = 0;
};

class CompileError : public std::runtime_error {
 public:
  CompileError(SourcePos pos, const std::string& message) : std::runtime_error(message), pos_(std::move(pos)) {}
  const SourcePos& pos() const { return pos_; }

 private:
  SourcePos pos_;
};

[[noreturn]] inline void failAt(const SourcePos& pos, const std::string& message) { throw CompileError(pos, message); }

}  // namespace rc
