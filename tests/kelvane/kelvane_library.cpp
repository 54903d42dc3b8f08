/*
 * Loads the operations library through the dynamic loader and calls its procedures by exported
 * name. The constructor opens it, findProcedure looks up and keeps each address, and run calls
 * through that address. Failures show as a null handle or address with text in lastError_, so
 * callers check those before using a result.
 */
#include "kelvane_library.h"

#include <dlfcn.h>

#include <cstdio>

namespace kelvane_test {

namespace {

// Bits that no procedure may leave standing if it forgot to store the flags.
constexpr uint32_t kJunkFlags = 0xA5A5A5A5u;

// The value indexes procedures_, so the enumerators must run from 0 without gaps and each stand
// once in kAllOperations, which sizes that array.
size_t indexOf(Operation op) { return static_cast<size_t>(op); }

}  // namespace

const char* procedureNameOf(Operation op) {
  switch (op) {
    case Operation::Or: return "OrProcedure";
    case Operation::Xor: return "XorProcedure";
    case Operation::And: return "AndProcedure";
    case Operation::Test: return "TestProcedure";
    case Operation::Not: return "NotProcedure";
    case Operation::Add: return "AddProcedure";
    case Operation::Sub: return "SubProcedure";
    case Operation::Cmp: return "CmpProcedure";
    case Operation::Imul: return "ImulProcedure";
    case Operation::Idiv: return "IdivProcedure";
    case Operation::Shl: return "ShlProcedure";
    case Operation::Shr: return "ShrProcedure";
    case Operation::Rol: return "RolProcedure";
    case Operation::Ror: return "RorProcedure";
  }
  return "";
}

std::string instructionNameOf(Operation op) {
  std::string name = procedureNameOf(op);
  // In "AddProcedure" the suffix starts at 3, leaving "Add".
  return name.substr(0, name.find("Procedure"));
}

std::string describe(const Words& words) {
  char text[64];
  std::snprintf(text, sizeof text, "{%08X, %08X, flags %03X}", words.first, words.second, words.flags);
  return text;
}

KelvaneLibrary::KelvaneLibrary() {
  handle_ = dlopen(KELVANE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    lastError_ = dlerror();
  }
}

KelvaneLibrary::~KelvaneLibrary() {
  if (handle_ != nullptr) {
    dlclose(handle_);
  }
}

void* KelvaneLibrary::findProcedure(Operation op) {
  void*& cached = procedures_[indexOf(op)];
  if (cached == nullptr && handle_ != nullptr) {
    // Drops any older loader error, so the message read below belongs to this lookup.
    dlerror();
    cached = dlsym(handle_, procedureNameOf(op));
    if (cached == nullptr) {
      const char* error = dlerror();
      lastError_ = error != nullptr ? error : procedureNameOf(op);
    }
  }
  return cached;
}

Words KelvaneLibrary::run(Operation op, uint32_t first, uint32_t second) {
  Words words{first, second, kJunkFlags};
  void* address = findProcedure(op);
  if (address == nullptr) {
    // The junk flags stay in place here, so an uncalled procedure does not look like one that
    // cleared its flags.
    return words;
  }
  // Not takes its second word by value; the general signature would pass it an address instead.
  if (op == Operation::Not) {
    reinterpret_cast<KelvaneNotProcedure>(address)(&words.first, words.second, &words.flags);
  } else {
    reinterpret_cast<KelvaneProcedure>(address)(&words.first, &words.second, &words.flags);
  }
  return words;
}

}  // namespace kelvane_test
