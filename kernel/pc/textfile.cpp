/*
 * Reads and writes text lines over a tFileStream opened as a file of its own. Reading leaves an
 * empty string in the buffer when there is no line, and writing ends each line with a carriage
 * return and a line feed.
 */
#include "kernel/pc/textfile.h"

#include <cstddef>
#include <cstring>

#include "implementation/kernel/log.h"

cTextFile::cTextFile()
{
    classId = ClassID::TEXT_FILE;
}

cTextFile::~cTextFile()
{
    s.release("cTextFile::~cTextFile");
}

bool cTextFile::open(const char* path, const char* mode)
{
    if (!KCHECK(MODULE_KERNEL, "cTextFile::open", path != NULL)) return false;
    return s.openOwn(path, mode);
}

char* cTextFile::getLine(char* buffer, uint32_t bufferSize)
{
    if (!KCHECK(MODULE_KERNEL, "cTextFile::getLine", buffer != NULL)) return nullptr;
    if (bufferSize == 0) return nullptr;
    buffer[0] = 0;
    // The buffer was emptied first, so a caller that ignores the null result sees no old text.
    if (isEof()) return nullptr;
    char* line = s.getLine(buffer, bufferSize);
    if (!line) buffer[0] = 0;
    return line;
}

bool cTextFile::writeLine(const char* text)
{
    size_t length = text ? std::strlen(text) : 0;
    // Null text writes just the line ending. The ending is attempted even after a short write, but
    // the result is then false.
    bool ok = s.write(text ? text : "", uint32_t(length)) == length;
    return s.write("\r\n", 2) == 2 && ok;
}
