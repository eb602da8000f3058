#pragma once
#include "implementation/kernel/ifile.h"

// Lines of text; line ends are never translated.
class ITextFile : public IFile {
public:
    ITextFile() { classId = ClassID::TEXT_FILE; }
    // One line with its line end, or null at the end (the buffer then holds "").
    virtual char* getLine(char* buffer, uint32_t bufferSize) = 0;
    // The text and then "\r\n".
    virtual bool writeLine(const char* text) = 0;
};
