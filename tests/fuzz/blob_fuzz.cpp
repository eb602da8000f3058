// Archives (.blob): the directory and every member read through the mounted archive.
#include <cstddef>
#include <cstdint>

#include "implementation/kernel/ibinaryfile.h"
#include "kernel/blob.h"
#include "kernel/win32/filemanager.h"
#include "fuzz/support/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cFuzzWorld& world = cFuzzWorld::get();
    const char* name = world.write("in.blob", data, size);
    cBlob blob;
    blob.load(world.path(name).c_str());
    return 0;
}
