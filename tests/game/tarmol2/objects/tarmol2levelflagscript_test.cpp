/*
 * Checks which flags a capture takes by giving takesPoint an outline and a flag position: a flag
 * counts when it lies inside the outline or within 5 units of it, and a null outline takes none.
 */
#include <gtest/gtest.h>

#include "game/tarmol2/objects/tarmol2levelflagscript.h"

namespace {
Vector4 p(float x, float y) { return Vector4(x, y, 60.0f, 0.0f); }
} // namespace

TEST(Tarmol2LevelFlag, ACaptureTakesTheFlagsInsideOrWithinFiveUnitsOfItsOutline)
{
    // The first point is repeated at the end, which closes the fourth side.
    const Vector4 square[] = {p(100, 100), p(200, 100), p(200, 200), p(100, 200), p(100, 100)};
    const Vector4 segment[] = {p(0, 0), p(100, 0)};
    struct tCase {
        const Vector4* polygon;
        uint32_t count;
        Vector4 flag;
        bool taken;
    };
    const tCase cases[] = {
        {square, 5, p(150, 150), true},   // inside
        {square, 5, p(204.9f, 150), true}, // 4.9 outside the outline
        {square, 5, p(205.1f, 150), false},
        {square, 5, p(150, 94.9f), false},
        {segment, 2, p(50, 4.9f), true}, // two points: only the segment's neighbourhood
        {segment, 2, p(50, 5.1f), false},
        {nullptr, 0, p(0, 0), false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(cTarmol2LevelFlagScript::takesPoint(c.polygon, c.count, c.flag), c.taken)
            << c.flag.x << ", " << c.flag.y;
}
