// Volume textures (slices stacked in one image): the file as the loader reads it.
#include <cstddef>
#include <cstdint>

#include "base/resource/filevolumetexture.h"
#include "fuzz/support/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const names[] = {"t/volume.tga", "t/volume.dds", "t/volume.ktf", "t/volume.bmp"};
    if (size < 1) return 0;
    // The first byte modulo 4 picks the name, so 6 picks the .ktf one; only the bytes after it
    // become the file.
    const char* name = cFuzzWorld::get().write(names[data[0] % 4], data + 1, size - 1);
    cFileVolumeTexture texture(name);
    texture.preload();
    const auto* texels = static_cast<const uint8_t*>(texture.getData(0, 0));
    volatile uint8_t sum = 0;
    const uint32_t bytes = texture.getLevelSize(0, 0);
    // Every 61st byte and then the last one span the stated size cheaply, and the volatile sum
    // keeps the reads from being optimised away.
    for (uint32_t i = 0; texels && i < bytes; i += 61) sum = uint8_t(sum + texels[i]);
    if (texels && bytes) sum = uint8_t(sum + texels[bytes - 1]);
    return 0;
}
