#include "base/config/configfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "implementation/kernel/ibinaryfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/replacefile.h"
#include "kernel/win32/filemanager.h"
#include "platform/os/paths.h"

// Files come through the file manager while it runs (so that the root folder
// and a mounted archive apply); without one, straight from disk.
namespace configfile {
namespace {

cWin32FileManager* fileManager()
{
    return kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
}

char* readThroughFileManager(cWin32FileManager* manager, const char* name, size_t* size)
{
    IBinaryFile* file = manager->openBinaryFile(name, FILE_READ);
    if (!file) return nullptr;
    uint32_t length = file->getSize();
    char* data = new char[size_t(length) + 1];
    bool ok = file->read(data, length) == length;
    manager->closeFile(file);
    if (!ok) {
        delete[] data;
        return nullptr;
    }
    data[length] = '\0';
    if (size) *size = length;
    return data;
}

} // namespace

char* readWhole(const char* name, size_t* size)
{
    if (size) *size = 0;
    if (!name) return nullptr;
    if (cWin32FileManager* manager = fileManager()) return readThroughFileManager(manager, name, size);

    std::string path = platform::resolvePath(name);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;

    char* data = nullptr;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        data = new char[size_t(length) + 1];
        if (std::fread(data, 1, size_t(length), file) != size_t(length)) {
            delete[] data;
            data = nullptr;
        } else {
            data[length] = '\0';
            if (size) *size = size_t(length);
        }
    }
    std::fclose(file);
    return data;
}

bool getModificationTime(const char* name, int64_t* time)
{
    if (!name) return false;
    if (cWin32FileManager* manager = fileManager()) {
        int64_t seconds = manager->getFileTime(name);
        if (seconds < 0) return false;
        if (time) *time = seconds * 1000000000;
        return true;
    }
    std::string path = platform::resolvePath(name);
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    if (time) *time = int64_t(info.st_mtim.tv_sec) * 1000000000 + int64_t(info.st_mtim.tv_nsec);
    return true;
}

bool writeReplacing(const char* name, const void* data, size_t size)
{
    if (!name) return false;
    cWin32FileManager* manager = fileManager();
    std::string path = platform::resolvePath(manager ? manager->resolveName(name).c_str() : name);
    return replaceFile(path, ".cache", data, size);
}

bool makeParentFolders(const char* name)
{
    if (!name) return false;
    cWin32FileManager* manager = fileManager();
    const std::string path = platform::resolvePath(manager ? manager->resolveName(name).c_str() : name);
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || platform::makeFolders(path.substr(0, slash));
}

} // namespace configfile
