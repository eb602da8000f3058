// The cascaded sun camera's split fitting and the cube-map camera's faces.
#include <algorithm>
#include <iterator>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "../fakerender.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "render/camera/camerafixture.h"
#include "render/camera/cameracommon.h"
#include "render/camera/cubemapcamera.h"
#include "render/camera/suncameracascaded.h"
#include "render/lightcomponent.h"
#include "render/renderinit.h"
#include "support/logcapture.h"
#include "support/stillcamera.h"
#include "support/nullspacemanager.h"

using namespace cameratest;

namespace {

constexpr float DEG = 0.017453292f;

// A camera whose placement, projection, fov and aspect the test sets.
class cStillCamera : public tStillCamera<> {
public:
    cStillCamera()
    {
        std::fill(std::begin(projection), std::end(projection), 0.0f);
        aspect = 1.5f;
    }
};

// A space partition manager that answers one box and keeps the corners it was asked about.
class cBoxManager : public cNullSpacePartitionManager {
public:
    Vector4 centre, halfExtents;
    std::vector<Vector4> asked;
    void getVisibleBounds(const Vector4* corners, Vector4* outCentre, Vector4* outHalf, bool shadowTree,
                          int32_t) override
    {
        EXPECT_TRUE(shadowTree);
        asked.assign(corners, corners + 8);
        *outCentre = centre;
        *outHalf = halfExtents;
    }
};

// Keeps the link requests instead of acting on them.
class cLinkRecorder : public cDependencyGraph {
public:
    std::vector<std::pair<IDependencyNode*, IDependencyNode*>> added, removed;
    void addLink(IDependencyNode* a, IDependencyNode* b, uint8_t, int32_t) override { added.push_back({a, b}); }
    void removeLink(IDependencyNode* a, IDependencyNode* b) override { removed.push_back({a, b}); }
};

// p x M for a row-vector matrix of 16 floats.
Vector4 transformPoint(const Vector3& p, const float* m)
{
    Vector4 out;
    for (int c = 0; c < 4; ++c) out[c] = p.x * m[c] + p.y * m[4 + c] + p.z * m[8 + c] + m[12 + c];
    return out;
}

// The eight corners of a view slice, as the sun camera cuts them.
std::vector<Vector3> slice(const Vector3& eye, const Vector3& view, float fovDegrees, float aspect, float t0, float t1)
{
    Vector3 a = cross(view, Vector3(0, 1, 0));
    a = a * (1.0f / length(a));
    Vector3 b = cross(a, view);
    b = b * (1.0f / length(b));
    std::vector<Vector3> corners;
    for (float t : {t0, t1}) {
        const Vector3 c = eye + view * t;
        const float h = std::tan(fovDegrees * DEG * 0.5f) * t, w = h * aspect;
        corners.push_back(c - b * h - a * w);
        corners.push_back(c + b * h - a * w);
        corners.push_back(c + b * h + a * w);
        corners.push_back(c - b * h + a * w);
    }
    return corners;
}

// The slice fills the map: x and y of its corners span -1..1, depth stays in
// 0..1 (the camera normalises with the hardware estimate, the test exactly).
void expectSliceFills(const float* lightProjection, const std::vector<Vector3>& corners)
{
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const Vector3& p : corners) {
        const Vector4 q = transformPoint(p, lightProjection);
        EXPECT_NEAR(q.w, 1.0f, 1e-6f);
        for (int k = 0; k < 3; ++k) lo[k] = std::fmin(lo[k], q[k]), hi[k] = std::fmax(hi[k], q[k]);
    }
    EXPECT_NEAR(lo[0], -1.0f, APPROX);
    EXPECT_NEAR(hi[0], 1.0f, APPROX);
    EXPECT_NEAR(lo[1], -1.0f, APPROX);
    EXPECT_NEAR(hi[1], 1.0f, APPROX);
    EXPECT_GE(lo[2], -APPROX);
    EXPECT_LE(hi[2], 1.0f + APPROX);
}

class SunCamera : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        setKernelService(ClassID::RENDER, &render);
    }
    void TearDown() override
    {
        setKernelService(ClassID::SPACE_PARTITION_MANAGER, nullptr);
        setKernelService(ClassID::RENDER, nullptr);
        CameraFixture::TearDown();
    }
    const float* splitProjection(cCameraSunCascaded_v2& sun, uint8_t i)
    {
        return sun.getCameraSplitForRender(i)->getProjectionMatrix(1.0f, 1.0f, 1.0f, 2.0f);
    }
    rendertest::cRecordingRender render;
};

} // namespace

TEST_F(SunCamera, WithoutMainCameraOrLightCoversTheDefaultView)
{
    cCameraSunCascaded_v2 sun;
    EXPECT_EQ(sun.classId, ClassID::CAMERA_SUN);
    EXPECT_TRUE(sun.resolve());

    const float ranges[3][2] = {{1, 10}, {10, 40}, {40, 200}};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (uint8_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(int(i));
        ICamera* split = sun.getCameraSplitForRender(i);
        EXPECT_EQ(std::memcmp(split->getViewMatrix(), identity, sizeof(identity)), 0);
        const auto corners = slice(Vector3(0, 0, 0), Vector3(0, 0, 1), 70.0f, 4.0f / 3.0f, ranges[i][0], ranges[i][1]);
        expectSliceFills(splitProjection(sun, i), corners);
        // Lit along normalize(0, 1, 0.8): depth falls towards the light.
        const float* m = splitProjection(sun, i);
        EXPECT_NEAR(m[2], 0.0f, 1e-6f);
        EXPECT_LT(m[6], 0.0f);
        EXPECT_NEAR(m[6] / m[10], 1.0f / 0.8f, 2e-3f);
    }
    // Without a manager the box is the origin, so the depth range reaches it:
    // every corner of the first slice faces the light more than the origin does.
    EXPECT_NEAR(transformPoint(Vector3(0, 0, 0), splitProjection(sun, 0)).z, 1.0f, 1e-5f);

    // An identity main projection keeps the slice ends as they are.
    EXPECT_EQ(render.count("setSplitDistances"), 1u);
    EXPECT_FLOAT_EQ(render.splitDistances.x, 10.0f);
    EXPECT_FLOAT_EQ(render.splitDistances.y, 40.0f);
    EXPECT_FLOAT_EQ(render.splitDistances.z, 200.0f);
    EXPECT_FLOAT_EQ(render.splitDistances.w, 0.0f);

    sun.setShadowDistance(150.0f);
    sun.resolve();
    EXPECT_FLOAT_EQ(sun.getSplitDistances()[0], 10.0f);
    EXPECT_FLOAT_EQ(sun.getSplitDistances()[1], 40.0f);
    EXPECT_FLOAT_EQ(sun.getSplitDistances()[2], 150.0f);
    expectSliceFills(splitProjection(sun, 2), slice(Vector3(0, 0, 0), Vector3(0, 0, 1), 70.0f, 4.0f / 3.0f, 40, 150));
}

TEST_F(SunCamera, FitsTheMainCameraSlicesAndTheCastersTowardsTheLight)
{
    cStillCamera main;
    camera::buildPerspective(main.projection, 1.0f, 1.5f, 0.1f, 4000.0f);
    // Standing at (10, 2, 5) and looking along +x (right -z, up +y).
    const float placement[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 2, 5, 1};
    std::memcpy(main.view, placement, sizeof(placement));
    cLightComponent light;
    // Light direction row: straight down from above, tilted along x.
    float* lw = light.getWorldMatrix();
    lw[4] = 0.6f, lw[5] = 0.8f, lw[6] = 0.0f;
    cBoxManager manager;
    manager.centre = Vector4(20, 500, 5, 0);
    manager.halfExtents = Vector4(1, 1, 1, 0);
    setKernelService(ClassID::SPACE_PARTITION_MANAGER, &manager);

    cCameraSunCascaded_v2 sun;
    sun.setMainCamera(&main);
    sun.setLight(&light);
    sun.resolve();

    EXPECT_EQ(std::memcmp(sun.getViewMatrix(), placement, sizeof(placement)), 0);
    EXPECT_EQ(std::memcmp(sun.getProjectionMatrix(1, 2, 3, 4), main.projection, sizeof(placement)), 0);
    const float ranges[3][2] = {{1, 10}, {10, 40}, {40, 200}};
    const float fovDegrees = 1.0f * 180.0f / 3.14159265f;
    for (uint8_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(int(i));
        const auto corners = slice(Vector3(10, 2, 5), Vector3(1, 0, 0), fovDegrees, 1.5f, ranges[i][0], ranges[i][1]);
        const float* m = splitProjection(sun, i);
        expectSliceFills(m, corners);
        // The caster box above the slice is the nearest to the light: its top reaches depth 0.
        EXPECT_NEAR(transformPoint(Vector3(21, 501, 5), m).z, 0.0f, 1e-4f);
        // The main camera's projected depth of the far end.
        const float far = ranges[i][1];
        EXPECT_NEAR(sun.getSplitDistances()[i], (far * main.projection[10] + main.projection[14]) / far, 1e-5f);
    }
    // The manager is asked about the far corners first, each end in the order 0, 1, 3, 2.
    ASSERT_EQ(manager.asked.size(), 8u);
    const auto last = slice(Vector3(10, 2, 5), Vector3(1, 0, 0), fovDegrees, 1.5f, 40, 200);
    const int order[8] = {4, 5, 7, 6, 0, 1, 3, 2};
    for (int k = 0; k < 8; ++k) {
        expectVector(manager.asked[k].getXYZ(), last[order[k]], 0.05f);
        EXPECT_FLOAT_EQ(manager.asked[k].w, 1.0f);
    }

    // The split distance setting is kept but changes nothing of the pass.
    std::vector<float> before(splitProjection(sun, 1), splitProjection(sun, 1) + 16);
    sun.setShadowSplitDistance(0.25f);
    sun.resolve();
    EXPECT_FLOAT_EQ(sun.getShadowSplitDistance(), 0.25f);
    EXPECT_EQ(std::vector<float>(splitProjection(sun, 1), splitProjection(sun, 1) + 16), before);
}

TEST_F(SunCamera, LightAlongZStaysFinite)
{
    cLightComponent light;
    float* lw = light.getWorldMatrix();
    lw[4] = 0.0f, lw[5] = 0.0f, lw[6] = 1.0f;
    cCameraSunCascaded_v2 sun;
    sun.setLight(&light);
    sun.resolve();
    for (uint8_t i = 0; i < 3; ++i) {
        const float* m = splitProjection(sun, i);
        for (int k = 0; k < 16; ++k) EXPECT_TRUE(std::isfinite(m[k])) << int(i) << " " << k;
    }
}

TEST_F(SunCamera, SplitAccessGraphLinksAndUnsupportedOperations)
{
    LogScope log;
    cCameraSunCascaded_v2 sun;
    EXPECT_EQ(sun.getCameraSplitForRender(2), sun.getCameraSplitForSceneManager(2));
    EXPECT_NE(sun.getCameraSplitForRender(0), sun.getCameraSplitForRender(1));
    EXPECT_EQ(sun.getCameraSplitForRender(3), nullptr);
    EXPECT_EQ(sun.getCameraSplitForSceneManager(7), nullptr);
    EXPECT_EQ(log->count("split < nSplit"), 2u);

    ICamera* split = sun.getCameraSplitForRender(0);
    EXPECT_EQ(split->classId, ClassID::CAMERA);
    EXPECT_EQ(split->getTransform(), nullptr);
    EXPECT_EQ(split->getInputComponent(), nullptr);
    split->setFov(1.0f);
    sun.setFov(1.0f);
    EXPECT_EQ(log->count("ASSERT FAILED"), 4u);
    EXPECT_NE(sun.getTransform(), nullptr);

    cLinkRecorder graph;
    sun.insert(&graph, 5);
    EXPECT_TRUE(log->contains("camera != NULL"));
    EXPECT_TRUE(graph.added.empty());
    sun.remove(&graph);

    cStillCamera main;
    sun.setMainCamera(&main);
    sun.insert(&graph, 5);
    sun.insert(&graph, 5);
    ASSERT_EQ(graph.added.size(), 1u);
    EXPECT_EQ(graph.added[0].first, &main);
    EXPECT_EQ(graph.added[0].second, &sun);
    sun.remove(&graph);
    sun.remove(&graph);
    EXPECT_EQ(graph.removed.size(), 1u);
}

TEST_F(SunCamera, FactoriesMakeSunAndCubemapCameras)
{
    initRender();
    auto* sun = createKernelObject<ICamera>(ClassID::CAMERA_SUN);
    auto* cube = createKernelObject<ICamera>(ClassID::CAMERA_CUBEMAP);
    ASSERT_NE(sun, nullptr);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(sun->classId, ClassID::CAMERA_SUN);
    EXPECT_EQ(cube->classId, ClassID::CAMERA_CUBEMAP);
    EXPECT_STREQ(cube->getName(), "Simple Cubemap Camera");
    releaseKernelObject(sun);
    releaseKernelObject(cube);
    shutdownRender();
}

using CubemapCamera = CameraFixture;

TEST_F(CubemapCamera, ProjectionIsNinetyDegreesWithItsOwnDefaults)
{
    cCubemapCamera cube;
    cCubemapFaceCamera* face = cube.getFaceCamera(0);
    struct tCase {
        ICamera* camera;
        float aspect, nearZ, farZ;
        float m00, m22, m32;
    } cases[] = {
        {face, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, 1.0f, 20.0f / 19.9f, -2.0f / 19.9f},
        {&cube, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, 1.0f, 100.0f / 99.9f, -10.0f / 99.9f},
        {face, 2.0f, 1.0f, 11.0f, 0.5f, 1.1f, -1.1f},
        {&cube, 2.0f, 1.0f, 11.0f, 0.5f, 1.1f, -1.1f},
    };
    for (const auto& c : cases) {
        const float fov = c.aspect == UNSET_FLOAT ? UNSET_FLOAT : 0.3f; // never used
        const float* m = c.camera->getProjectionMatrix(c.aspect, fov, c.nearZ, c.farZ);
        EXPECT_NEAR(m[0], c.m00, 1e-6f);
        EXPECT_NEAR(m[5], 1.0f, 1e-6f);
        EXPECT_NEAR(m[10], c.m22, 1e-6f);
        EXPECT_NEAR(m[14], c.m32, 1e-6f);
        EXPECT_EQ(m[11], 1.0f);
        for (int k : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) EXPECT_EQ(m[k], 0.0f) << k;
    }
}

TEST_F(CubemapCamera, FacesLookAlongTheCubeAxesAndFollowTheObject)
{
    cCubemapCamera cube;
    const Vector3 frames[6][3] = {
        {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    };
    for (uint8_t i = 0; i < 6; ++i) {
        cCubemapFaceCamera* face = cube.getFaceCamera(i);
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(face->resolve());
        for (int r = 0; r < 3; ++r) expectVector(row(face->getViewMatrix(), r), frames[i][r], 1e-6f);
        expectVector(row(face->getViewMatrix(), 3), Vector3(0, 0, 0), 1e-6f);
    }

    cObject object;
    place(object, Vector3(5, 2, -3));
    cube.setObject(&object);
    for (uint8_t i = 0; i < 6; ++i) {
        cCubemapFaceCamera* face = cube.getFaceCamera(i);
        face->resolve();
        expectVector(row(face->getViewMatrix(), 3), Vector3(5, 2, -3), 1e-6f);
        expectVector(row(face->getViewMatrix(), 2), frames[i][2], 1e-6f);
    }

    // Let go: the faces stay where the object last was.
    cube.setObject(nullptr);
    place(object, Vector3(-7, 0, 1));
    cube.getFaceCamera(4)->resolve();
    expectVector(row(cube.getFaceCamera(4)->getViewMatrix(), 3), Vector3(5, 2, -3), 1e-6f);
}

TEST_F(CubemapCamera, LinksItsFacesOnceAndChecksFaceIds)
{
    LogScope log;
    cCubemapCamera cube;
    cLinkRecorder graph;
    cube.insert(&graph, 1);
    cube.insert(&graph, 1);
    ASSERT_EQ(graph.added.size(), 6u);
    for (uint8_t i = 0; i < 6; ++i) {
        EXPECT_EQ(graph.added[i].first, &cube);
        EXPECT_EQ(graph.added[i].second, cube.getFaceCamera(i));
    }
    cube.remove(&graph);
    cube.remove(&graph);
    EXPECT_EQ(graph.removed.size(), 6u);

    EXPECT_EQ(cube.getFaceCamera(6), nullptr);
    EXPECT_TRUE(log->contains("faceId < 6"));
    cCubemapCamera::calculateRotation(nullptr, &cube, 6);
    EXPECT_TRUE(log->contains("i_pass < 6"));
    EXPECT_TRUE(log->contains("i_transform != NULL"));

    log->clear();
    cube.setFov(1.0f);
    cube.getFaceCamera(0)->setFov(1.0f);
    EXPECT_EQ(cube.getFaceCamera(0)->getInputComponent(), nullptr);
    EXPECT_EQ(log->count("ASSERT FAILED"), 3u);
    EXPECT_EQ(cube.getInputComponent(), nullptr);
    EXPECT_EQ(cube.getFov(), 0.0f);
}
