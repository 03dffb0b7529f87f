#include "platform/CrashHandler.h"

#include <csignal>
#include <cstdlib>
#include <link.h>
#include <ucontext.h>

namespace Platform
{
namespace
{
CrashReporter g_reporter = nullptr;
uintptr_t g_imageBase = 0;
// Room to report a stack overflow, which leaves no stack of its own.
alignas(16) char g_alternateStack[64 * 1024];

int FindImageBase(dl_phdr_info* info, size_t, void* data)
{
    // The first object listed is the program itself.
    *static_cast<uintptr_t*>(data) = info->dlpi_addr;
    return 1;
}

struct CodeOfSignal
{
    int signal;
    int siCode;
    uint32_t code;
};

// Signal and sub-code to exception code; a sub-code of 0 matches any.
constexpr CodeOfSignal kCodes[] = {
    {SIGSEGV, 0, EXCEPTION_ACCESS_VIOLATION},
    {SIGBUS, BUS_ADRALN, EXCEPTION_DATATYPE_MISALIGNMENT},
    {SIGFPE, FPE_INTDIV, EXCEPTION_INT_DIVIDE_BY_ZERO},
    {SIGFPE, FPE_INTOVF, EXCEPTION_INT_OVERFLOW},
    {SIGFPE, FPE_FLTDIV, EXCEPTION_FLT_DIVIDE_BY_ZERO},
    {SIGFPE, FPE_FLTOVF, EXCEPTION_FLT_OVERFLOW},
    {SIGFPE, FPE_FLTUND, EXCEPTION_FLT_UNDERFLOW},
    {SIGFPE, FPE_FLTRES, EXCEPTION_FLT_INEXACT_RESULT},
    {SIGFPE, FPE_FLTINV, EXCEPTION_FLT_INVALID_OPERATION},
    {SIGFPE, FPE_FLTSUB, EXCEPTION_ARRAY_BOUNDS_EXCEEDED},
    {SIGILL, ILL_PRVOPC, EXCEPTION_PRIV_INSTRUCTION},
    {SIGTRAP, TRAP_BRKPT, EXCEPTION_BREAKPOINT},
    {SIGTRAP, TRAP_TRACE, EXCEPTION_SINGLE_STEP},
};

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

void OnFatalSignal(int signal, siginfo_t* info, void* context)
{
    uint32_t code = EXCEPTION_UNKNOWN;
    for (const CodeOfSignal& entry : kCodes)
        if (entry.signal == signal && (entry.siCode == 0 || entry.siCode == info->si_code))
        {
            code = entry.code;
            break;
        }
    uintptr_t offset = 0;
    const uintptr_t* known = nullptr;
#if defined(__x86_64__)
    if (context)
    {
        const auto* frame = static_cast<const ucontext_t*>(context);
        offset = static_cast<uintptr_t>(frame->uc_mcontext.gregs[REG_RIP]) - g_imageBase;
        known = &offset;
    }
#endif
    if (g_reporter)
        g_reporter(code, known);
    // The handler was reset on entry: a fault raised by the hardware happens again on
    // return and takes its default course; a signal sent by someone is sent again.
    if (info->si_code <= 0)
        raise(signal);
}
} // namespace

bool InstallCrashHandler(CrashReporter reporter)
{
    g_reporter = reporter;
    dl_iterate_phdr(FindImageBase, &g_imageBase);

    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof(g_alternateStack);
    sigaltstack(&stack, nullptr);

    struct sigaction action
    {
    };
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    bool installed = true;
    for (const int signal : kSignals)
        installed = sigaction(signal, &action, nullptr) == 0 && installed;
    return installed;
}
} // namespace Platform
