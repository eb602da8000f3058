#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class cWin32FileManager;

// What every target sets up once per process: the C locale, a kernel context
// whose file manager reads from a private data root (in memory where the
// system has /dev/shm), and a log that formats every message and drops it,
// so the format of each message is exercised without the cost of printing.
class cFuzzWorld {
public:
    static cFuzzWorld& get();

    // Writes the input under the data root as `name` (relative, folders made)
    // and returns `name`, the name to load it by through the file manager.
    const char* write(const char* name, const uint8_t* data, size_t size);
    // The absolute path of a name under the data root.
    std::string path(const char* name) const;
    const std::string& root() const { return dataRoot; }
    cWin32FileManager& files() { return *manager; }

private:
    cFuzzWorld();
    std::string dataRoot;
    cWin32FileManager* manager;
};

// The input split at the first occurrence of a separator, for formats that
// come as several files (a bank and its settings, a level and its model).
struct tFuzzParts {
    const uint8_t* data[4] = {};
    size_t size[4] = {};
};
tFuzzParts splitFuzzInput(const uint8_t* data, size_t size, const char* separator, size_t count);
