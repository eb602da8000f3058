// The HUD as each half of the split screen sees it, for the lens flare.
#include <gtest/gtest.h>

#include "game/brevoldtrack/render/brevoldtrackhalfscreenhudcamera.h"
#include "platform/math/vectormath.h"
#include "support/stillcamera.h"

#include <algorithm>

namespace {

// The sample HUD's camera: at the origin looking along z, 60 degrees high on
// a 4:3 screen, near plane 0.1.
struct cHudCamera : tStillCamera<> {
    cHudCamera()
    {
        const float hud[16] = {1.299f, 0, 0, 0, 0, 1.732f, 0, 0, 0, 0, 1, 1, 0, 0, -0.1f, 0};
        std::copy(hud, hud + 16, projection);
        fov = 1.0472f;
        aspect = 4.0f / 3.0f;
    }
};

// Height on the whole screen (-1 bottom, 1 top) of a point at the given
// height of the half's screen: back through the half's projection, forward
// through the HUD's own, as the lens flare goes.
float wholeScreenHeight(cHalfScreenHudCamera& half, cHudCamera& hud, float y)
{
    const Matrix4 back = inverse(loadMatrix4(half.getProjectionMatrix(0, 0, 0, 0)));
    Vector4 p = back * Vector4(0.0f, y, 0.5f, 1.0f);
    p = p * (1.0f / p.w);
    Vector4 c = loadMatrix4(hud.projection) * p;
    return c.y / c.w;
}

} // namespace

TEST(BrevoldTrackHalfScreenHudCamera, EachHalfMapsItsScreenOntoItsPartOfTheHud)
{
    const struct {
        uint8_t half;
        float top, bottom; // of the half, on the whole screen
        float middleY;     // of the flares' plane, a unit ahead
    } cases[] = {
        {0, 1.0f, 0.0f, 0.2887f},   // the upper half
        {1, 0.0f, -1.0f, -0.2887f}, // the lower half
    };
    for (const auto& k : cases) {
        cHudCamera hud;
        cHalfScreenHudCamera half(&hud, k.half);
        EXPECT_NEAR(wholeScreenHeight(half, hud, 1.0f), k.top, 1e-4f) << int(k.half);
        EXPECT_NEAR(wholeScreenHeight(half, hud, -1.0f), k.bottom, 1e-4f) << int(k.half);
        EXPECT_NEAR(wholeScreenHeight(half, hud, 0.0f), (k.top + k.bottom) / 2, 1e-4f) << int(k.half);
        // The flares gather round the half's middle: the HUD's view moved there.
        const float* view = half.getViewMatrix();
        EXPECT_NEAR(view[13], k.middleY, 1e-3f) << int(k.half);
        EXPECT_NEAR(view[12], 0.0f, 1e-6f);
        EXPECT_NEAR(view[14], 0.0f, 1e-4f);
        EXPECT_EQ(view[10], 1.0f); // still looking along z
    }
}
