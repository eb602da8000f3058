/*
 * Gathers a log line's pieces in a buffer of the writing thread, then appends the whole line to
 * the shared record under a lock that the searches take too.
 */
#include "support/logcapture.h"

namespace {
// The line the calling thread is writing.
thread_local std::string current;
} // namespace

cCaptureLog::cCaptureLog() : previous(globalLog)
{
    // Message and level name, as the application sets them.
    setFormatFlags(LOG_FORMAT_LEVEL | LOG_FORMAT_MESSAGE);
    globalLog = this;
}

cCaptureLog::~cCaptureLog()
{
    // If another logger was installed after this one, it stays in place.
    if (globalLog == this) globalLog = previous;
}

bool cCaptureLog::contains(const std::string& fragment) const
{
    return count(fragment) > 0;
}

size_t cCaptureLog::count(const std::string& fragment) const
{
    std::lock_guard<std::mutex> guard(recordLock);
    size_t n = 0;
    // Lines are counted, not occurrences: a line "a a" adds one for the fragment "a".
    for (const tLine& line : recorded)
        if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

std::string cCaptureLog::all() const
{
    std::lock_guard<std::mutex> guard(recordLock);
    std::string text;
    for (const tLine& line : recorded) text += line.text + "\n";
    return text;
}

void cCaptureLog::beginLine(uint32_t)
{
    current.clear();
}

void cCaptureLog::writePiece(const char* text, uint32_t length)
{
    current.append(text, length);
}

void cCaptureLog::endLine(uint32_t level)
{
    // One trailing newline is dropped, since all() adds its own.
    if (!current.empty() && current.back() == '\n') current.pop_back();
    std::lock_guard<std::mutex> guard(recordLock);
    recorded.push_back({level, current});
}
