#include "implementation/kernel/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/os/logsink.h"

ILog* globalLog = nullptr;

namespace {

const char* const moduleTexts[NUM_LOG_MODULES] = {
    "APPLICATION ", "BASE ",    "BUILD_TOOL ", "EXPERIMENT ", "GAME ",   "DEBUG_MODULE ", "KERNEL ", "MAIN ",
    "LOG ",         "NETWORK ", "PHYSICS ",    "RENDER ",     "SCRIPT ", "SOUND ",        "UNITTEST ", "WINDOW ",
};
const char* const debugKindTexts[4] = {"DBG_0 ", "DBG_1 ", "DBG_PROFILER ", "DBG_MEMORY "};

// Profiler lines always carry module, kind and method, whatever the flags say.
constexpr uint32_t PROFILER_FORMAT = 0x9C;
constexpr size_t MESSAGE_BUFFER = 2048;

} // namespace

const char* getLogModuleText(int32_t module)
{
    return module >= 0 && module < NUM_LOG_MODULES ? moduleTexts[module] : "";
}

const char* getDebugKindText(int32_t kind)
{
    return kind >= 0 && kind < 4 ? debugKindTexts[kind] : "";
}

const char* getLogLevelName(uint32_t level)
{
    switch (level) {
    case DBG: return "DBG";
    case WRN: return "WRN";
    case ERR: return "ERR";
    case ASSERT: return "ASSERT";
    case ECHO: return "ECHO";
    case PRINT: return "PRINT";
    case MSG: return "MSG";
    case TRIGGER: return "TRIGGER";
    default: return "";
    }
}

namespace {

// The platform layers' reports go to whichever logger is current.
void forwardPlatformReport(platform::ePlatformLogLevel level, platform::ePlatformLogModule module, const char* method,
                           const char* file, int32_t line, const char* text)
{
    if (!globalLog) return;
    const int32_t engineModule = module == platform::PLATFORM_LOG_SOUND ? MODULE_SOUND : MODULE_RENDER;
    if (level == platform::PLATFORM_LOG_WARNING)
        globalLog->wrn(engineModule, method, file, line, "%s", text);
    else
        globalLog->err(engineModule, method, file, line, "%s", text);
}

} // namespace

ILog::ILog() : formatFlags(0xFFFFFFFFu), levelMask(0xFFFFFFFFu)
{
    std::memset(moduleEnabled, 1, sizeof(moduleEnabled));
    std::memset(debugKindEnabled, 1, sizeof(debugKindEnabled));
    platform::setLogSink(forwardPlatformReport);
}

ILog::~ILog() = default;

void ILog::logv(uint32_t level, int32_t module, const char* method, const char* file, int32_t line, int32_t kind,
                const char* format, va_list args)
{
    if (!(levelMask & level)) return;
    if (module >= 0 && module < NUM_LOG_MODULES && !moduleEnabled[module]) return;
    if (level == DBG && kind >= 0 && kind < 4 && !debugKindEnabled[kind]) return;

    char message[MESSAGE_BUFFER];
    std::vsnprintf(message, sizeof(message), format ? format : "", args);
    writeLine(level, module, method, file, line, kind, message);
}

void ILog::writeLine(uint32_t level, int32_t module, const char* method, const char* file, int32_t line,
                     int32_t kind, const char* message)
{
    uint32_t flags = (level == DBG && kind == DBG_PROFILER) ? PROFILER_FORMAT : formatFlags;
    char scratch[1024];
    auto piece = [this](const char* text) { writePiece(text, uint32_t(std::strlen(text))); };
    auto field = [&](const char* text) {
        std::snprintf(scratch, sizeof(scratch), "%s ", text ? text : "(null)");
        piece(scratch);
    };

    beginLine(level);
    if (flags & LOG_FORMAT_MODULE) piece(getLogModuleText(module));
    if (flags & LOG_FORMAT_DEBUG_KIND) piece(getDebugKindText(kind));
    if (flags & LOG_FORMAT_METHOD) field(method);
    if (flags & LOG_FORMAT_FILE) field(file);
    if (flags & LOG_FORMAT_LINE) {
        std::snprintf(scratch, sizeof(scratch), "%d ", line);
        piece(scratch);
    }
    if (flags & LOG_FORMAT_LEVEL) field(getLogLevelName(level));
    if (flags & LOG_FORMAT_MESSAGE) piece(message);
    piece("\n");
    endLine(level);
}

#define KRV_LOG_BODY(level, kind)                                   \
    va_list args;                                                   \
    va_start(args, format);                                         \
    logv((level), module, method, file, line, (kind), format, args); \
    va_end(args)

void ILog::dbg(int32_t module, const char* method, const char* file, int32_t line, int32_t kind, const char* format, ...)
{
    KRV_LOG_BODY(DBG, kind);
}
void ILog::wrn(int32_t module, const char* method, const char* file, int32_t line, const char* format, ...)
{
    KRV_LOG_BODY(WRN, NO_DEBUG_KIND);
}
void ILog::err(int32_t module, const char* method, const char* file, int32_t line, const char* format, ...)
{
    KRV_LOG_BODY(ERR, NO_DEBUG_KIND);
}
void ILog::assert_(int32_t module, const char* method, const char* file, int32_t line, const char* format, ...)
{
    KRV_LOG_BODY(ASSERT, NO_DEBUG_KIND);
}
void ILog::echo(int32_t module, const char* method, const char* file, int32_t line, const char* format, ...)
{
    KRV_LOG_BODY(ECHO, NO_DEBUG_KIND);
}
void ILog::print(int32_t module, const char* method, const char* file, int32_t line, const char* format, ...)
{
    KRV_LOG_BODY(PRINT, NO_DEBUG_KIND);
}
void ILog::msg(int32_t module, const char* method, const char* file, int32_t line, const char* format, ...)
{
    KRV_LOG_BODY(MSG, NO_DEBUG_KIND);
}
void ILog::trigger(int32_t module, const char* method, const char* file, int32_t line, const char* format, ...)
{
    KRV_LOG_BODY(TRIGGER, NO_DEBUG_KIND);
}

void ILog::setLevelMask(uint32_t mask) { levelMask = mask; }
void ILog::setFormatFlags(uint32_t flags) { formatFlags = flags; }

void ILog::enableModule(int32_t module, uint8_t on)
{
    if (module >= 0 && module < NUM_LOG_MODULES) moduleEnabled[module] = on;
}

void ILog::enableDebugKind(int32_t kind, uint8_t on)
{
    if (kind >= 0 && kind < 4) debugKindEnabled[kind] = on;
}

bool logCheck(bool condition, int32_t module, const char* method, const char* expression, const char* file, int32_t line)
{
    if (!condition && globalLog)
        globalLog->assert_(module, method, file, line, "ASSERT %s %s:%d", expression, file, line);
    return condition;
}
