#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "implementation/kernel/base.h"

class cBlob;
class IBinaryFile;
class ITextFile;
class IFile;

// All file access: names are joined to the root directory, read-only opens
// look in the mounted archive first, then on disk.
class cWin32FileManager : public cBase {
public:
    cWin32FileManager();
    ~cWin32FileManager() override;
    void print() override {}

    virtual void setProfileFile(const char*) {}
    // The game's own user folder, "Korvane/<folder>/" (the profile files open by their plain names).
    virtual void setProfileFolder(const char* folder);
    virtual void setRootDirectory(const char* i_rootDir);
    virtual void mountBlob(const char* filename);
    virtual const char* getRootDirectory();
    virtual IBinaryFile* openBinaryFile(const char* filename, uint32_t mode);
    virtual ITextFile* openTextFile(const char* filename, uint32_t mode);
    virtual void closeFile(IFile* file);
    // The whole file (or archive member); false, with `bytes` empty, when it
    // cannot be opened or read to its end (`opened` tells the two apart).
    bool readWholeFile(const char* filename, std::vector<uint8_t>& bytes, bool* opened = nullptr);
    // Seconds since 1970, or -1 when the file does not exist. While an archive
    // is mounted, the archive's own time for every name.
    virtual int64_t getFileTime(const char* filename);
    virtual void downloadFinished(const char*, int32_t) {}

    cBlob* getMountedBlob() const { return blob; }
    // The path a name opens: see the .cpp for the rules.
    std::string resolveName(const char* filename) const;

private:
    char* rootDir;
    char* blobName = nullptr;
    cBlob* blob = nullptr;
};

// The C library's mode text for the mode flags; "" when there is none.
const char* fileModeText(uint32_t mode);

cBase* createFileManager();
