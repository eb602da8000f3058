#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

// Open modes of the file manager; they combine.
enum tFileMode : uint32_t {
    FILE_READ = 1,
    FILE_WRITE = 2,
    FILE_APPEND = 4
};

// What binary and text files share: a size, a position and the stream's end.
class IFile : public cBase {
public:
    IFile() { classId = ClassID::FILE; }
    void print() override {}
    virtual uint32_t getSize() = 0;
    virtual bool isEof() = 0;
    virtual int64_t tell() = 0;
    // Origin 0 from the start, 1 from the current position, 2 from the end; 0 on success.
    virtual int32_t seek(int32_t origin, int64_t offset) = 0;
    virtual void flush() = 0;
    virtual void close() = 0;
};
