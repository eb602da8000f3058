#pragma once
// The pieces the generated colour textures are drawn with: a deterministic
// value noise and the uncompressed TGA they are written as.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "output.h"

namespace datagen {

// Lattice values from an integer hash, in [0, 1]: same input, same texture,
// on every machine.
inline double lattice(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 65535.0;
}

// Noise in [0, 1] that tiles every `periodX` and `periodY` lattice cells.
inline double smoothNoise(double x, double y, int periodX, int periodY, uint32_t seed)
{
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) {
        return lattice(((i % periodX) + periodX) % periodX, ((j % periodY) + periodY) % periodY, seed);
    };
    const double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Octaves of noise over a texture, tiling at its edges: `cellsU` by
// `cellsV` lattice cells in the first octave, twice as many in each next.
inline double fractal(double u, double v, int cellsU, int cellsV, int octaves, uint32_t seed)
{
    double sum = 0.0, weight = 1.0, total = 0.0;
    for (int o = 0; o < octaves; ++o) {
        const double x = u * cellsU, y = v * cellsV;
        sum += weight * smoothNoise(x, y, cellsU, cellsV, seed + uint32_t(o));
        total += weight;
        weight *= 0.5;
        cellsU *= 2;
        cellsV *= 2;
    }
    return sum / total;
}

struct tRgb {
    double r, g, b;
};

// An uncompressed 24-bit TGA, first row at the top.
inline std::string colourTga(int width, int height, const std::vector<tRgb>& pixels)
{
    std::string out = tgaHeader(width, height, false);
    auto u8 = [&](int v) { out.push_back(char(uint8_t(v))); };
    auto channel = [](double v) { return int(std::lround(255.0 * (v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v))); };
    for (const tRgb& p : pixels) u8(channel(p.b)), u8(channel(p.g)), u8(channel(p.r));
    return out;
}

// A texture drawn by `colour` at each pixel's centre (u, v) in [0, 1].
template <class F>
std::string texture(int width, int height, F colour)
{
    std::vector<tRgb> pixels;
    pixels.reserve(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(colour((x + 0.5) / width, (y + 0.5) / height));
    return colourTga(width, height, pixels);
}

} // namespace datagen
