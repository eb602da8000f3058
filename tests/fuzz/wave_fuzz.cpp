// Sound files (.wav, .vag, .atrac and .mp3 as the wave reader takes them): the
// first byte picks the extension.
#include <cstddef>
#include <cstdint>

#include "sound/filewave.h"
#include "fuzz/support/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const names[] = {"w/in.wav", "w/in.vag", "w/in.atrac", "w/in.mp3"};
    if (size < 1) return 0;
    cFuzzWorld& world = cFuzzWorld::get();
    world.write(names[data[0] % 4], data + 1, size - 1);
    cFileWave wave;
    wave.setFileName(world.path(names[data[0] % 4]).c_str());
    wave.load();
    const auto* samples = static_cast<const uint8_t*>(wave.getData(0));
    volatile uint8_t sum = 0;
    const int32_t bytes = wave.getSize();
    for (int32_t i = 0; samples && i < bytes; i += 61) sum = uint8_t(sum + samples[i]);
    if (samples && bytes > 0) sum = uint8_t(sum + samples[bytes - 1]);
    wave.unload();
    return 0;
}
