/*
 * Reads, dates and replaces files by the names the configuration data uses. Each function asks for
 * the file manager anew, so a manager that starts or stops between calls changes the route of the
 * next one. Writing and folder making use the manager only to resolve the name.
 */
#include "base/config/configfile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "implementation/kernel/ibinaryfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/replacefile.h"
#include "kernel/win32/filemanager.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"

// Files come through the file manager while it runs (so that the root folder
// and a mounted archive apply); without one, straight from disk.
namespace configfile {
namespace {

cWin32FileManager* fileManager()
{
    return kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
}

} // namespace

char* readWhole(const char* name, size_t* size)
{
    if (size) *size = 0;
    if (!name) return nullptr;
    std::vector<uint8_t> bytes;
    cWin32FileManager* manager = fileManager();
    if (!(manager ? manager->readWholeFile(name, bytes) : platform::readWholeFile(name, bytes))) return nullptr;
    char* data = new char[bytes.size() + 1];
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    // The buffer has one byte more than the file, so an empty file gives an empty string with size
    // 0, distinct from the null of a failed read.
    data[bytes.size()] = '\0';
    if (size) *size = bytes.size();
    return data;
}

bool getModificationTime(const char* name, int64_t* time)
{
    if (!name) return false;
    if (cWin32FileManager* manager = fileManager()) {
        int64_t seconds = manager->getFileTime(name);
        if (seconds < 0) return false;
        // The manager counts whole seconds: 3 becomes 3000000000, and files changed within the
        // same second compare equal.
        if (time) *time = seconds * 1000000000;
        return true;
    }
    const int64_t nanoseconds = platform::fileModificationTimeNs(name);
    if (nanoseconds < 0) return false;
    if (time) *time = nanoseconds;
    return true;
}

bool writeReplacing(const char* name, const void* data, size_t size)
{
    if (!name) return false;
    cWin32FileManager* manager = fileManager();
    // The string from resolveName lives until the end of this statement, so its characters must be
    // used up within it.
    std::string path = platform::resolvePath(manager ? manager->resolveName(name).c_str() : name);
    return replaceFile(path, ".cache", data, size);
}

bool makeParentFolders(const char* name)
{
    if (!name) return false;
    cWin32FileManager* manager = fileManager();
    const std::string path = platform::resolvePath(manager ? manager->resolveName(name).c_str() : name);
    const size_t slash = path.find_last_of('/');
    // For a resolved path a/b/c.ini the folders are a/b; a path without a slash needs none and
    // counts as success.
    return slash == std::string::npos || platform::makeFolders(path.substr(0, slash));
}

} // namespace configfile
