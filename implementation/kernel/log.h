#pragma once
#include <cstdint>

// Log modules: the first argument of every log call.
enum tLogModule : int32_t {
    MODULE_APPLICATION = 0,
    MODULE_BASE = 1,
    MODULE_BUILD_TOOL = 2,
    MODULE_EXPERIMENT = 3,
    MODULE_GAME = 4,
    MODULE_DEBUG_MODULE = 5,
    MODULE_KERNEL = 6,
    MODULE_MAIN = 7,
    MODULE_LOG = 8,
    MODULE_NETWORK = 9,
    MODULE_PHYSICS = 10,
    MODULE_RENDER = 11,
    MODULE_SCRIPT = 12,
    MODULE_SOUND = 13,
    MODULE_UNITTEST = 14,
    MODULE_WINDOW = 15,
    NUM_LOG_MODULES = 16
};

// Level bits of the level mask.
enum tLogLevel : uint32_t {
    DBG = 0x02,
    WRN = 0x04,
    ERR = 0x08,
    ASSERT = 0x10,
    ECHO = 0x20,
    PRINT = 0x40,
    MSG = 0x80,
    TRIGGER = 0x100
};

// Debug kinds carried by dbg lines; NO_DEBUG_KIND for every other level.
enum tDebugKind : int32_t {
    DBG_0 = 0,
    DBG_1 = 1,
    DBG_PROFILER = 2,
    DBG_MEMORY = 3,
    NO_DEBUG_KIND = 4
};

// Format-flag bits: which parts of a line are written.
enum tLogFormat : uint32_t {
    LOG_FORMAT_LEVEL = 0x02,
    LOG_FORMAT_MODULE = 0x04,
    LOG_FORMAT_DEBUG_KIND = 0x08,
    LOG_FORMAT_METHOD = 0x10,
    LOG_FORMAT_FILE = 0x20,
    LOG_FORMAT_LINE = 0x40,
    LOG_FORMAT_MESSAGE = 0x80
};

const char* getLogModuleText(int32_t module);   // "KERNEL " ..., "" above 15
const char* getDebugKindText(int32_t kind);     // "DBG_1 " ..., "" above 3
const char* getLogLevelName(uint32_t level);    // "ERR" ...

// The logger interface. Both loggers share the enables, flags and mask and the
// line assembly; they differ only in where the pieces of a line go.
class ILog {
public:
    ILog();
    virtual ~ILog();
    virtual void dbg(int32_t module, const char* method, const char* file, int32_t line, int32_t kind, const char* format, ...)
        __attribute__((format(printf, 7, 8)));
    virtual void wrn(int32_t module, const char* method, const char* file, int32_t line, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    virtual void err(int32_t module, const char* method, const char* file, int32_t line, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    virtual void assert_(int32_t module, const char* method, const char* file, int32_t line, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    virtual void echo(int32_t module, const char* method, const char* file, int32_t line, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    virtual void print(int32_t module, const char* method, const char* file, int32_t line, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    virtual void msg(int32_t module, const char* method, const char* file, int32_t line, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    virtual void trigger(int32_t module, const char* method, const char* file, int32_t line, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    virtual void setLevelMask(uint32_t mask);
    virtual void setFormatFlags(uint32_t flags);
    virtual void enableModule(int32_t module, uint8_t on);
    virtual void enableDebugKind(int32_t kind, uint8_t on);

    uint32_t getLevelMask() const { return levelMask; }
    uint32_t getFormatFlags() const { return formatFlags; }

protected:
    // One line: called with every check passed and the message formatted.
    void writeLine(uint32_t level, int32_t module, const char* method, const char* file, int32_t line, int32_t kind,
                   const char* message);
    // The pieces of a line, in order; a logger writes them where it writes.
    virtual void beginLine(uint32_t level) { (void)level; }
    virtual void writePiece(const char* text, uint32_t length) = 0;
    virtual void endLine(uint32_t level) { (void)level; }

private:
    void logv(uint32_t level, int32_t module, const char* method, const char* file, int32_t line, int32_t kind,
              const char* format, __builtin_va_list args);

    uint8_t moduleEnabled[NUM_LOG_MODULES];
    uint8_t debugKindEnabled[4];
    uint32_t formatFlags;
    uint32_t levelMask;
};

// The one logger: created first by the application and deleted last.
extern ILog* globalLog;

// The logged checks. Every log call names its module and qualified method;
// the source file and line are added here. Nothing is logged while no logger exists.
#define KLOG(level, module, method, ...)                                                \
    do {                                                                                \
        if (globalLog) globalLog->level((module), (method), __FILE__, __LINE__, __VA_ARGS__); \
    } while (0)
#define KLOG_ERR(module, method, ...) KLOG(err, module, method, __VA_ARGS__)
#define KLOG_WRN(module, method, ...) KLOG(wrn, module, method, __VA_ARGS__)
#define KLOG_ECHO(module, method, ...) KLOG(echo, module, method, __VA_ARGS__)
#define KLOG_PRINT(module, method, ...) KLOG(print, module, method, __VA_ARGS__)
#define KLOG_MSG(module, method, ...) KLOG(msg, module, method, __VA_ARGS__)
#define KLOG_DBG(module, method, kind, ...)                                                       \
    do {                                                                                          \
        if (globalLog) globalLog->dbg((module), (method), __FILE__, __LINE__, (kind), __VA_ARGS__); \
    } while (0)

// A failed assertion is logged and execution goes on.
#define KASSERT(module, method, cond)                                                                   \
    do {                                                                                                \
        if (!(cond) && globalLog)                                                                       \
            globalLog->assert_((module), (method), __FILE__, __LINE__, "ASSERT %s %s:%d", #cond, __FILE__, __LINE__); \
    } while (0)

// The same check as an expression, for guards: `if (!KCHECK(...)) return nullptr;`
#define KCHECK(module, method, cond) logCheck((cond), (module), (method), #cond, __FILE__, __LINE__)

// An operation a class does not support.
#define KASSERT_FAILED(module, method)                                                                 \
    do {                                                                                               \
        if (globalLog) globalLog->assert_((module), (method), __FILE__, __LINE__, "ASSERT FAILED %s:%d", __FILE__, __LINE__); \
    } while (0)

bool logCheck(bool condition, int32_t module, const char* method, const char* expression, const char* file, int32_t line);
