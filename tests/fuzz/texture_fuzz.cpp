// Texture files: the first byte picks the reader by extension, the rest is
// the file. Every level is then read over the size it states, as the
// renderer's upload does.
#include <cstddef>
#include <cstdint>

#include "base/resource/filetexture.h"
#include "fuzz/support/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const names[] = {"t/in.pvr", "t/in.ktf", "t/in.dds", "t/in.tga", "t/in.bmp", "t/in.psd"};
    if (size < 1) return 0;
    cFuzzWorld& world = cFuzzWorld::get();
    const char* name = world.write(names[data[0] % 6], data + 1, size - 1);
    cFileTexture texture(name);
    texture.preload();
    volatile uint8_t sum = 0;
    for (uint32_t s = 0; s < texture.getSurfaceCount(); ++s)
        for (uint32_t l = 0; l <= texture.getMipMapCount(); ++l) {
            const auto* level = static_cast<const uint8_t*>(texture.getData(l, s));
            const uint32_t bytes = texture.getLevelSize(l, s);
            for (uint32_t i = 0; level && i < bytes; i += 61) sum = uint8_t(sum + level[i]);
            if (level && bytes) sum = uint8_t(sum + level[bytes - 1]);
        }
    return 0;
}
