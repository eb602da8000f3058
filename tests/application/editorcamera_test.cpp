// The editor camera: how the zoom sizes the visible area and moves the eye.

#include <cmath>

#include "application/editor/editorcamera.h"
#include "implementation/base/itransform.h"
#include "toolfixture.h"

namespace {

class EditorCamera : public ToolFixture {
protected:
    static Vector3 eyeOf(cEditorCamera& camera)
    {
        Matrix4 m;
        camera.getTransform()->registerUpdatePointer(&m, UPDATE_WORLD_MATRIX);
        camera.getTransform()->unRegisterUpdatePointer(&m);
        return m.col[3].getXYZ();
    }
};

} // namespace

TEST_F(EditorCamera, ZoomSizesTheAreaAndMovesTheEyeByItsDistanceFromOne)
{
    cEditorCamera camera(1280, 800);
    EXPECT_FLOAT_EQ(camera.getZoomDepthFactor(), 10.0f);
    EXPECT_FLOAT_EQ(camera.getAspectRatio(), 1.6f);
    const float unzoomed = camera.getProjectionMatrix(0, 0, 0, 0)[0];
    const float startZ = eyeOf(camera).z;
    const struct {
        float zoom;
        float area; // visible width relative to the view's
        float eyeMove;
    } cases[] = {{2.0f, 0.5f, 10.0f}, {0.5f, 2.0f, 5.0f}, {1.0f, 1.0f, 0.0f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(camera.setZoom(c.zoom));
        EXPECT_NEAR(unzoomed / camera.getProjectionMatrix(0, 0, 0, 0)[0], c.area, 1e-5f) << c.zoom;
        EXPECT_NEAR(eyeOf(camera).z - startZ, c.eyeMove, 1e-4f) << c.zoom;
    }
    // Without the factor the eye keeps its depth whatever the zoom.
    camera.setZoomDepthFactor(0.0f);
    camera.setZoom(0.25f);
    EXPECT_NEAR(eyeOf(camera).z, startZ, 1e-4f);
    camera.setPosition(Vector3(100.0f, 50.0f, 0.0f));
    EXPECT_NEAR(eyeOf(camera).x, 100.0f, 1e-4f);
    EXPECT_NEAR(eyeOf(camera).z, startZ, 1e-4f);
    EXPECT_FALSE(camera.setZoom(0.0f)) << "a zoom of 0 is refused";
    EXPECT_FLOAT_EQ(camera.getZoom(), 0.25f);
}

// Looking down on a ground rectangle of the view's shape: its corners land on
// the corners of the view, +x to the right and +z upwards, inside the depth.
TEST_F(EditorCamera, LookingDownFramesTheGroundRectangleAndPansOverIt)
{
    cEditorCamera camera(1280, 800);
    camera.setZoomDepthFactor(0.0f);
    camera.lookDown(51.0f);
    camera.frameGround(-90.0f, -60.0f, 70.0f, 40.0f);
    EXPECT_FLOAT_EQ(camera.getZoom(), 8.0f);
    auto clipOf = [&](const Vector3& p) {
        Matrix4 world;
        camera.getTransform()->registerUpdatePointer(&world, UPDATE_WORLD_MATRIX);
        camera.getTransform()->unRegisterUpdatePointer(&world);
        const Matrix4 projection = loadMatrix4(camera.getProjectionMatrix(0, 0, 0, 0));
        return projection * (inverse(world) * Vector4(p.x, p.y, p.z, 1.0f));
    };
    const struct {
        Vector3 ground;
        float x, y; // where it shows, in clip units
    } cases[] = {
        {{-10.0f, 0.0f, -10.0f}, 0.0f, 0.0f}, // the middle of the rectangle
        {{70.0f, 0.0f, 40.0f}, 1.0f, 1.0f},   // far x, far z: top right
        {{-90.0f, 1.0f, -60.0f}, -1.0f, -1.0f},
    };
    for (const auto& c : cases) {
        const Vector4 q = clipOf(c.ground);
        EXPECT_NEAR(q.x, c.x, 1e-4f) << c.ground.x << "," << c.ground.z;
        EXPECT_NEAR(q.y, c.y, 1e-4f) << c.ground.x << "," << c.ground.z;
        EXPECT_GT(q.z, 0.0f);
        EXPECT_LT(q.z, 1.0f);
    }
    // The position's y pans along z: the view's middle moves with it.
    camera.setPosition(Vector3(0.0f, 20.0f, 0.0f));
    EXPECT_NEAR(clipOf(Vector3(0.0f, 0.0f, 20.0f)).x, 0.0f, 1e-4f);
    EXPECT_NEAR(clipOf(Vector3(0.0f, 0.0f, 20.0f)).y, 0.0f, 1e-4f);
    EXPECT_TRUE(camera.isLookingDown());
}
