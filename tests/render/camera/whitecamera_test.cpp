#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/nodestate.h"
#include "render/camera/cameracommon.h"
#include "render/camera/camerafixture.h"
#include "render/camera/whitecamera.h"
#include "render/intermediaterender.h"
#include "render/lightcomponent.h"
#include "render/renderinit.h"
#include "support/logcapture.h"
#include "support/nullspacemanager.h"
#include "support/stillcamera.h"

using namespace cameratest;

namespace {

// A main camera at a given placement with a perspective projection.
class cViewCamera : public tStillCamera<> {
public:
    cViewCamera()
    {
        camera::buildPerspective(projection, 1.5707964f, 1.0f, 1.0f, 100.0f);
        fov = aspect = 0.0f;
    }
};

// Reports one scene box for every query, or nothing.
class cSceneBounds : public cNullSpacePartitionManager {
public:
    void getVisibleBounds(const Vector4*, Vector4* centre, Vector4* halfExtents, bool shadowTree, int32_t) override
    {
        ++queries;
        shadow = shadowTree;
        *centre = found ? Vector4(0, 1, 30, 0) : Vector4();
        *halfExtents = found ? Vector4(100, 1, 100, 0) : Vector4();
    }

    bool found = true;
    bool shadow = false;
    int queries = 0;
};

bool allZero(const float* m)
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != 0.0f) return false;
    return true;
}

const float* projectionOf(ICamera* camera)
{
    return camera->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT);
}

class WhiteCamera : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        setKernelService(ClassID::SPACE_PARTITION_MANAGER, &scene);
        white = new cWhiteCamera();
        const float splits[] = {-1.0f, 0.9f, 0.97f, 0.99f};
        for (uint8_t i = 0; i < 4; ++i) {
            white->setSplitDistance(splits[i], i);
            white->setShadowZBias(0.001f * float(i + 1), i);
        }
        white->setZDistance(0.99f);
    }
    void TearDown() override
    {
        delete white;
        setKernelService(ClassID::SPACE_PARTITION_MANAGER, nullptr);
        CameraFixture::TearDown();
    }

    int placedCount()
    {
        int placed = 0;
        for (uint16_t i = 0; i < white->getGrayCameraCount(); ++i) {
            uint8_t x, y, z;
            white->getResolution(&x, &y, &z);
            cGrayCamera* gray = white->getGrayCamera(uint8_t(i % x), uint8_t(i / x % y), uint8_t(i / (x * y)));
            placed += !allZero(projectionOf(gray));
        }
        return placed;
    }

    cSceneBounds scene;
    cViewCamera view;
    cWhiteCamera* white = nullptr;
};

} // namespace

TEST_F(WhiteCamera, FactoryAndFixedAnswers)
{
    initRender();
    auto* made = createKernelObject<ICamera>(ClassID::CAMERA_WHITE);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->classId, ClassID::CAMERA_WHITE);
    EXPECT_NE(made->getTransform(), nullptr);
    EXPECT_EQ(made->getInputComponent(), nullptr);
    EXPECT_EQ(made->getFov(), 0.0f);
    EXPECT_EQ(made->getProjectionMatrix(1, 1, 1, 1)[0], 1.0f); // identity whatever the arguments
    releaseKernelObject(made);
    shutdownRender();

    cGrayCamera gray;
    EXPECT_EQ(gray.classId, ClassID::CAMERA_GRAY);
    EXPECT_EQ(gray.getShadowZBias(), 0.0f);
    EXPECT_EQ(gray.getAspectRatio(), 0.0f);
    EXPECT_TRUE(gray.resolve());
}

TEST_F(WhiteCamera, ResolutionGrowsTheGridAndKeepsItsCameras)
{
    white->setResolution(2, 2, 1);
    ASSERT_EQ(white->getGrayCameraCount(), 4);
    cGrayCamera* before[4];
    for (uint8_t i = 0; i < 4; ++i) before[i] = white->getGrayCamera(i % 2, i / 2, 0);
    white->setResolution(2, 2, 1); // the same values: nothing happens
    white->setResolution(3, 2, 1);
    ASSERT_EQ(white->getGrayCameraCount(), 6);
    // The array keeps its first four entries; the index is (y * ry + ... ) * rx + x.
    EXPECT_EQ(white->getGrayCamera(0, 0, 0), before[0]);
    EXPECT_EQ(white->getGrayCamera(1, 0, 0), before[1]);
    EXPECT_EQ(white->getGrayCamera(2, 0, 0), before[2]);
    EXPECT_EQ(white->getGrayCamera(0, 1, 0), before[3]);
    EXPECT_NE(white->getGrayCamera(1, 1, 0), nullptr);
    EXPECT_EQ(white->getGrayCamera(3, 0, 0), nullptr);
    EXPECT_EQ(white->getGrayCamera(0, 0, 1), nullptr);

    // Outside the limits the grid stays as it is.
    LogScope log;
    white->setResolution(0, 1, 1);
    white->setResolution(10, 1, 1);
    white->setResolution(9, 9, 4);
    EXPECT_EQ(log->count("ASSERT"), 3u);
    uint8_t x, y, z;
    white->getResolution(&x, &y, &z);
    EXPECT_EQ(x * 100 + y * 10 + z, 321);
}

TEST_F(WhiteCamera, WithoutMainCameraNothingIsTouched)
{
    white->setResolution(2, 1, 1);
    EXPECT_FALSE(white->resolve());
    EXPECT_TRUE(white->isValid());
    EXPECT_EQ(projectionOf(white->getGrayCamera(0, 0, 0))[0], 1.0f);
    EXPECT_EQ(scene.queries, 0);
}

TEST_F(WhiteCamera, StraightDownLightTilesTheViewIntoCells)
{
    white->setResolution(1, 2, 2);
    white->setMainCamera(&view);
    ASSERT_TRUE(white->resolve());
    EXPECT_TRUE(scene.shadow);
    // x * y cells are placed; the second layer of z keeps zero projections.
    EXPECT_EQ(placedCount(), 2);
    EXPECT_TRUE(allZero(projectionOf(white->getGrayCamera(0, 0, 1))));
    for (uint8_t j = 0; j < 2; ++j) {
        SCOPED_TRACE(int(j));
        cGrayCamera* gray = white->getGrayCamera(0, j, 0);
        const float* m = gray->getViewMatrix();
        const float* p = projectionOf(gray);
        // Aligned to the light: the depth axis points down.
        expectVector(row(m, 2), Vector3(0, -1, 0), 1e-5f);
        EXPECT_NEAR(row(m, 0).y, 0.0f, 1e-5f);
        // The depth is fitted to the scene's heights 0..2 along the light.
        EXPECT_NEAR(row(m, 3).y, 1.0f, 1e-3f);
        EXPECT_NEAR(p[10], 1.0f / (2.0f * 1.01f * 1.0f), 1e-4f);
        EXPECT_EQ(p[14], 0.5f);
        EXPECT_EQ(p[15], 1.0f);
        EXPECT_GT(p[0], 0.0f);
        EXPECT_GT(p[5], 0.0f);
    }
    // Both cells come from slice 0 or one from each slice; each takes its slice's bias.
    float bias0 = white->getGrayCamera(0, 0, 0)->getShadowZBias();
    float bias1 = white->getGrayCamera(0, 1, 0)->getShadowZBias();
    EXPECT_TRUE((bias0 == 0.001f && bias1 == 0.002f) || (bias0 == 0.001f && bias1 == 0.001f)) << bias0 << " " << bias1;
    // The white camera's own orthographic view of the union of the cells.
    const float* own = projectionOf(white);
    EXPECT_GT(own[0], 0.0f);
    EXPECT_EQ(own[14], 0.5f);
    expectVector(row(white->getViewMatrix(), 2), Vector3(0, -1, 0), 1e-5f);
}

TEST_F(WhiteCamera, LightDirectionAlignsTheCells)
{
    cLightComponent light;
    // Second row of the light's world matrix: the light shines along its negation.
    Vector3 down = Vector3(0.3f, -1.0f, 0.2f) * (1.0f / length(Vector3(0.3f, -1.0f, 0.2f)));
    float* lm = light.getWorldMatrix();
    lm[4] = -down.x;
    lm[5] = -down.y;
    lm[6] = -down.z;
    white->setLight(&light);
    white->setResolution(2, 1, 1);
    white->setMainCamera(&view);
    ASSERT_TRUE(white->resolve());
    EXPECT_EQ(placedCount(), 2);
    for (uint8_t i = 0; i < 2; ++i) expectVector(row(white->getGrayCamera(i, 0, 0)->getViewMatrix(), 2), down, 1e-5f);
}

TEST_F(WhiteCamera, SplitDistancesAreClampedAndEmptySceneStaysFinite)
{
    scene.found = false;
    white->setResolution(1, 2, 1);
    white->setMainCamera(&view);
    ASSERT_TRUE(white->resolve());
    float reference[2][16];
    for (uint8_t j = 0; j < 2; ++j) {
        const float* p = projectionOf(white->getGrayCamera(0, j, 0));
        std::memcpy(reference[j], p, sizeof(reference[j]));
        for (int k = 0; k < 16; ++k) EXPECT_TRUE(std::isfinite(p[k])) << k;
    }
    // NaN reads as -1 and a depth beyond zDistance as zDistance.
    white->setSplitDistance(std::numeric_limits<float>::quiet_NaN(), 0);
    white->setSplitDistance(0.99f, 2);
    ASSERT_TRUE(white->resolve());
    float clampedAtZ[16];
    std::memcpy(clampedAtZ, projectionOf(white->getGrayCamera(0, 1, 0)), sizeof(clampedAtZ));
    white->setSplitDistance(5.0f, 2);
    ASSERT_TRUE(white->resolve());
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(projectionOf(white->getGrayCamera(0, 0, 0))[k], reference[0][k]) << k;
        EXPECT_EQ(projectionOf(white->getGrayCamera(0, 1, 0))[k], clampedAtZ[k]) << k;
    }
}

namespace {

// The points of one line list, three floats each, two a line.
std::vector<Vector3> pointsOf(cIntermediateLineObject* lines)
{
    std::vector<Vector3> points;
    const auto* p = static_cast<const float*>(lines->getBuffer(IGeometry::POSITION_BUFFER, 0));
    for (uint32_t i = 0; p && i < lines->getNLine() * 2; ++i) points.emplace_back(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
    return points;
}

} // namespace

// With the debug-render service the step draws what it fitted, in three
// colours, anew each step; the cells' boxes are the gray cameras' tiles.
TEST_F(WhiteCamera, DebugLinesShowTheVolumesFitsAndCells)
{
    cIntermediateRenderManager manager;
    setKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER, &manager);
    white->setResolution(1, 2, 1);
    white->setMainCamera(&view);
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(white->resolve());
        ASSERT_EQ(manager.getNIntermediateRender(), 1u);
        auto* render = dynamic_cast<cIntermediateRender*>(manager.getIntermediateRender(0));
        ASSERT_NE(render, nullptr);
        EXPECT_STREQ(render->getName(), "WhiteCamera");
        ASSERT_EQ(render->getNLineObject(), 3u);
        cIntermediateLineObject* red = render->getLine(0);
        cIntermediateLineObject* green = render->getLine(1);
        cIntermediateLineObject* blue = render->getLine(2);
        const float colours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(render->getLine(uint32_t(k))->getColour()[c], colours[k][c]);

        // Two cells from one or two slices: red the view volume, the scene
        // in it and the slices; green the fits, each cell's scene bounds and
        // its four depth-fit lines; blue the cells. Redrawn, not added to.
        EXPECT_TRUE(red->getNLine() == 12 * 3 || red->getNLine() == 12 * 4) << red->getNLine();
        const uint32_t slices = red->getNLine() / 12 - 2;
        EXPECT_EQ(green->getNLine(), 12 * (1 + slices) + 2 * (12 + 4));
        ASSERT_EQ(blue->getNLine(), 2u * 12);

        const std::vector<Vector3> cells = pointsOf(blue);
        for (uint8_t j = 0; j < 2; ++j) {
            Vector3 centre(0, 0, 0);
            for (size_t i = 0; i < 24; ++i) centre = centre + cells[j * 24 + i] * (1.0f / 24.0f);
            expectVector(centre, row(white->getGrayCamera(0, j, 0)->getViewMatrix(), 3), 1e-3f);
        }
        // The light shines straight down onto the scene's heights 0 to 2:
        // each depth-fit line is vertical between them. Green holds the
        // whole fit, then per slice its fit and per cell its scene bounds
        // and those four lines.
        const std::vector<Vector3> fits = pointsOf(green);
        ASSERT_EQ(fits.size(), size_t(green->getNLine()) * 2);
        size_t line = 12;
        for (uint32_t i = 0; i < slices; ++i) {
            line += 12;
            for (uint32_t j = 0; j < 2 / slices; ++j, line += 4) {
                line += 12;
                for (size_t k = line; k < line + 4; ++k) {
                    const Vector3 &a = fits[k * 2], &b = fits[k * 2 + 1];
                    EXPECT_NEAR(a.x, b.x, 1e-3f);
                    EXPECT_NEAR(a.z, b.z, 1e-3f);
                    EXPECT_NEAR(a.y, 0.0f, 1e-3f);
                    EXPECT_NEAR(b.y, 2.0f, 1e-3f);
                }
            }
        }
    }
    // The camera gives its drawing back when it goes.
    delete white;
    white = nullptr;
    EXPECT_EQ(manager.getNIntermediateRender(), 0u);
    setKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER, nullptr);
}
