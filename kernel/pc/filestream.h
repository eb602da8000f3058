#pragma once
#include <cstdint>
#include <cstdio>

class cBlob;

// The stream under a binary or text file: either a file of its own, or a
// member of a mounted archive that shares the archive's stream. A member keeps
// its own position and moves the shared stream there before each transfer, so
// two members can be read alternately; it never reads past its own end.
struct tFileStream {
    std::FILE* f = nullptr;
    uint32_t size = 0;
    int64_t memberOffset = -1; // -1: a file of its own
    int64_t memberPosition = 0;
    cBlob* archive = nullptr;  // the archive a member belongs to

    bool isMember() const { return memberOffset >= 0; }
    bool openOwn(const char* path, const char* mode);
    void attachMember(cBlob* owner, std::FILE* shared, int64_t offset, uint32_t memberSize);
    // The archive goes away: the member forgets its stream.
    void detach();
    uint32_t read(void* buffer, uint32_t bytes);
    uint32_t write(const void* buffer, uint32_t bytes);
    // Whole elements of `elementSize` bytes.
    uint32_t readElements(void* buffer, uint32_t elementSize, uint32_t count);
    uint32_t writeElements(const void* buffer, uint32_t elementSize, uint32_t count);
    char* getLine(char* buffer, uint32_t bufferSize);
    bool isEof();
    int64_t tell();
    int32_t seek(int32_t origin, int64_t offset);
    void flush();
    void close();
    // Called by the file's destructor.
    void release(const char* method);
};
