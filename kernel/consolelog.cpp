/*
 * Writes log lines to the standard output, holding a lock from the start of a line to its end, so
 * each beginLine needs its endLine.
 */
#include "kernel/consolelog.h"

#include <cstdio>

#include "platform/os/files.h"

namespace {
const char* const BRIGHT_RED = "\033[1;31m";
const char* const BRIGHT_YELLOW = "\033[1;33m";
const char* const PLAIN = "\033[0m";
} // namespace

cConsoleLog::cConsoleLog() : colours(platform::isTerminal(stdout)) {}

// Leaves the terminal in its plain colour.
cConsoleLog::~cConsoleLog()
{
    if (colours) std::fputs(PLAIN, stdout);
    std::fflush(stdout);
}

void cConsoleLog::beginLine(uint32_t level)
{
    lineLock.lock();
    if (!colours) return;
    if (level == ERR || level == ASSERT) std::fputs(BRIGHT_RED, stdout);
    if (level == WRN) std::fputs(BRIGHT_YELLOW, stdout);
}

void cConsoleLog::writePiece(const char* text, uint32_t length)
{
    std::fwrite(text, 1, length, stdout);
}

void cConsoleLog::endLine(uint32_t level)
{
    if (colours && (level == ERR || level == ASSERT || level == WRN)) std::fputs(PLAIN, stdout);
    // A null stream flushes all open output streams, not just stdout.
    std::fflush(nullptr);
    lineLock.unlock();
}
