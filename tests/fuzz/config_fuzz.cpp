// Configuration files: ini text, or the scrambled ".dat" cache beside it
// (the first byte picks which one the reader finds).
#include <cstddef>
#include <cstdint>

#include "base/config/configreader.h"
#include "fuzz/support/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    cFuzzWorld& world = cFuzzWorld::get();
    const bool cache = data[0] & 1;
    // Only one of the two exists at a time.
    world.write(cache ? "c/in.ini" : "c/in.dat", nullptr, 0);
    std::remove(world.path(cache ? "c/in.ini" : "c/in.dat").c_str());
    world.write(cache ? "c/in.dat" : "c/in.ini", data + 1, size - 1);
    cConfigReader reader;
    reader.load("c/in.ini", false);
    const int32_t blocks = reader.getNumBlocks();
    (void)blocks;
    (void)reader.getInt("width", 0);
    char key[64], value[64];
    for (int32_t i = 0; i < 4 && reader.getStringOperandPair("key", i, key, sizeof key, value, sizeof value); ++i) {
    }
    return 0;
}
