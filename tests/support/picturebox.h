#pragma once
// Where the racing game's HUD logs a picture it shows ("... picture <kind>
// <place>: left top right bottom", shares of the window from its top left),
// and the pixels of the middle of such a box.
#include <cstdint>
#include <cstdio>
#include <string>

#include "support/programrun.h"

struct tPictureBox {
    uint32_t place;
    double left, top, right, bottom;
};

// The box the log line gives that starts at `at` with `key` ("Award screen
// picture car ", say); false when the text after the key is no box.
inline bool readPictureBox(const std::string& log, size_t at, const std::string& key, tPictureBox& box)
{
    return std::sscanf(log.c_str() + at + key.size(), "%u: %lf %lf %lf %lf", &box.place, &box.left, &box.top,
                       &box.right, &box.bottom) == 5;
}

// Hands `visit` each pixel of the box's inner three fifths each way, clear
// of its edges, that lies in the picture.
template <class Visit>
void forMiddleOf(const tPicture& picture, const tPictureBox& box, Visit&& visit)
{
    const double insetX = (box.right - box.left) * 0.2, insetY = (box.bottom - box.top) * 0.2;
    for (int32_t y = int32_t((box.top + insetY) * picture.height); y < int32_t((box.bottom - insetY) * picture.height);
         ++y)
        for (int32_t x = int32_t((box.left + insetX) * picture.width);
             x < int32_t((box.right - insetX) * picture.width); ++x)
            if (x >= 0 && y >= 0 && x < picture.width && y < picture.height) visit(picture.at(x, y));
}
