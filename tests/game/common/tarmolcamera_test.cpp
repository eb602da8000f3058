/*
 * Checks a flat, orthographic camera through the matrices it hands out, and the single pixel
 * buffer behind a texture. Position, zoom and size changes are judged by the eye in the view
 * matrix and the visible area in the projection.
 */
#include <gtest/gtest.h>

#include "base/scene/projection.h"
#include "base/scene/transform.h"
#include "game/common/tarmolcamera.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/logcapture.h"

namespace {

class CastleCamera : public testing::Test {
protected:
    // The camera is made last and deleted first, so the kernel context and both factories are
    // there for its whole life.
    CastleCamera()
    {
        createKernelContext();
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelFactory(ClassID::PROJECTION, createProjection);
        camera = new cTarmolCamera(1280, 800);
    }
    ~CastleCamera() override
    {
        delete camera;
        destroyKernelContext();
    }
    // Elements 12 to 14 are expected to hold the eye itself, not its negative.
    void expectEye(float x, float y, float z)
    {
        const float* view = camera->getViewMatrix();
        EXPECT_FLOAT_EQ(view[12], x);
        EXPECT_FLOAT_EQ(view[13], y);
        EXPECT_FLOAT_EQ(view[14], z);
    }
    // An orthographic scale is 2 / extent, so 1280 wide gives 2 / 1280. The depth scale of 1 / 211
    // is expected whatever the area.
    void expectArea(float width, float height)
    {
        const float* projection = camera->getProjectionMatrix(0, 0, 0, 0);
        EXPECT_FLOAT_EQ(projection[0], 2.0f / width);
        EXPECT_FLOAT_EQ(projection[5], 2.0f / height);
        EXPECT_FLOAT_EQ(projection[10], 1.0f / 211.0f);
    }

    cTarmolCamera* camera = nullptr;
};

} // namespace

TEST_F(CastleCamera, StartsCentredOnTheLayout)
{
    expectEye(640, 400, 0);
    expectArea(1280, 800);
    EXPECT_FLOAT_EQ(camera->getZoom(), 1.0f);
    EXPECT_EQ(camera->getInputComponent(), nullptr);
}

TEST_F(CastleCamera, PositionAndZoomMoveTheEyeBack)
{
    // At zoom 1 a set position puts the eye at z -10; at zoom 0.5 both the distance and the
    // visible area halve.
    camera->setPosition(Vector3(100, 200, 0));
    expectEye(100, 200, -10);
    camera->setPosition(Vector3(640, 400, 0));
    camera->setZoom(0.5f);
    expectArea(640, 400);
    expectEye(640, 400, -5);
    camera->setSize(1280, 800); // the zoom is not applied to a new size
    expectArea(1280, 800);
    expectEye(640, 400, 0);
}

TEST_F(CastleCamera, FieldOfViewAndTimerAreRefused)
{
    LogScope log;
    camera->setFov(1.0f);
    camera->setTimer(nullptr);
    // One failed assertion for each refused call; the area below must be unchanged.
    EXPECT_EQ(log->count("ASSERT FAILED"), 2u);
    EXPECT_FLOAT_EQ(camera->getFov(), 0.0f);
    expectArea(1280, 800);
}

TEST(CastlePixelTexture, OneBufferForEverySurfaceAndLevel)
{
    cTarmolPixelTexture texture;
    EXPECT_EQ(texture.getWidth(), 2048);
    EXPECT_EQ(texture.getHeight(), 1024);
    // 2048 * 1024 texels of 4 bytes; the last byte, at 8388607, must be readable and zero.
    EXPECT_EQ(texture.getDataSize(), 8388608u);
    EXPECT_EQ(texture.getData(0, 0), texture.getData(3, 5));
    EXPECT_EQ(static_cast<uint8_t*>(texture.getData(0, 0))[8388607], 0);
    EXPECT_EQ(texture.getStateFlags(), RESOURCE_LOADED);
    EXPECT_EQ(texture.getMipMapCount(), 0);
}
