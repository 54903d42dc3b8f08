// The operations library's exported procedures: fourteen register operations
// that the calculator resolves by name at run time.
//
// Each two-operand procedure takes the address of the first operand word (the
// instruction's destination, read and written), the address of the second
// operand word (the source or the count; written only by Imul and Idiv) and
// the address of the flags word, which it always stores. Not takes its second
// operand by value, since it has none that it could write.
//
// The calculator's callers expect the Windows WINAPI convention: on 32-bit
// Windows that is __stdcall, in which the procedure removes its own twelve
// bytes of arguments from the stack. On x86-64 there is a single calling
// convention on either system and the caller always cleans up, so there the
// procedures are plain C functions. The undecorated names are exported by
// kelvane.def on Windows and by default visibility on Linux.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define KELVANE_CALL __stdcall
#define KELVANE_EXPORT extern "C"
#else
#define KELVANE_CALL
#define KELVANE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The shape of every procedure but Not, and of Not, for callers that resolve
// them by name.
using KelvaneProcedure = void(KELVANE_CALL*)(uint32_t* first, uint32_t* second, uint32_t* flags);
using KelvaneNotProcedure = void(KELVANE_CALL*)(uint32_t* first, uint32_t second, uint32_t* flags);

KELVANE_EXPORT void KELVANE_CALL OrProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void KELVANE_CALL XorProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void KELVANE_CALL AndProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void KELVANE_CALL TestProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void KELVANE_CALL NotProcedure(uint32_t* first, uint32_t second, uint32_t* flags);

KELVANE_EXPORT void KELVANE_CALL AddProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void KELVANE_CALL SubProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void KELVANE_CALL CmpProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void KELVANE_CALL ImulProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void KELVANE_CALL IdivProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);

KELVANE_EXPORT void KELVANE_CALL ShlProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void KELVANE_CALL ShrProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void KELVANE_CALL RolProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
KELVANE_EXPORT void KELVANE_CALL RorProcedure(uint32_t* first, uint32_t* second, uint32_t* flags);
