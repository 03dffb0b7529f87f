#pragma once
// Fatal faults of the main thread (bad memory access, arithmetic faults, illegal
// instructions, traps) reported once, with the exception code of the system the
// game was made for and the fault's offset into the program's image; the fault
// then takes its default course and ends the program.

#include <cstdint>

namespace Platform
{
constexpr uint32_t EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002;
constexpr uint32_t EXCEPTION_BREAKPOINT = 0x80000003;
constexpr uint32_t EXCEPTION_SINGLE_STEP = 0x80000004;
constexpr uint32_t EXCEPTION_ACCESS_VIOLATION = 0xC0000005;
constexpr uint32_t EXCEPTION_ARRAY_BOUNDS_EXCEEDED = 0xC000008C;
constexpr uint32_t EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008E;
constexpr uint32_t EXCEPTION_FLT_INEXACT_RESULT = 0xC000008F;
constexpr uint32_t EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090;
constexpr uint32_t EXCEPTION_FLT_OVERFLOW = 0xC0000091;
constexpr uint32_t EXCEPTION_FLT_UNDERFLOW = 0xC0000093;
constexpr uint32_t EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094;
constexpr uint32_t EXCEPTION_INT_OVERFLOW = 0xC0000095;
constexpr uint32_t EXCEPTION_PRIV_INSTRUCTION = 0xC0000096;
// A fault that maps to none of the codes above.
constexpr uint32_t EXCEPTION_UNKNOWN = 0;

// Gets the code and the faulting address's offset into the image (null when unknown).
using CrashReporter = void (*)(uint32_t code, const uintptr_t* imageOffset);

// Installs the reporter for the fatal signals; false when a handler cannot be installed.
bool InstallCrashHandler(CrashReporter reporter);
} // namespace Platform
