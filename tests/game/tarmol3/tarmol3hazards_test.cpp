/*
 * Sets a hand-built player struct beside bodies at chosen distances and checks when a hazard
 * reaches it and what a strike changes. The fixture gives the same geometry each time: an upright
 * line at x = 100, then a live piece along y = 150 to the player. Both tests build a fresh player
 * per case, alter one field or position, and read back the result or the collidedWithEnemy flag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/tarmol3/tarmol3hazards.h"
#include "game/tarmol3/tarmol3playercontrolscript.h"
#include "platform/math/vectormath.h"

namespace {

// A player at (200, 150) drawing a line up from the bottom edge at (100, 21)
// and across: (100, 21) -> (100, 150) -> the player.
struct tDrawingPlayer {
    tDrawingPlayer()
    {
        // Zeroing first leaves the fields not set below at 0, among them collidedWithEnemy,
        // isInvulnerable and the blink time.
        std::memset(&player, 0, sizeof(player));
        player.life = 1;
        player.isCapturing = 1;
        player.objectPos[0] = 200.0f;
        player.objectPos[1] = 150.0f;
        // The array borrows this object's own points, so a copied fixture would still refer to the
        // original's storage.
        player.capturingLinePointArray.data = points;
        player.capturingLinePointArray.count = 2;
        player.capturingLinePointArray.capacity = 2;
        player.capturingLinePointArray.elementSize = sizeof(Vector4);
    }
    Vector4 points[2] = {Vector4(100.0f, 21.0f, 0.0f, 0.0f), Vector4(100.0f, 150.0f, 0.0f, 0.0f)};
    cTarmol3PlayerControlScriptNativeStruct player;
};

} // namespace

TEST(Tarmol3Hazards, ABodyTouchesTheLineOrThePlayerOnlyWhileALineIsDrawn)
{
    const struct {
        const char* what;
        float x, y, radius;
        bool touches;
    } CASES[] = {
        {"on the first segment", 110.0f, 80.0f, 16.0f, true},
        {"beside the first segment, out of reach", 120.0f, 80.0f, 16.0f, false},
        {"on the live piece to the player", 150.0f, 160.0f, 16.0f, true},
        {"at the player, within its own reach", 200.0f, 170.0f, 16.0f, true},
        {"past the player's reach", 200.0f, 175.0f, 16.0f, false},
        {"a bullet on the line", 103.0f, 40.0f, 4.0f, true},
        {"a bullet beside it", 106.0f, 40.0f, 4.0f, false},
        {"below the line's start", 100.0f, 0.0f, 16.0f, false},
        {"a radius that is not a number", 100.0f, 80.0f, NAN, false},
    };
    // With radius 16, x = 110 is 10 from the line and touches, while x = 120 is 20 away and does
    // not. At the player, 20 passes and 25 fails, so its own reach adds at least 4 and less than
    // 9.
    for (const auto& c : CASES) {
        tDrawingPlayer p;
        EXPECT_EQ(tarmol3hazard::touches(&p.player, c.x, c.y, c.radius), c.touches) << c.what;
        p.player.isCapturing = 0;
        EXPECT_FALSE(tarmol3hazard::touches(&p.player, c.x, c.y, c.radius)) << c.what << ", walking the edge";
    }
    EXPECT_FALSE(tarmol3hazard::touches(nullptr, 0.0f, 0.0f, 16.0f));
}

TEST(Tarmol3Hazards, AStrikeStartsTheDeathOfAPlayerThatCanBeHurt)
{
    const struct {
        const char* what;
        void (*set)(cTarmol3PlayerControlScriptNativeStruct&);
        bool hurt;
    } CASES[] = {
        {"an ordinary player", [](cTarmol3PlayerControlScriptNativeStruct&) {}, true},
        {"blinking after a death", [](cTarmol3PlayerControlScriptNativeStruct& p) { p.playerInvulnerableAfterDieTime = 1.5f; }, false},
        {"invulnerable", [](cTarmol3PlayerControlScriptNativeStruct& p) { p.isInvulnerable = 1; }, false},
        {"without lives", [](cTarmol3PlayerControlScriptNativeStruct& p) { p.life = 0; }, false},
    };
    for (const auto& c : CASES) {
        tDrawingPlayer p;
        c.set(p.player);
        // The body is 10 from the line with radius 16, so contact is given and only the field
        // changed by the setter decides.
        EXPECT_EQ(tarmol3hazard::strike(&p.player, 110.0f, 80.0f, 16.0f), c.hurt) << c.what;
        EXPECT_EQ(p.player.collidedWithEnemy, c.hurt ? 1 : 0) << c.what;
    }
    // A dying player is not struck again; a miss hurts nobody.
    tDrawingPlayer dying;
    dying.player.collidedWithEnemy = 1;
    EXPECT_FALSE(tarmol3hazard::hurt(&dying.player));
    tDrawingPlayer missed;
    EXPECT_FALSE(tarmol3hazard::strike(&missed.player, 600.0f, 600.0f, 16.0f));
    EXPECT_EQ(missed.player.collidedWithEnemy, 0);
}
