// Sound projects (.xap), read as the sound service reads them.
#include <cstddef>
#include <cstdint>

#include "sound/xact/soundbank.h"
#include "fuzz/support/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cFuzzWorld& world = cFuzzWorld::get();
    world.write("a/project.xap", data, size);
    cSoundBank bank;
    bank.load(world.path("a/project.xap").c_str());
    return 0;
}
