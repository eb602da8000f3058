/*
 * Reads a whole file into a byte vector, emptied first so that no earlier content survives a
 * missing manager or name.
 */
#include "base/resource/resourcefile.h"

#include <cstring>

#include "implementation/kernel/ibinaryfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/win32/filemanager.h"

bool readResourceFile(const char* name, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    return files && name && files->readWholeFile(name, bytes);
}
