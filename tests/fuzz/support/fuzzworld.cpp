/*
 * Builds one process-wide setup on the first get(): a data root folder, a log and a kernel context
 * with its file manager. Later calls reuse all of it, so a file written for one input is still
 * there for the next unless it is overwritten. write() and path() resolve names against that root,
 * while splitFuzzInput() works on the input bytes alone.
 */
#include "fuzz/support/fuzzworld.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/win32/filemanager.h"

namespace {

class cDroppingLog : public ILog {
public:
    cDroppingLog() { setFormatFlags(LOG_FORMAT_LEVEL | LOG_FORMAT_MESSAGE); }

protected:
    void writePiece(const char* text, uint32_t length) override
    {
        // Touch the assembled text so a bad format is read in full.
        for (uint32_t i = 0; i < length; ++i) sink += uint8_t(text[i]);
    }

private:
    uint32_t sink = 0;
};

// Global because an atexit handler takes no argument, and on the heap so that static destruction
// cannot end it before removeRoot() runs.
std::string* rootToRemove = nullptr;

void removeRoot()
{
    std::error_code ignored;
    if (rootToRemove) std::filesystem::remove_all(*rootToRemove, ignored);
}

} // namespace

cFuzzWorld& cFuzzWorld::get()
{
    static cFuzzWorld* world = new cFuzzWorld();
    return *world;
}

cFuzzWorld::cFuzzWorld()
{
    std::setlocale(LC_ALL, "C");
    // The last argument, 0, keeps a driver that the environment already names.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const bool shm = std::filesystem::is_directory("/dev/shm");
    std::string pattern = (shm ? std::string("/dev/shm") : std::filesystem::temp_directory_path().string()) +
                          "/korvane-fuzz-XXXXXX";
    char* made = ::mkdtemp(pattern.data());
    dataRoot = made ? made : ".";
    rootToRemove = new std::string(dataRoot);
    std::atexit(removeRoot);
    // Saves that a loader makes land in the data root too.
    setenv("XDG_DOCUMENTS_DIR", dataRoot.c_str(), 1);

    globalLog = new cDroppingLog();
    createKernelContext();
    setUserFolder((dataRoot + "/").c_str());
    manager = new cWin32FileManager();
    manager->setRootDirectory(dataRoot.c_str());
    setKernelService(ClassID::FILE_MANAGER, manager);
}

std::string cFuzzWorld::path(const char* name) const
{
    return dataRoot + "/" + name;
}

const char* cFuzzWorld::write(const char* name, const uint8_t* data, size_t size)
{
    const std::string full = path(name);
    const size_t slash = full.find_last_of('/');
    // For a plain name the last slash sits exactly at dataRoot.size(), where path() put it; only a
    // name with a folder has one further on.
    if (slash > dataRoot.size()) {
        std::error_code ignored;
        std::filesystem::create_directories(full.substr(0, slash), ignored);
    }
    if (std::FILE* file = std::fopen(full.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return name;
}

// The parts point into data rather than copy it, so they last only as long as the input. "ab@@cd"
// split in two gives 2 bytes at offset 0 and 2 bytes at offset 4.
tFuzzParts splitFuzzInput(const uint8_t* data, size_t size, const char* separator, size_t count)
{
    tFuzzParts parts;
    const size_t length = std::strlen(separator);
    if (count > 4) count = 4;
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        parts.data[i] = data + at;
        size_t end = size;
        // The last part takes all that is left, separators included. If no separator is found
        // earlier, that part runs to the end and the ones after it are empty.
        if (i + 1 < count && length) {
            const void* found = ::memmem(data + at, size - at, separator, length);
            if (found) end = size_t(static_cast<const uint8_t*>(found) - data);
        }
        parts.size[i] = end - at;
        at = end < size ? end + length : size;
    }
    return parts;
}
