// The sound description (sound.xml), or its scrambled cache "sound.xml.bin"
// beside it (the first byte picks).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "sound/soundxmlloader.h"
#include "fuzz/support/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    cFuzzWorld& world = cFuzzWorld::get();
    const std::string xml = world.path("s/sound.xml"), bin = xml + ".bin";
    std::remove(xml.c_str());
    std::remove(bin.c_str());
    if (data[0] & 1) {
        // The cache is the text scrambled: scrambling the input makes the reader see it as text.
        std::vector<uint8_t> bytes(data + 1, data + size);
        cSoundXmlLoader::scramble(bytes.data(), bytes.size());
        world.write("s/sound.xml.bin", bytes.data(), bytes.size());
    } else {
        world.write("s/sound.xml", data + 1, size - 1);
    }
    cSoundXmlLoader loader;
    loader.load(xml.c_str());
    return 0;
}
