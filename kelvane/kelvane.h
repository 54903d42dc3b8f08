// The operations library's exported procedures: fourteen register operations
// that the calculator resolves by name at run time.
//
// Each two-operand procedure takes the address of the first operand word (the
// instruction's destination, read and written), the address of the second
// operand word (the source or the count; written only by Imul and Idiv) and
// the address of the flags word, which it always stores. Not takes its second
// operand by value, since it has none that it could write.
//
// The calculator's callers expect the 32-bit Windows convention in which the
// procedure removes its own arguments from the stack. On x86-64 Linux there is
// a single C calling convention and the caller always cleans up, so these are
// plain C functions; only the undecorated names and the argument lists carry
// over.
#pragma once

#include <cstdint>

#define KELVANE_EXPORT extern "C" __attribute__((visibility("default")))

// The shape of every procedure but Not, and of Not, for callers that resolve
// them by name.
using KelvaneProcedure = void (*)(uint32_t* first, uint32_t* second, uint32_t* flags);
using KelvaneNotProcedure = void (*)(uint32_t* first, uint32_t second, uint32_t* flags);

KELVANE_EXPORT void OrProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void XorProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void AndProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void TestProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void NotProcedure(uint32_t* first, uint32_t second, uint32_t* flags);

KELVANE_EXPORT void AddProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void SubProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void CmpProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void ImulProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void IdivProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);

KELVANE_EXPORT void ShlProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void ShrProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void RolProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void RorProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
