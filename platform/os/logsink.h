#pragma once
// The platform layers report through a function the engine installs, so that
// they link nothing above themselves. Until one is installed their reports
// are dropped, as the engine's own are while no logger exists.
#include <cstdint>

namespace platform {

enum ePlatformLogLevel : int32_t { PLATFORM_LOG_ERROR, PLATFORM_LOG_WARNING };
// Which engine module a report belongs to.
enum ePlatformLogModule : int32_t { PLATFORM_LOG_RENDER, PLATFORM_LOG_SOUND };

// One report, its text already formatted.
using tLogSink = void (*)(ePlatformLogLevel level, ePlatformLogModule module, const char* method, const char* file,
                          int32_t line, const char* text);

void setLogSink(tLogSink sink);

void logReport(ePlatformLogLevel level, ePlatformLogModule module, const char* method, const char* file, int32_t line,
               const char* format, ...) __attribute__((format(printf, 6, 7)));

} // namespace platform

#define PLOG_ERR(module, method, ...)                                                                                  \
    ::platform::logReport(::platform::PLATFORM_LOG_ERROR, (module), (method), __FILE__, __LINE__, __VA_ARGS__)
#define PLOG_WRN(module, method, ...)                                                                                  \
    ::platform::logReport(::platform::PLATFORM_LOG_WARNING, (module), (method), __FILE__, __LINE__, __VA_ARGS__)
