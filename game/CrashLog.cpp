/*
 * Composes one line of text for an exception code by looking the code up in a fixed table, and
 * sends it to the log in one of two ways. LogException uses the ordinary Log; LogFault, which
 * InstallCrashLog hands to the platform's crash handler, uses LogFromFaultHandler. Both share
 * ComposeEntry and keep the text in a buffer on the stack, so the composing itself needs neither
 * heap nor lock.
 */
#include "game/CrashLog.h"

#include "core/Log.h"
#include "platform/CrashHandler.h"

namespace
{
// Holds plain pointers to literals, so the table needs no code to set it up and can be read even
// by a fault during start-up.
struct ExceptionText
{
    uint32_t code;
    const char* name;
    const char* description;
};

// Searched from the top by code, so the order of the entries is free; of two entries with one code
// the first would be used.
const ExceptionText kExceptions[] = {
    {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT",
     "The thread attempted to read or write data that is misaligned on hardware that does not provide "
     "alignment. For example, 16-bit values must be aligned on 2-byte boundaries, 32-bit values on 4-byte "
     "boundaries, and so on."},
    {0x80000003, "EXCEPTION_BREAKPOINT", "A breakpoint was encountered."},
    {0x80000004, "EXCEPTION_SINGLE_STEP",
     "A trace trap or other single-instruction mechanism signaled that one instruction has been executed."},
    {0xC0000005, "EXCEPTION_ACCESS_VIOLATION",
     "The thread attempted to read from or write to a virtual address for which it does not have the "
     "appropriate access."},
    {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION",
     "The thread attempted to continue execution after a noncontinuable exception occurred."},
    {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED",
     "The thread attempted to access an array element that is out of bounds, and the underlying hardware "
     "supports bounds checking."},
    {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND",
     "One of the operands in a floating-point operation is denormal. A denormal value is one that is too "
     "small to represent as a standard floating-point value."},
    {0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO",
     "The thread attempted to divide a floating-point value by a floating-point divisor of zero."},
    {0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT",
     "The result of a floating-point operation cannot be represented exactly as a decimal fraction."},
    {0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION",
     "This exception represents any floating-point exception not included in this list."},
    {0xC0000091, "EXCEPTION_FLT_OVERFLOW",
     "The exponent of a floating-point operation is greater than the magnitude allowed by the corresponding "
     "type."},
    {0xC0000092, "EXCEPTION_FLT_STACK_CHECK",
     " The stack overflowed or underflowed as the result of a floating-point operation."},
    {0xC0000093, "EXCEPTION_FLT_UNDERFLOW",
     "The exponent of a floating-point operation is less than the magnitude allowed by the corresponding "
     "type."},
    {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO",
     "The thread attempted to divide an integer value by an integer divisor of zero."},
    {0xC0000095, "EXCEPTION_INT_OVERFLOW",
     "The result of an integer operation caused a carry out of the most significant bit of the result."},
    {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION",
     "The thread attempted to execute an instruction whose operation is not allowed in the current machine "
     "mode."},
};

// An entry is cut to 255 bytes; a NUL follows.
constexpr size_t kEntrySize = 256;

// Builds a text in a fixed buffer, cut at its end, without allocating.
class EntryText
{
public:
    void Append(const char* text)
    {
        // One byte is kept back for the NUL, so the length stops at 255; once the buffer is full,
        // further calls add nothing.
        while (*text != '\0' && m_length + 1 < kEntrySize)
            m_text[m_length++] = *text++;
        m_text[m_length] = '\0';
    }
    // The number in lower-case hexadecimal, with at least eight digits.
    void AppendHex(uintptr_t value)
    {
        // Two digits per byte and a NUL: 17 bytes for a 64-bit value. The buffer is filled from
        // its end, as the lowest digit comes out first.
        char digits[2 * sizeof(value) + 1] = {};
        char* first = digits + sizeof(digits) - 1;
        // Runs until the value is used up and at least eight digits stand: 0x1a2b gives b, 2, a, 1
        // and then four zeros, which read 00001a2b. Zero gives eight zeros, and a 64-bit
        // 0x123456789 keeps all nine digits.
        do
        {
            *--first = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value != 0 || first > digits + sizeof(digits) - 1 - 8);
        Append(first);
    }
    const char* Get() const { return m_text; }

private:
    char m_text[kEntrySize] = {};
    size_t m_length = 0;
};

// The entry of the code, composed without the C library's formatting and without the heap,
// neither of which a fault handler may use.
void ComposeEntry(uint32_t code, const uintptr_t* imageOffset, EntryText& entry)
{
    // These stand when no table entry matches the code.
    const char* name = "";
    const char* description = "Unknown error.";
    for (const ExceptionText& text : kExceptions)
        if (text.code == code)
        {
            name = text.name;
            description = text.description;
            break;
        }
    // The exception code itself is not written. Code 0xC0000094 at offset 0x1a2b begins
    // "[Exception] 0x00001a2b EXCEPTION_INT_DIVIDE_BY_ZERO (The thread".
    entry.Append("[Exception] 0x");
    if (imageOffset)
        entry.AppendHex(*imageOffset);
    else
        entry.Append("????????");
    entry.Append(" ");
    entry.Append(name);
    entry.Append(" (");
    entry.Append(description);
    entry.Append(")\n");
}

// The fault may have struck inside the log, holding its lock, or inside the allocator.
void LogFault(uint32_t code, const uintptr_t* imageOffset)
{
    EntryText entry;
    ComposeEntry(code, imageOffset, entry);
    LogFromFaultHandler(entry.Get());
}
} // namespace

void LogException(uint32_t code, const uintptr_t* imageOffset)
{
    EntryText entry;
    ComposeEntry(code, imageOffset, entry);
    // Passed as an argument, so that a percent sign in a description would not be read as a
    // format.
    Log("%s", entry.Get());
}

bool InstallCrashLog()
{
    // LogFault is registered and not LogException, since the handler runs inside the fault.
    return Platform::InstallCrashHandler(LogFault);
}
