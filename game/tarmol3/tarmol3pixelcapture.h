#pragma once
#include <cstdint>

#include "platform/math/vectormath.h"

// The third castle game's field is the picture under it: 4-byte pixels whose
// fourth byte is the alpha. Field point (x, y), y upwards on the 800 pixel
// high screen, is the pixel in row 800 - y, column x. Every loop here is
// clipped to the picture, so a picture smaller than the game area only
// counts and captures what it covers.
struct tTarmol3PixelImage {
    static constexpr uint32_t SCREEN_HEIGHT = 800;
    static constexpr uint8_t CASTLE_ALPHA = 255;
    static constexpr uint8_t CAPTURED_ALPHA = 254;

    uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;

    // The byte offset of the field point's pixel; false outside the picture.
    bool offsetOf(int32_t x, int32_t y, uint32_t* offset) const;
};

struct tTarmol3PixelCount {
    uint32_t nLevelPixels = 0;
    uint32_t nCastlePixels = 0;
};

// Castle pixels (alpha 255) and level pixels (any other alpha) of the game
// area, x from minX up to maxX - 1 and y from minY up to maxY - 1.
tTarmol3PixelCount countTarmol3Pixels(const tTarmol3PixelImage& background, const uint16_t areaMin[2],
                                      const uint16_t areaMax[2]);

// Captures the pixels of the polygon inside its bounding box: each one found
// in the background is counted by kind and gets alpha 254; the flash picture
// is cleared and its pixel at the same place becomes opaque white. A polygon
// of fewer than 3 points captures nothing (the flash is still cleared).
tTarmol3PixelCount captureTarmol3Pixels(tTarmol3PixelImage& background, tTarmol3PixelImage& flash,
                                        const Vector4* polygon, uint32_t nPoint, const float boxMin[2],
                                        const float boxMax[2]);

// Won when every castle pixel is captured, or more than 97 % of the area.
bool isTarmol3LevelWon(uint32_t nCapturedLevel, uint32_t nCapturedCastle, uint32_t nLevel, uint32_t nCastle);

// How many sparkles a captured area gets: one for each 1500 square pixels, 4 to 99.
uint32_t tarmol3MagicPowderCount(float area);
