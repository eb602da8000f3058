// Screen-space textures of the racing game's post effects.
#include <cmath>
#include <cstdint>
#include <string>

#include "parts.h"

namespace datagen {

// An uncompressed 24-bit TGA, first row at the top; the engine takes a
// ".ktf" by its contents.
std::string greyTga(int size, double (*value)(double x, double y))
{
    std::string out = tgaHeader(size, size, false);
    auto u8 = [&](int v) { out.push_back(char(uint8_t(v))); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double v = value((x + 0.5) / size, (y + 0.5) / size);
            const int grey = int(std::lround(255.0 * (v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v)));
            u8(grey), u8(grey), u8(grey);
        }
    return out;
}


namespace {

constexpr int MASK_SIZE = 64;

// Black in the middle of the screen, white towards its corners: how much
// the motion blur smears a pixel.
double screenMask(double x, double y)
{
    const double dx = x - 0.5, dy = y - 0.5;
    const double r = std::sqrt(dx * dx + dy * dy) / std::sqrt(0.5);
    return (r - 0.3) / 0.6;
}

} // namespace

bool generateTextures(cOutput& out)
{
    return out.write("textures/sets/common/motionblur_screenmask.ktf", greyTga(MASK_SIZE, screenMask));
}

} // namespace datagen
