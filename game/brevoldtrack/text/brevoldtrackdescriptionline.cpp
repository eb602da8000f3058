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
