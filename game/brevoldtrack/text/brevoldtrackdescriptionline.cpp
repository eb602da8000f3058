/*
 * Cuts description text into lines and respaces a line so that a scan template can match it word
 * by word. The reader keeps no state of its own: the caller's cursor and line counter are its
 * whole memory and must be carried unchanged from call to call. The normaliser takes one ended
 * line and writes to a separate buffer, since its result can be longer than its input.
 */
#include "game/brevoldtrack/text/brevoldtrackdescriptionline.h"

#include <cstring>

#include "implementation/kernel/log.h"

bool readBrevoldTrackDescriptionLine(std::string_view text, size_t& cursor, uint32_t& lineNumber, char* buffer,
                                     size_t bufferSize, const char* fileName, const char* method)
{
    for (;;) {
        buffer[0] = '\0';
        if (cursor >= text.size()) return false;
        const char* start = text.data() + cursor;
        const void* feed = std::memchr(start, '\n', text.size() - cursor);
        if (!feed) return false;
        const size_t length = size_t(static_cast<const char*>(feed) - start);
        // Cursor and number move on before the length test, so a skipped line still counts and the
        // loop cannot meet it twice.
        cursor += length + 1;
        ++lineNumber;
        if (length >= bufferSize) {
            KLOG_WRN(MODULE_GAME, method, "Line %u of <%s> is longer than %u characters; skipped", unsigned(lineNumber),
                     fileName, unsigned(bufferSize - 1));
            continue;
        }
        std::memcpy(buffer, start, length);
        buffer[length] = '\0';
        return true;
    }
}

bool normaliseBrevoldTrackDescriptionLine(const char* in, char* out, size_t outSize, eDescriptionClosing closing)
{
    if (!out || outSize == 0) return false;
    size_t n = 0;
    bool fits = true;
    bool inQuotes = false;
    auto put = [&](char c) {
        if (n + 1 >= outSize)
            fits = false;
        else
            out[n++] = c;
    };
    // Looks at what was written, not at the input, so a blank just put in is not doubled.
    auto afterBlank = [&]() { return n > 0 && (out[n - 1] == ' ' || out[n - 1] == '\t'); };
    for (const char* p = in; p && *p && fits; ++p) {
        const char next = p[1];
        if (*p == '"') {
            if (!inQuotes) {
                if (n > 0 && !afterBlank()) put(' ');
                put('"');
            } else {
                put('"');
                // a="5"> becomes a= "5" > here: the blank after the closing quote also serves the
                // bracket.
                if (next && next != ' ' && next != '\t') put(' ');
            }
            inQuotes = !inQuotes;
        } else if (*p == '>') {
            if (!afterBlank() && next != '"') put(' ');
            put('>');
        } else if (closing == eDescriptionClosing::BRACKETS_AND_END_TAGS && *p == '<' && next == '/' && n > 0) {
            put(' ');
            put('<');
        } else {
            put(*p);
        }
    }
    // put() holds one byte back, so the ending has room at n.
    out[fits ? n : 0] = '\0';
    return fits;
}
