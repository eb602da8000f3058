// Sprites of the cars' effects: a soft round smoke puff and a spark streak,
// white with the shape in the alpha channel (the effect colours them), and
// the tyre marks the skid-mark strips lay on the road, dark rubber; the
// race sun's glow and flare and the four lens-flare images it casts.
#include <algorithm>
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
    std::string out = tgaHeader(size, size, true);
    auto u8 = [&](int v) { out.push_back(char(uint8_t(v))); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double v = value((x + 0.5) / size, (y + 0.5) / size);
            u8(grey), u8(grey), u8(grey);
            u8(int(std::lround(255.0 * (v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v))));
        }
    return out;
}

// The same with the shape in the colour as well: the additive sun and flare
// shaders add the colour and take no alpha, so the value scales the tint.
std::string glowTga(int size, double (*value)(double x, double y), const int tint[3])
{
    std::string out = tgaHeader(size, size, true);
    auto u8 = [&](int v) { out.push_back(char(uint8_t(v))); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double v = value((x + 0.5) / size, (y + 0.5) / size);
            v = v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v;
            // Stored blue, green, red.
            u8(int(std::lround(tint[2] * v))), u8(int(std::lround(tint[1] * v))), u8(int(std::lround(tint[0] * v)));
            u8(int(std::lround(255.0 * v)));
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

// The sun's glow: bright at its heart, a long soft falloff around it.
double sunGlow(double x, double y)
{
    const double dx = x - 0.5, dy = y - 0.5;
    const double r = std::sqrt(dx * dx + dy * dy) * 2.0;
    return r >= 1.0 ? 0.0 : std::pow(1.0 - r, 3.0) + 0.6 * std::exp(-r * r * 40.0);
}

// The sun's flare: a small disc with four thin rays.
double sunRays(double x, double y)
{
    const double dx = std::fabs(x - 0.5) * 2.0, dy = std::fabs(y - 0.5) * 2.0;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double disc = r < 0.15 ? 1.0 : 0.0;
    const double rays = std::max(std::exp(-dx * 60.0) * (1.0 - dy), std::exp(-dy * 60.0) * (1.0 - dx));
    return std::min(1.0, disc + rays);
}

// The four lens-flare images side by side across u: a soft disc, a ring, a
// small bright dot and a wide faint halo, one a quarter of the width each.
double lensFlares(double x, double y)
{
    const int image = std::min(3, int(x * 4.0));
    const double dx = (x * 4.0 - image - 0.5) * 2.0, dy = (y - 0.5) * 2.0;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r >= 1.0) return 0.0;
    switch (image) {
    case 0: return 0.6 * (1.0 - r * r);
    case 1: return 0.7 * std::exp(-std::pow((r - 0.8) * 12.0, 2.0));
    case 2: return r < 0.3 ? 0.9 : 0.0;
    default: return 0.25 * (1.0 - r);
    }
}

} // namespace

bool generateEffectTextures(cOutput& out)
{
    bool ok = out.write("textures/cars/common/smoke.ktf", alphaTga(SPRITE_SIZE, puff));
    ok &= out.write("textures/cars/common/spark.ktf", alphaTga(SPRITE_SIZE, streak));
    ok &= out.write("textures/cars/common/feknyom.ktf", alphaTga(SPRITE_SIZE, treadMark, 24));
    static const int SUNLIGHT[3] = {255, 236, 200}, FLARE[3] = {200, 210, 255};
    ok &= out.write("textures/sets/common/sun_additive.ktf", glowTga(2 * SPRITE_SIZE, sunGlow, SUNLIGHT));
    ok &= out.write("textures/sets/common/sun_flare.ktf", glowTga(2 * SPRITE_SIZE, sunRays, SUNLIGHT));
    ok &= out.write("textures/sets/common/lensflares_01.ktf", glowTga(4 * SPRITE_SIZE, lensFlares, FLARE));
    return ok;
}

} // namespace datagen
