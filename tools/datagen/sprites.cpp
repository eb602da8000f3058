// The object viewer's sample asset: a sprite sheet as a layered-image file
// (flat RGBA channels, uncompressed) beside the ini that cuts it.
#include <cstdint>
#include <string>
#include <vector>

#include "parts.h"

namespace datagen {

namespace {

constexpr int SHEET_WIDTH = 128;
constexpr int SHEET_HEIGHT = 64;

struct tPixel {
    uint8_t r, g, b, a;
};

// Header, empty colour-mode, resource and layer sections, then the raw
// channel planes (red, green, blue, alpha), rows from the top.
std::string layeredImage(const std::vector<tPixel>& pixels, int width, int height)
{
    std::string out;
    auto u8 = [&](int v) { out.push_back(char(uint8_t(v))); };
    auto be16 = [&](int v) { u8(v >> 8), u8(v); };
    auto be32 = [&](uint32_t v) { u8(int(v >> 24)), u8(int(v >> 16)), u8(int(v >> 8)), u8(int(v)); };
    out += "8BPS";
    be16(1);
    for (int i = 0; i < 6; ++i) u8(0);
    be16(4);
    be32(uint32_t(height));
    be32(uint32_t(width));
    be16(8);
    be16(3);
    for (int section = 0; section < 3; ++section) be32(0);
    be16(0);
    for (int c = 0; c < 4; ++c)
        for (const tPixel& p : pixels) u8(c == 0 ? p.r : c == 1 ? p.g : c == 2 ? p.b : p.a);
    return out;
}

void fill(std::vector<tPixel>& pixels, int x0, int y0, int w, int h, tPixel colour)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) pixels[size_t(y) * SHEET_WIDTH + size_t(x)] = colour;
}

const char* const SPRITES_INI = R"(// The object viewer's sample asset: three sprites cut from sprites.psd.
// A red crate, a green gem of odd size and a blue flag of eight frames in
// two rows of four, with two named animations.
[crate]
size=32x32
start=0	0

[gem]
size=33x21
start=0	32

[flag]
size=16x16
start=64	0
frames=8
framesPerLine=4
fps=10

[flag:wave]
firstFrame=1
lastFrame=4

[flag:flutter]
firstFrame=5
lastFrame=8
)";

} // namespace

bool generateSprites(cOutput& out)
{
    std::vector<tPixel> pixels(size_t(SHEET_WIDTH) * SHEET_HEIGHT, tPixel{0, 0, 0, 0});
    fill(pixels, 0, 0, 32, 32, {220, 40, 30, 255});
    fill(pixels, 0, 32, 33, 21, {30, 200, 60, 255});
    // Each frame of the flag a brighter blue, so a frame can be told by its colour.
    for (int frame = 0; frame < 8; ++frame) {
        const uint8_t level = uint8_t(80 + frame * 20);
        fill(pixels, 64 + (frame % 4) * 16, (frame / 4) * 16, 16, 16, {20, 20, level, 255});
    }
    bool ok = out.write("objectviewer/sprites.psd", layeredImage(pixels, SHEET_WIDTH, SHEET_HEIGHT));
    ok &= out.write("objectviewer/sprites.ini", SPRITES_INI);
    ok &= writeMaterial(out, "objectViewerLine", "The object viewer's outline colour.", {1.0, 1.0, 0.0}, true);
    return ok;
}

} // namespace datagen
