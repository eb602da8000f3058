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
