/*
 * Formats each report on the calling thread's stack and passes it straight to the installed
 * function, which therefore runs on that thread.
 */
#include "platform/os/logsink.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace platform {
namespace {

// Reports come from the device, mixer and decoder threads alike.
std::atomic<tLogSink> installedSink{nullptr};

} // namespace

void setLogSink(tLogSink sink)
{
    installedSink.store(sink);
}

void logReport(ePlatformLogLevel level, ePlatformLogModule module, const char* method, const char* file, int32_t line,
               const char* format, ...)
{
    // Loaded once, so a change by another thread cannot turn the tested pointer null before the
    // call.
    tLogSink sink = installedSink.load();
    if (!sink || !format) return;
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    sink(level, module, method, file, line, text);
}

} // namespace platform
