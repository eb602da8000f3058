/*
 * Turns a printf-style log call into one line of text. Each level method hands its arguments to
 * logv, which drops the line by level mask, module or debug kind, formats the message, shortens
 * source paths in it and calls writeLine. That picks the parts by the format flags and gives them
 * to the derived logger through beginLine, writePiece and endLine. Filters and flags belong to
 * each logger, while the record of reported assertion places is shared by all of them.
 */
#include "implementation/kernel/log.h"
#include "implementation/kernel/logplaces.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/os/logsink.h"

ILog* globalLog = nullptr;

namespace {

// Indexed by tLogModule, so the order must follow the enum. The trailing spaces separate the parts
// of a line.
const char* const moduleTexts[NUM_LOG_MODULES] = {
    "APPLICATION ", "BASE ",    "BUILD_TOOL ", "EXPERIMENT ", "GAME ",   "DEBUG_MODULE ", "KERNEL ", "MAIN ",
    "LOG ",         "NETWORK ", "PHYSICS ",    "RENDER ",     "SCRIPT ", "SOUND ",        "UNITTEST ", "WINDOW ",
};
const char* const debugKindTexts[4] = {"DBG_0 ", "DBG_1 ", "DBG_PROFILER ", "DBG_MEMORY "};

// Profiler lines always carry module, kind and method, whatever the flags say.
constexpr uint32_t PROFILER_FORMAT = 0x9C;
// Holds 2047 characters and the NUL; vsnprintf cuts a longer message.
constexpr size_t MESSAGE_BUFFER = 2048;

#ifndef KORVANE_SOURCE_ROOT
#define KORVANE_SOURCE_ROOT ""
#endif

// The source root with its slash, "" when unknown.
const std::string& sourceRoot()
{
    // An empty macro must give an empty root: a lone "/" would match every slash in a message.
    static const std::string root = *KORVANE_SOURCE_ROOT ? std::string(KORVANE_SOURCE_ROOT) + "/" : std::string();
    return root;
}

bool isPathCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '/';
}

// Source references inside a message ("ASSERT p != NULL /home/me/korvane/game/x.cpp:12")
// lose the source root, or the "../" the build folder put in front.
void relativiseSourcePaths(char* message)
{
    const std::string& root = sourceRoot();
    std::string text(message), out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (!root.empty() && text.compare(i, root.size(), root) == 0) {
            i += root.size();
            continue;
        }
        // A "../" counts only where a path begins, so the one in "a/../b.cpp" stays. In "at
        // ../../game/x.cpp:12" start skips six characters, the path "game/x.cpp" ends at the
        // colon, and "at game/x.cpp:12" comes out. A path with another ending, such as
        // "../data/a.txt", is copied unchanged.
        if (text.compare(i, 3, "../") == 0 && (i == 0 || !isPathCharacter(text[i - 1]))) {
            size_t start = i;
            while (text.compare(start, 3, "../") == 0) start += 3;
            size_t end = start;
            while (end < text.size() && isPathCharacter(text[end])) ++end;
            const std::string path = text.substr(start, end - start);
            auto endsWith = [&](const char* tail) {
                const size_t n = std::strlen(tail);
                return path.size() > n && path.compare(path.size() - n, n, tail) == 0;
            };
            if (endsWith(".cpp") || endsWith(".h")) {
                i = start;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    // Text is only ever removed, so the result and its NUL fit where the message was.
    std::memcpy(message, out.c_str(), out.size() + 1);
}

std::mutex assertPlacesLock;
bool assertsOncePerPlace = false;
std::set<std::pair<std::string, int32_t>> reportedAssertPlaces;

} // namespace

void setLogAssertsOncePerPlace(bool on)
{
    std::lock_guard<std::mutex> guard(assertPlacesLock);
    assertsOncePerPlace = on;
    // Forgets the places on every call, so switching on again reports each of them anew.
    reportedAssertPlaces.clear();
}

const char* sourceRelative(const char* file)
{
    if (!file) return file;
    const std::string& root = sourceRoot();
    // The result points into `file` and lives no longer than it. When the root does not match,
    // leading "../" and "./" are skipped; file[1] is '/' only for "./", which tells a step of 2
    // from one of 3.
    if (!root.empty() && std::strncmp(file, root.c_str(), root.size()) == 0) return file + root.size();
    while (std::strncmp(file, "../", 3) == 0 || std::strncmp(file, "./", 2) == 0) file += file[1] == '/' ? 2 : 3;
    return file;
}

const char* getLogModuleText(int32_t module)
{
    // Negative numbers give "" too, so callers need no range check.
    return module >= 0 && module < NUM_LOG_MODULES ? moduleTexts[module] : "";
}

const char* getDebugKindText(int32_t kind)
{
    return kind >= 0 && kind < 4 ? debugKindTexts[kind] : "";
}

const char* getLogLevelName(uint32_t level)
{
    // Matches one level bit exactly; a combination of bits gives "".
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
    // Whatever is not sound is logged under the render module, and below, whatever is not a
    // warning becomes an error. The text goes through "%s" so that a percent sign in it is not
    // read as a format.
    const int32_t engineModule = module == platform::PLATFORM_LOG_SOUND ? MODULE_SOUND : MODULE_RENDER;
    if (level == platform::PLATFORM_LOG_WARNING)
        globalLog->wrn(engineModule, method, file, line, "%s", text);
    else
        globalLog->err(engineModule, method, file, line, "%s", text);
}

} // namespace

// A new logger lets everything through: all levels, modules, debug kinds and line parts.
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
    // Only known modules can be switched off; a number outside the table passes. The same holds
    // for debug kinds on the next line.
    if (module >= 0 && module < NUM_LOG_MODULES && !moduleEnabled[module]) return;
    if (level == DBG && kind >= 0 && kind < 4 && !debugKindEnabled[kind]) return;

    char message[MESSAGE_BUFFER];
    std::vsnprintf(message, sizeof(message), format ? format : "", args);
    relativiseSourcePaths(message);
    writeLine(level, module, method, sourceRelative(file), line, kind, message);
}

void ILog::writeLine(uint32_t level, int32_t module, const char* method, const char* file, int32_t line,
                     int32_t kind, const char* message)
{
    // 0x9C is 0x80 + 0x10 + 0x08 + 0x04: message, method, debug kind and module, without level,
    // file or line.
    uint32_t flags = (level == DBG && kind == DBG_PROFILER) ? PROFILER_FORMAT : formatFlags;
    // Holds one field at a time. The message bypasses it, since it can be up to 2047 characters
    // long.
    char scratch[1024];
    auto piece = [this](const char* text) { writePiece(text, uint32_t(std::strlen(text))); };
    auto field = [&](const char* text) {
        std::snprintf(scratch, sizeof(scratch), "%s ", text ? text : "(null)");
        piece(scratch);
    };

    // The order of the parts is fixed; the flags only leave some out. An error with all flags set
    // reads "KERNEL load game/x.cpp 12 ERR text": NO_DEBUG_KIND gives "", so no gap shows where
    // the kind would be.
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
    // Not subject to the flags: even with all of them clear, a line that passed the filters ends
    // in a newline.
    piece("\n");
    endLine(level);
}

// A macro because va_start has to run in the variadic function itself. It relies on the parameter
// names module, method, file, line and format.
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
    {
        // The block releases the lock before the line is formatted and written.
        std::lock_guard<std::mutex> guard(assertPlacesLock);
        // insert answers false in `second` for a place already known. With the switch off nothing
        // is recorded. A place counts as reported even when logv then filters the line out.
        if (assertsOncePerPlace && !reportedAssertPlaces.insert({file ? file : "", line}).second) return;
    }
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
    // The place is also part of the message, so it shows when the file and line flags are off. The
    // condition is returned whether or not a logger exists.
    if (!condition && globalLog)
        globalLog->assert_(module, method, file, line, "ASSERT %s %s:%d", expression, file, line);
    return condition;
}
