/*
 * Keeps the score of a field that is stored as alpha values in a picture. Counting the game area
 * gives the totals of castle and level pixels, a capture counts the pixels it takes by the same
 * two kinds and marks them, and the winning test compares the two sets of numbers. The totals have
 * to be counted before the first capture, because a capture overwrites the alpha that tells castle
 * from level.
 */
#include "game/tarmol3/tarmol3pixelcapture.h"

#include <cmath>
#include <cstring>

#include "base/scene/polygon2d.h"

namespace {

// Bounds are whole pixels of the 16-bit field: a float below 0 is 0.
uint16_t pixelBound(float value)
{
    // Written as a negation so that NaN ends here too; converting it to an integer would be
    // undefined.
    if (!(value > 0.0f)) return 0;
    if (value >= 65535.0f) return 65535;
    return uint16_t(value);
}

} // namespace

bool tTarmol3PixelImage::offsetOf(int32_t x, int32_t y, uint32_t* offset) const
{
    // For y = 790 the row is 10, and y = 800 is the top row 0.
    const int32_t row = int32_t(SCREEN_HEIGHT) - y;
    if (!pixels || x < 0 || row < 0 || uint32_t(x) >= width || uint32_t(row) >= height) return false;
    *offset = (uint32_t(row) * width + uint32_t(x)) * 4;
    return true;
}

tTarmol3PixelCount countTarmol3Pixels(const tTarmol3PixelImage& background, const uint16_t areaMin[2],
                                      const uint16_t areaMax[2])
{
    tTarmol3PixelCount count;
    for (uint32_t y = areaMin[1]; y < areaMax[1]; ++y)
        for (uint32_t x = areaMin[0]; x < areaMax[0]; ++x) {
            uint32_t at = 0;
            if (!background.offsetOf(int32_t(x), int32_t(y), &at)) continue;
            if (background.pixels[at + 3] == tTarmol3PixelImage::CASTLE_ALPHA)
                ++count.nCastlePixels;
            else
                ++count.nLevelPixels;
        }
    return count;
}

tTarmol3PixelCount captureTarmol3Pixels(tTarmol3PixelImage& background, tTarmol3PixelImage& flash,
                                        const Vector4* polygon, uint32_t nPoint, const float boxMin[2],
                                        const float boxMax[2])
{
    tTarmol3PixelCount count;
    if (flash.pixels) std::memset(flash.pixels, 0, size_t(flash.width) * flash.height * 4);
    if (!polygon || nPoint < 3) return count;
    const uint16_t x0 = pixelBound(boxMin[0]), x1 = pixelBound(boxMax[0]);
    const uint16_t y0 = pixelBound(boxMin[1]), y1 = pixelBound(boxMax[1]);
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) {
            if (!pointInPolygon2D(Vector4(float(x), float(y), 0.0f, 0.0f), polygon, nPoint, true)) continue;
            uint32_t at = 0;
            if (!background.offsetOf(int32_t(x), int32_t(y), &at)) continue;
            // The kind has to be read through this reference before the mark below replaces it.
            uint8_t& alpha = background.pixels[at + 3];
            if (alpha == tTarmol3PixelImage::CASTLE_ALPHA)
                ++count.nCastlePixels;
            else
                ++count.nLevelPixels;
            alpha = tTarmol3PixelImage::CAPTURED_ALPHA;
            uint32_t flashAt = 0;
            if (flash.offsetOf(int32_t(x), int32_t(y), &flashAt)) std::memset(flash.pixels + flashAt, 255, 4);
        }
    return count;
}

bool isTarmol3LevelWon(uint32_t nCapturedLevel, uint32_t nCapturedCastle, uint32_t nLevel, uint32_t nCastle)
{
    // Also true for a level without castle pixels, since 0 >= 0. In the test below 970 of 1000
    // pixels are not enough, 971 are.
    if (nCapturedCastle >= nCastle) return true;
    return float(nCapturedLevel + nCapturedCastle) > float(nLevel + nCastle) * 0.97f;
}

uint32_t tarmol3MagicPowderCount(float area)
{
    const float wanted = area * 0.00066666666f;
    if (std::isnan(wanted)) return 4;
    if (wanted < 4.0f) return 4;
    if (wanted > 99.0f) return 99;
    // An area of 31000 gives 20.67 and so 20 sparkles.
    return uint32_t(wanted);
}
