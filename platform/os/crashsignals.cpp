/*
 * Turns fatal signals into a tFault value and passes it to one registered handler, then ends the
 * process. Installation stores the handler, prepares an alternate stack and only then hooks the
 * signals, so a signal never finds the setup half done. Floating-point faults arrive by the same
 * path once they have been unmasked.
 */
#include "platform/os/crashsignals.h"

#include <fenv.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>

namespace platform {
namespace {

tFaultHandler faultHandler = nullptr;

tFault faultOf(int signal, const siginfo_t* info)
{
    // Without details the code is 0, which matches none of the specific cases, so SIGFPE becomes
    // FLT_OTHER and SIGBUS an access violation.
    int code = info ? info->si_code : 0;
    switch (signal) {
    case SIGABRT: return tFault::ABORT;
    case SIGINT: return tFault::INTERRUPT;
    case SIGTERM: return tFault::TERMINATE;
    case SIGTRAP: return tFault::BREAKPOINT;
    case SIGBUS: return code == BUS_ADRALN ? tFault::MISALIGNMENT : tFault::ACCESS_VIOLATION;
    case SIGILL: return code == ILL_PRVOPC || code == ILL_PRVREG ? tFault::PRIVILEGED_INSTRUCTION : tFault::ILLEGAL_INSTRUCTION;
    // Despite its name, SIGFPE also reports integer faults; dividing an int by zero arrives as
    // FPE_INTDIV.
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return tFault::INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return tFault::INT_OVERFLOW;
        case FPE_FLTDIV: return tFault::FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return tFault::FLT_OVERFLOW;
        case FPE_FLTUND: return tFault::FLT_UNDERFLOW;
        case FPE_FLTRES: return tFault::FLT_INEXACT_RESULT;
        case FPE_FLTINV: return tFault::FLT_INVALID_OPERATION;
        default: return tFault::FLT_OTHER;
        }
    default: return tFault::ACCESS_VIOLATION;
    }
}

void onSignal(int signal, siginfo_t* info, void* context)
{
    const void* pc = nullptr;
    // For these three the interrupted instruction says nothing about a cause, so pc stays null.
    bool external = signal == SIGABRT || signal == SIGINT || signal == SIGTERM;
    if (!external && context) {
        const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
        pc = reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RIP]);
#endif
    }
    if (faultHandler) faultHandler(faultOf(signal, info), pc);
    // Reached if the handler returns or none is set. Returning from here instead would run a
    // faulting instruction again.
    _exit(1);
}

} // namespace

bool installFaultHandler(tFaultHandler handler)
{
    faultHandler = handler;
    // The alternate stack is never freed: the handlers stay for the process's life.
    static void* alternate = nullptr;
    const size_t size = 256 * 1024;
    // A later call only swaps the handler and reuses the stack already made.
    if (!alternate) {
        void* made = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (made == MAP_FAILED) return false;
        alternate = made;
        stack_t stack{};
        stack.ss_sp = alternate;
        stack.ss_size = size;
        if (::sigaltstack(&stack, nullptr) != 0) return false;
    }
    struct sigaction action {};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGABRT, SIGINT, SIGTERM, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) ::sigaction(signal, &action, nullptr);
    return true;
}

void unmaskFloatingPointFaults()
{
    // Flags left by earlier arithmetic are cleared first, since a stale one could trap as soon as
    // its exception is enabled.
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW);
}

void writeStandardOutput(const char* text, size_t length)
{
    while (length > 0) {
        ssize_t written = ::write(STDOUT_FILENO, text, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // write may take only part of the text, so the loop moves on by what was accepted.
        text += written;
        length -= size_t(written);
    }
}

void exitProcessNow(int code)
{
    _exit(code);
}

} // namespace platform
