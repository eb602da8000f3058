/*
 * Wraps C library and POSIX file calls, reporting failure as null, false, -1, zero or an empty
 * string. Lookups by name go through resolvePath, while renameFile, makeOrdinaryFile and
 * createPrivateTempFile use their names exactly as given. A save can write to a file from
 * createPrivateTempFile, sync it, give it ordinary permissions and rename it last;
 * removeStaleTempFiles clears what an interrupted one leaves. No state is kept between calls, so
 * the caller closes each stream and unmaps each view it receives.
 */
#include "platform/os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/os/paths.h"

namespace platform {

std::FILE* openFile(const char* name, const char* mode)
{
    if (!name || !mode || !*mode) return nullptr;
    std::string path = resolvePath(name);
    if (std::strcmp(mode, "wrb") == 0) {
        // Read and write keeps what the file holds; only a missing file is created.
        if (std::FILE* existing = std::fopen(path.c_str(), "r+b")) return existing;
        // "w+b" empties an existing file, so it may run only when the first open failed because
        // the file is missing. A file that is there but refused, for example by its permissions,
        // must give null.
        if (errno != ENOENT) return nullptr;
        return std::fopen(path.c_str(), "w+b");
    }
    return std::fopen(path.c_str(), mode);
}

bool readWholeFile(const char* name, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    std::FILE* file = openFile(name, "rb");
    if (!file) return false;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    // fread returns 0 both at the end and on an error. Only ferror tells them apart, and it has to
    // be asked before fclose ends the stream.
    const bool whole = !std::ferror(file);
    std::fclose(file);
    if (!whole) bytes.clear();
    return whole;
}

int64_t streamFileSize(std::FILE* stream)
{
    if (!stream) return -1;
    struct stat info;
    if (::fstat(::fileno(stream), &info) != 0) return -1;
    return int64_t(info.st_size);
}

int64_t fileModificationTime(const char* name)
{
    if (!name) return -1;
    struct stat info;
    if (::stat(resolvePath(name).c_str(), &info) != 0) return -1;
    return int64_t(info.st_mtime);
}

int64_t fileModificationTimeNs(const char* name)
{
    if (!name) return -1;
    struct stat info;
    if (::stat(resolvePath(name).c_str(), &info) != 0) return -1;
    return int64_t(info.st_mtim.tv_sec) * 1000000000 + int64_t(info.st_mtim.tv_nsec);
}

bool syncFile(std::FILE* stream)
{
    return stream && ::fsync(::fileno(stream)) == 0;
}

bool isTerminal(std::FILE* stream)
{
    return stream && ::isatty(::fileno(stream)) == 1;
}

bool fileExists(const char* name)
{
    struct stat info;
    return name && ::stat(resolvePath(name).c_str(), &info) == 0;
}

bool removeFile(const char* name)
{
    return name && ::unlink(resolvePath(name).c_str()) == 0;
}

bool renameFile(const char* from, const char* to)
{
    return from && to && std::rename(from, to) == 0;
}

namespace {
// Temporary files are "<prefix>.tmp.XXXXXX": the marker keeps them apart
// from the files they stand beside, such as "<prefix>.backup".
constexpr char TEMP_MARKER[] = ".tmp.";
// Must equal the number of X's in the pattern below, since removeStaleTempFiles accepts a name
// only at its exact length.
constexpr size_t TEMP_SUFFIX_LENGTH = 6;
} // namespace

std::FILE* createPrivateTempFile(const std::string& folder, const char* prefix, std::string& path)
{
    std::string pattern =
        (folder.empty() ? std::string(".") : folder) + "/" + (prefix ? prefix : "tmp") + TEMP_MARKER + "XXXXXX";
    // mkstemp writes the chosen characters over the X's, so `pattern` holds the real path from
    // here on.
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "w+b");
    // A failed fdopen leaves the descriptor open and the file in place, so both are undone here;
    // `path` stays untouched.
    if (!stream) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return nullptr;
    }
    path = pattern;
    return stream;
}

uint32_t removeStaleTempFiles(const std::string& folder, const char* prefix, int64_t olderThanSeconds)
{
    const std::string start = std::string(prefix ? prefix : "tmp") + TEMP_MARKER;
    const std::string where = resolvePath(folder.empty() ? "." : folder.c_str());
    DIR* dir = ::opendir(where.c_str());
    if (!dir) return 0;
    const time_t now = ::time(nullptr);
    uint32_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // With prefix "save" the start "save.tmp." has 9 characters, so only names of 15 go on:
        // "save.tmp.aB3xY9" does, "save.backup" does not.
        if (name.size() != start.size() + TEMP_SUFFIX_LENGTH || name.compare(0, start.size(), start) != 0) continue;
        bool ours = true;
        for (size_t i = start.size(); i < name.size(); ++i)
            ours = ours && std::isalnum(static_cast<unsigned char>(name[i]));
        const std::string path = where + "/" + name;
        struct stat info {};
        // Only plain files of this user, left alone long enough that no save
        // is still writing them.
        if (!ours || ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid() ||
            int64_t(now - info.st_mtime) < olderThanSeconds)
            continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool makeOrdinaryFile(const char* name)
{
    if (!name) return false;
    // The umask can be read only by setting it, so it is set and then put back. With 022 the mode
    // becomes 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return ::chmod(name, 0666 & ~mask) == 0;
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return std::string();
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string currentDirectory()
{
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer)) return std::string();
    return buffer;
}

bool isDebuggerAttached()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            attached = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return attached;
}

// Overwrites `mapped` without unmapping it, so a view already held there must go through unmapFile
// first. The new view stays valid after the descriptor is closed.
bool mapFile(const char* name, tMappedFile& mapped)
{
    mapped = tMappedFile{};
    if (!name) return false;
    int fd = ::open(resolvePath(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0;
    // mmap refuses a length of zero, so an empty file succeeds with null data and size 0. Callers
    // must go by the result, not by the pointer.
    if (ok && info.st_size > 0) {
        void* view = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (view == MAP_FAILED) {
            ok = false;
        } else {
            mapped.data = static_cast<const uint8_t*>(view);
            mapped.size = size_t(info.st_size);
        }
    }
    ::close(fd);
    return ok;
}

void unmapFile(tMappedFile& mapped)
{
    if (mapped.data) ::munmap(const_cast<uint8_t*>(mapped.data), mapped.size);
    mapped = tMappedFile{};
}

} // namespace platform
