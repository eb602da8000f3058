#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfenv>
#include <cstdlib>
#include <exception>
#include <string>

#include "kernel/crashreport.h"
#include "kernel/debugsymbols.h"

namespace {

// Unmapped but not null, so that a sanitizer lets the write reach the fault.
volatile int* volatile nowhere = reinterpret_cast<volatile int*>(uintptr_t(64));
volatile double zero = 0.0;

void writeNowhere() { *nowhere = 1; }
void divideByZero() { zero = 1.0 / zero; }
void callAbort() { std::abort(); }
void callTerminate() { std::terminate(); }
volatile bool keepGoing = true;
int recurse(int depth)
{
    volatile char pad[1024];
    pad[0] = char(depth);
    return (keepGoing ? recurse(depth + 1) : 0) + pad[0];
}
void overflowStack() { recurse(0); }

struct tRun {
    int exitCode;
    std::string output;
};

// Runs the crash in a child that installed the report, and collects what it printed.
tRun crashInChild(void (*crash)())
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        cCrashReport report;
        if (!report.isInstalled()) _exit(3);
        crash();
        _exit(2);
    }
    close(fds[1]);
    std::string output;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fds[0], chunk, sizeof chunk)) > 0) output.append(chunk, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status), output};
}

TEST(CrashReport, EveryFatalWayPrintsTheReportAndExitsWithOne)
{
    struct {
        const char* what;
        void (*crash)();
        const char* cause;
    } cases[] = {
        {"null write", writeNowhere, "Unhandled exception: \nEXCEPTION_ACCESS_VIOLATION\n"},
        {"float division by zero", divideByZero, "Unhandled exception: \nEXCEPTION_FLT_DIVIDE_BY_ZERO\n"},
        {"abort", callAbort, "sigabrtHandler(int)\n"},
        {"terminate", callTerminate, "terminateHandler()\n"},
        {"stack overflow", overflowStack, "EXCEPTION_ACCESS_VIOLATION\n"},
    };
    for (auto& c : cases) {
        tRun run = crashInChild(c.crash);
        EXPECT_EQ(run.exitCode, 1) << c.what << "\n" << run.output;
        EXPECT_EQ(run.output.rfind("Korvane crash report start\n", 0), 0u) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find(c.cause), std::string::npos) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find("crashreport_test.cpp:"), std::string::npos) << c.what << "\n" << run.output;
        const std::string end = "Korvane crash report end\n";
        EXPECT_EQ(run.output.substr(run.output.size() - std::min(run.output.size(), end.size())), end) << c.what;
    }
}

TEST(CrashReport, ExceptionNames)
{
    EXPECT_STREQ(cCrashReport::exceptionName(0xC00000FD), "EXCEPTION_STACK_OVERFLOW");
    EXPECT_STREQ(cCrashReport::exceptionName(0xC0000094), "EXCEPTION_INT_DIVIDE_BY_ZERO");
    EXPECT_EQ(cCrashReport::exceptionName(0x12345), nullptr);
}

TEST(DebugSymbols, StacksAndSymbolTexts)
{
    cDebugSymbols symbols;
    void* frames[8];
    uint16_t n = symbols.captureStackBackTrace(frames, 8);
    EXPECT_GT(n, 0);
    EXPECT_LE(n, 8);
    char text[512];
    // An address with line information reads as file:line.
    symbols.getSymbolText(reinterpret_cast<const void*>(&writeNowhere), text, sizeof text);
    EXPECT_NE(std::string(text).find("crashreport_test.cpp:"), std::string::npos) << text;
    symbols.getSymbolText(reinterpret_cast<const void*>(uintptr_t(0x10)), text, sizeof text);
    EXPECT_STREQ(text, "unresolved address: 0x10");
}

} // namespace
