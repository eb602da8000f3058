#include "base/resource/resourcefile.h"

#include <cstring>

#include "implementation/kernel/ibinaryfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/win32/filemanager.h"

bool readResourceFile(const char* name, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    if (!files || !name) return false;
    IBinaryFile* file = files->openBinaryFile(name, FILE_READ);
    if (!file) return false;
    bytes.resize(file->getSize());
    uint32_t got = bytes.empty() ? 0 : file->read(bytes.data(), uint32_t(bytes.size()));
    bytes.resize(got);
    files->closeFile(file);
    return true;
}
