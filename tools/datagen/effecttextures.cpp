// Sprites of the cars' effects: a soft round smoke puff and a spark streak,
// white with the shape in the alpha channel (the effect colours them), and
// the tyre marks the skid-mark strips lay on the road, dark rubber.
#include <cmath>
#include <cstdint>
#include <string>

#include "parts.h"

namespace datagen {

namespace {

constexpr int SPRITE_SIZE = 64;

// An uncompressed 32-bit TGA, first row at the top: one grey, alpha = value.
std::string alphaTga(int size, double (*value)(double x, double y), int grey = 255)
{
    std::string out;
    auto u8 = [&](int v) { out.push_back(char(uint8_t(v))); };
    auto u16 = [&](int v) { u8(v & 0xFF), u8(v >> 8); };
    u8(0), u8(0), u8(2);
    u16(0), u16(0), u8(0);
    u16(0), u16(0);
    u16(size), u16(size);
    u8(32), u8(0x28);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double v = value((x + 0.5) / size, (y + 0.5) / size);
            u8(grey), u8(grey), u8(grey);
            u8(int(std::lround(255.0 * (v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v))));
        }
    return out;
}

// Dense in the middle, fading smoothly to nothing at the rim.
double puff(double x, double y)
{
    const double dx = x - 0.5, dy = y - 0.5;
    const double r = std::sqrt(dx * dx + dy * dy) * 2.0;
    return r >= 1.0 ? 0.0 : (1.0 - r * r) * (1.0 - r * r);
}

// Bright along its middle line across v, a little softer at its ends in u.
double streak(double x, double y)
{
    const double across = 1.0 - std::fabs(y - 0.5) * 2.0;
    const double along = 1.0 - std::pow(std::fabs(x - 0.5) * 2.0, 4.0);
    return across * across * along;
}

// A tyre's tread across u: ribs with grooves between, the edges worn soft.
double treadMark(double x, double)
{
    const double edge = 1.0 - std::pow(std::fabs(x - 0.5) * 2.0, 6.0);
    const double ribs = 0.75 + 0.25 * std::cos(x * 2.0 * M_PI * 5.0);
    return 0.8 * edge * ribs;
}

} // namespace

bool generateEffectTextures(cOutput& out)
{
    bool ok = out.write("textures/cars/common/smoke.ktf", alphaTga(SPRITE_SIZE, puff));
    ok &= out.write("textures/cars/common/spark.ktf", alphaTga(SPRITE_SIZE, streak));
    ok &= out.write("textures/cars/common/feknyom.ktf", alphaTga(SPRITE_SIZE, treadMark, 24));
    return ok;
}

} // namespace datagen
