#pragma once
// How much of a band of the racing HUD's picture shows through its
// see-through backdrops (the summary's, the award screen's).
#include "support/programrun.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The share of the pixels of a band across the window's middle eight tenths
// (heights in fractions of the window, top down) that are brighter than
// anything the backdrops let through: under them no channel passes 115.
inline double brightShare(const tPicture& picture, float top, float bottom)
{
    size_t bright = 0, all = 0;
    for (int32_t y = int32_t(picture.height * top); y < int32_t(picture.height * bottom); ++y)
        for (int32_t x = picture.width / 10; x < picture.width * 9 / 10; ++x, ++all) {
            const uint32_t p = picture.at(x, y);
            bright += std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 120 ? 1 : 0;
        }
    return all ? double(bright) / double(all) : 0.0;
}
