#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "implementation/kernel/base.h"
#include "implementation/kernel/countedarray.h"

class IBinaryFile;
struct tFileStream;

// A blob archive: many named files back to back in one file. The reading side
// finds members for the file manager; the building side stages members and
// writes header, directory, data and trailer in one go.
class cBlob : public cBase {
public:
    static constexpr int32_t VERSION = 1;
    static constexpr uint32_t MAX_LOOKUP = 512;

    struct tEntry {
        uint32_t size;
        uint32_t reserved;
        uint32_t offset; // from the data start
        char* name;
    };

    cBlob();
    ~cBlob() override;
    void print() override {}

    // Reads the directory; a file that is not an archive mounts nothing
    // and logs why. False when nothing was mounted.
    virtual bool load(const char* filename);
    // False when nothing was staged or any read or write came up short.
    virtual bool saveToFile(const char* filename, int32_t buildVersion);
    virtual bool addFile(const char* name, IBinaryFile* source);
    // The archive's open file, the member's absolute offset and its size; null
    // when there is no member of that name.
    virtual IBinaryFile* find(const char* name, int64_t* offset, uint32_t* size);

    uint32_t getEntryCount() const { return entries.count; }
    const tEntry& getEntry(uint32_t i) const { return entries[i]; }
    int64_t getDataStart() const { return dataStart; }

    // Members opened through the file manager share the archive's stream;
    // they are told when the archive goes away.
    void addMember(tFileStream* member);
    void forgetMember(tFileStream* member);

private:
    void clearDirectory();
    bool refuse(const char* filename, const char* why);

    tCountedArray<tEntry> entries;
    IBinaryFile* file = nullptr;
    std::FILE* staging = nullptr;
    std::string stagingPath;
    int64_t dataStart = 0;
    uint8_t* copyBuffer = nullptr;
    uint32_t copyCapacity = 0;
    int32_t magic = 0;
    int32_t version = VERSION;
    int32_t buildVersion = 0;
    tCountedArray<tFileStream*> members;
};

cBase* createBlob();
