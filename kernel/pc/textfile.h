/*
 * Puts the text file interface over one owned tFileStream: positioning and closing pass straight
 * through, while the line methods add their own checks. open must succeed before lines can be read
 * or written.
 */
#pragma once
#include "implementation/kernel/itextfile.h"
#include "kernel/pc/filestream.h"

class cTextFile : public ITextFile {
public:
    cTextFile();
    ~cTextFile() override;

    bool open(const char* path, const char* mode);

    uint32_t getSize() override { return s.size; }
    bool isEof() override { return s.isEof(); }
    int64_t tell() override { return s.tell(); }
    int32_t seek(int32_t origin, int64_t offset) override { return s.seek(origin, offset); }
    void flush() override { s.flush(); }
    void close() override { s.close(); }

    char* getLine(char* buffer, uint32_t bufferSize) override;
    bool writeLine(const char* text) override;

private:
    tFileStream s;
};
