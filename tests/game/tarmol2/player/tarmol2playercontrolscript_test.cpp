#include <gtest/gtest.h>

#include <cstring>

#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "game/tarmol2/player/tarmol2playermovement.h"
#include "game/tarmol2/tarmol2levelobjectfixture.h"
#include "implementation/base/icursor.h"
#include "platform/math/vectormath.h"

namespace {

using tRecord = cTarmol2PlayerControlScriptNativeStruct;

struct tPlayer {
    tPlayer()
    {
        std::memset(&r, 0, sizeof(r));
        IScript::tArray::init(&r.capturingLinePointArray, cTarmol2PlayerControlScript::MAX_LINE_POINTS);
        r.cameraZoom = 1.0f;
        r.cameraPosition[0] = 640.0f;
        r.cameraPosition[1] = 400.0f;
        r.joyAxisX = r.joyAxisY = 0.5f;
        r.defaultRunningModifier = 2.0f;
        r.life = 3;
        r.wasDeathAnimationFinished = true;
        r.lastMovedDir = r.prevMovingDir = r.movingDir = tRecord::NOT_MOVING;
    }
    ~tPlayer() { IScript::tArray::freeArray(&r.capturingLinePointArray); }
    tRecord r;
};

} // namespace

TEST(Tarmol2PlayerControl, KeysAndPadGiveOneDirectionAndRunningNeedsNoLine)
{
    struct tCase {
        float left, right, up, down, joyX, joyY, running;
        uint8_t capturing;
        uint8_t direction;
        float modifier;
    };
    const tCase cases[] = {
        {1, 1, 1, 0, 0.5f, 0.5f, 0, 0, 2, 1.0f},  // left wins over the others
        {0, 0, 1, 1, 0.5f, 0.5f, 0, 0, 0, 1.0f},  // up before down
        {0, 0, 0, 0, 0.0f, 0.5f, 0, 0, 2, 1.0f},  // pad hard left
        {0, 0, 0, 0, 0.5f, 1.0f, 0, 0, 1, 1.0f},  // pad down
        {0, 0, 0, 0, 0.7f, 0.5f, 0, 0, 4, 1.0f},  // inside the dead zone
        {0, 1, 0, 0, 0.5f, 0.5f, 1, 0, 3, 2.0f},  // running on the edge
        {0, 1, 0, 0, 0.5f, 0.5f, 1, 1, 3, 1.0f},  // no running while a line is drawn
    };
    for (const tCase& c : cases) {
        tPlayer p;
        p.r.keyLeft = c.left, p.r.keyRight = c.right, p.r.keyUp = c.up, p.r.keyDown = c.down;
        p.r.joyAxisX = c.joyX, p.r.joyAxisY = c.joyY, p.r.keyRunning = c.running;
        p.r.isCapturing = c.capturing;
        cTarmol2PlayerControlScript::readPlayerInput(&p.r, 1.0f / 60.0f);
        EXPECT_EQ(p.r.movingDir, c.direction);
        EXPECT_FLOAT_EQ(p.r.runningModifier, c.modifier);
        // The keys are consumed: the input component writes them again while held.
        EXPECT_EQ(p.r.keyLeft + p.r.keyRight + p.r.keyUp + p.r.keyDown + p.r.keyRunning, 0.0f);
    }
}

TEST(Tarmol2PlayerControl, TheCameraFollowsWithinTheFieldAndZoomStaysInItsRange)
{
    tPlayer p;
    p.r.posX = 1200.0f;
    p.r.posY = 100.0f;
    for (int i = 0; i < 100; ++i) cTarmol2PlayerControlScript::stepCamera(&p.r, 0.1f);
    // At zoom 1 the whole field is shown: the camera cannot move.
    EXPECT_FLOAT_EQ(p.r.cameraPosition[0], 640.0f);
    EXPECT_FLOAT_EQ(p.r.cameraPosition[1], 400.0f);
    for (int i = 0; i < 100; ++i) {
        p.r.keyZoomIn = 1.0f;
        cTarmol2PlayerControlScript::stepCamera(&p.r, 0.1f);
    }
    EXPECT_FLOAT_EQ(p.r.cameraZoom, 0.53125f);
    const float d = 1.0f - 0.53125f;
    EXPECT_NEAR(p.r.cameraPosition[0], 640.0f + 640.0f * d, 0.01f); // clamped at the right
    EXPECT_NEAR(p.r.cameraPosition[1], 400.0f - 400.0f * d, 0.01f); // and at the bottom
    p.r.keyZoomIn = 0.0f;
    for (int i = 0; i < 100; ++i) {
        p.r.keyZoomOut = 1.0f;
        cTarmol2PlayerControlScript::stepCamera(&p.r, 0.1f);
    }
    EXPECT_FLOAT_EQ(p.r.cameraZoom, 1.0f);
}

TEST(Tarmol2PlayerControl, ADeathTakesALifeAndPutsThePlayerBackOnTheLineStart)
{
    tPlayer p;
    auto* line = static_cast<Vector4*>(p.r.capturingLinePointArray.data);
    line[0] = Vector4(640, 96, 60, 0);
    line[1] = Vector4(640, 200, 60, 0);
    p.r.capturingLinePointArray.count = 1;
    p.r.isCapturing = 1;
    p.r.alignedPos[0] = 640.0f;
    p.r.alignedPos[1] = 200.0f;
    p.r.collidedWithEnemy = 1;
    cTarmol2PlayerControlScript::stepAnimations(&p.r, 0.1f);
    EXPECT_FALSE(p.r.wasDeathAnimationFinished); // the death plays
    EXPECT_EQ(p.r.life, 3u);
    for (int i = 0; i < 10 && p.r.collidedWithEnemy; ++i) cTarmol2PlayerControlScript::stepAnimations(&p.r, 0.1f);
    EXPECT_EQ(p.r.life, 2u);
    EXPECT_EQ(p.r.collidedWithEnemy, 0);
    EXPECT_EQ(p.r.isCapturing, 0);
    EXPECT_EQ(p.r.capturingLinePointArray.count, 0u);
    EXPECT_FLOAT_EQ(p.r.alignedPos[1], 96.0f);
    EXPECT_FLOAT_EQ(p.r.playerInvulnerableAfterDieTime, 2.0f);
    // The protection runs out.
    for (int i = 0; i < 30; ++i) cTarmol2PlayerControlScript::stepAnimations(&p.r, 0.1f);
    EXPECT_FLOAT_EQ(p.r.playerInvulnerableAfterDieTime, 0.0f);
}

// Avatars 3 and 4 sound one of their three turning cues at each corner of a
// line; going straight, walking the edge and the other avatars stay quiet.
TEST(Tarmol2PlayerControl, OnlyTwoAvatarsSoundTheCornersOfTheirLine)
{
    createKernelContext();
    levelobjecttest::cCountingSound sound;
    setKernelService(ClassID::SOUND, &sound);
    using M = tTarmol2PlayerMovement;
    const struct {
        uint8_t avatar;
        bool wasCapturing, isCapturing;
        uint8_t before, now;
        bool sounds;
    } cases[] = {
        {3, true, true, M::UP, M::LEFT, true},       // a corner
        {4, true, true, M::LEFT, M::DOWN, true},     // a corner
        {3, true, true, M::UP, M::UP, false},        // straight on
        {3, false, true, M::NONE, M::UP, false},     // the line's first step
        {3, false, false, M::UP, M::LEFT, false},    // along the edge
        {3, true, true, M::UP, M::NONE, false},      // no step this pass
        {1, true, true, M::UP, M::LEFT, false},      // another avatar
        {2, true, true, M::UP, M::LEFT, false},
    };
    for (const auto& c : cases) {
        tPlayer p;
        p.r.avatarId = c.avatar;
        p.r.isCapturing = c.isCapturing;
        p.r.prevMovingDir = c.now;
        sound.played.clear();
        cTarmol2PlayerControlScript::playTurningSound(&p.r, c.before, c.wasCapturing);
        ASSERT_EQ(sound.played.size(), c.sounds ? 1u : 0u) << int(c.avatar) << " " << int(c.before) << int(c.now);
        if (c.sounds) {
            EXPECT_TRUE(sound.played[0] == "turningSound0" || sound.played[0] == "turningSound1" ||
                        sound.played[0] == "turningSound2")
                << sound.played[0];
        }
    }
    setKernelService(ClassID::SOUND, nullptr);
    destroyKernelContext();
}

namespace {

// A pointer that only remembers whether it is shown.
class cShownCursor : public ICursor {
public:
    void print() override {}
    void setPosition(const Vector4&) override {}
    void setScale(float) override {}
    void setCursorState(uint8_t s) override { state = s; }
    uint8_t getCursorState() override { return state; }
    IGeometry* getGeometry() override { return nullptr; }
    IMaterial* getMaterial() override { return nullptr; }
    void setGeometry(IGeometry*) override {}
    void setMaterial(IMaterial*) override {}
    const float* getWorldMatrix() override { return nullptr; }
    uint8_t state = 1;
};

} // namespace

// Steering with the mouse hides the pointer; letting go shows it again, and a
// key that moves the avatar hides it.
TEST(Tarmol2PlayerControl, ThePointerHidesWhileTheMouseSteersAndComesBackWhenItLetsGo)
{
    struct tCase {
        const char* what;
        int32_t controlState;
        float button;
        uint8_t capturing;
        float mouseDx, keyRight;
        uint8_t shown;
        int32_t controlAfter;
    };
    const tCase cases[] = {
        {"a drag that steers", 1, 1, 0, 12, 0, 0, 1},     {"a line being drawn", 1, 0, 1, 0, 0, 0, 1},
        {"let go on the edge", 1, 0, 0, 0, 0, 1, 0},      {"a key that moves", 0, 0, 0, 0, 1, 0, 0},
        {"a mouse that only moves", 0, 0, 0, 3, 0, 1, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        tPlayer p;
        cShownCursor cursor;
        cursor.state = c.shown ? 0 : 1; // the opposite of what is expected
        p.r.cursor = &cursor;
        p.r.mouseControlState = c.controlState;
        p.r.mouseButton0 = c.button;
        p.r.lastMouseButton0 = c.button;
        p.r.waitForMouseButtonRelease = 1;
        p.r.isCapturing = c.capturing;
        p.r.mouseX = 100.0f + c.mouseDx;
        p.r.prevMouseX = 100.0f;
        p.r.keyRight = c.keyRight;
        cTarmol2PlayerControlScript::readPlayerInput(&p.r, 1.0f / 60.0f);
        EXPECT_EQ(cursor.state, c.shown);
        EXPECT_EQ(p.r.mouseControlState, c.controlAfter);
    }
}
