#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/nodestate.h"
#include "render/camera/camerafixture.h"
#include "render/camera/cameracommon.h"
#include "render/camera/whitecamera.h"
#include "render/lightcomponent.h"
#include "render/renderinit.h"
#include "support/logcapture.h"
#include "support/stillcamera.h"
#include "support/nullspacemanager.h"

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
