#pragma once
#include <string>

namespace datagen {

// The castle games' creatures, each posed from a small skeleton of its own
// (bones with a parent, a length and a thickness) once a frame and painted
// into a 32-bit TGA: `nFrame` cells of `cell` pixels in one row, the first
// row of pixels at the top. Top-down figures face the top of the cell, the
// way a creature whose heading is 0 moves up the field.
enum class tFigure {
    DRAGON,       // top-down, wings beating
    BAT,          // top-down, wings beating
    ZOMBIE,       // top-down, arms out, shuffling
    PATROL,       // top-down, an ogre with a club, marching
    FIREBALL,     // flickering
    DEATH,        // a puff of smoke with bones flying apart, played once
    GIANT_WALK,   // from the front, striding
    GIANT_ATTACK, // from the front, swinging its club down
    DRAGON_FRONT, // from the front, wings beating
    TOWER,        // a round tower from above, its roof in the colour given
    GATE,         // a wooden gate between stone posts
    // Level objects from above, the colour given their main surface, flat:
    DARK_TOWER, // a basalt drum under a roof
    BALLISTA,   // a stock with its bow and an arrow, pointing up
    CATAPULT,   // a wheeled frame with its throwing arm and a stone
    CAVE,       // a rocky mound round the mouth of a cave
    PEDESTAL,   // a round stone pedestal with its rim
};

struct tRgb {
    int r, g, b;
};

std::string figureSheet(tFigure figure, tRgb colour, int cell, int nFrame);

// Ground of a castle territory: 0 green meadow, 1 orc dust and scrub, 2 dark
// ash and cracked stone; `captured` is the lighter land the player has taken.
// A 24-bit TGA of `width` x `height` pixels that tiles.
std::string terrainTexture(int territory, bool captured, int width, int height);

// A meadow's colour at pixel (x, y): long grass in greens (green well
// above red and blue everywhere), repeating every 256 pixels.
tRgb meadowColour(int x, int y);

// Stone blocks with mortar, for walls and towers (24-bit, tiles); `rows`
// courses of two blocks each.
std::string stoneTexture(int size, tRgb stone, int rows = 4);

// Open water with ripples, or a swamp's murk with weed (24-bit, tiles).
std::string poolTexture(int size, bool swamp);

} // namespace datagen
