/*
 * Checks how a car's ini file becomes cameras. The resource creates them through the kernel
 * factories, registers them in the container under built names, configures them and publishes the
 * attached ones to the script environment. The fake cameras record calls as text padded to seven
 * numbers, and their alive counters show leaks and needless re-creation. The fixture changes the
 * working directory of the whole process, so that a camera's own file is found under "ini/", and
 * has to restore it at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/config/configreader.h"
#include "base/config/scriptconfigresource.h"
#include "base/object/object.h"
#include "base/scene/cameracontainer.h"
#include "base/scene/transform.h"
#include "fakecameras.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/dependencygraph.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

// Three entries, of which the null one makes no camera. The cameraFollow1 keys address a camera
// that the fixture supplies as a base, not one created from this file.
const char* const carCameras = R"(
nCamera = 3
camera0Type = attached
camera0Name = bumper
camera0Config = attached.ini
camera0PositionX = 1
camera0PositionY = 2
camera0PositionZ = 3
camera0ViewDirectionZ = 4
camera0FadeFactor = 0.5
camera1Type = TvCamera
camera1Name = tv
camera2Type = null
cameraFollow1_disp_x = 0.25
cameraFollow1_lag = 6
)";

// Points count from 0 and belong to the speed curve. There are no nitro points, so no nitro call
// is expected.
const char* const attachedConfig = R"(
shakeFactorX = 0.1
collisionShakeFadeTime = 3
nCurvePoint = 2
point0_speed = 0
point0_fov = 60
point1_speed = 200
point1_fov = 80
)";

// A car's resource with its chassis, camera container, graph and one follow
// camera, run in a folder that holds "ini/" for the cameras' own files.
class ScriptConfigCameras : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        setKernelFactory(ClassID::CONFIG_READER, createConfigReader);
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelFactory(ClassID::CAMERA_ATTACHED, makeFakeAttachedCamera);
        setKernelFactory(ClassID::CAMERA_TV, makeFakeTvCamera);
        previousFolder = std::filesystem::current_path();
        // The old path has been saved just above; from here on relative paths resolve inside the
        // temporary folder.
        std::filesystem::current_path(folder.path());
        folder.write("ini/attached.ini", attachedConfig);
        chassis = new cObject();
        graph = new cDependencyGraph();
        // Both parameters are declared before any load, so that the resource has a place for the
        // count and the array of attached cameras.
        environment.addParameter(SCRIPT_PARAMETER_INT32, "nAttachedCamera");
        environment.addParameter(SCRIPT_PARAMETER_POINTER_2, "attachedCameras");
        resource = new cScriptConfigResource();
        resource->setBase(&environment);
        resource->addBaseNamed("chasisObject", chassis);
        resource->addBaseNamed("cameraContainer", &container);
        resource->addBaseNamed("dependencyGraph", graph);
        // The 2 and "Multi" in this name reappear in the names of the created cameras, and the
        // last digit selects the cameraFollow1 keys.
        resource->addBaseNamed("2-Multi_followCamera1", &follow);
    }
    void TearDown() override
    {
        // Goes first, because its destructor takes the cameras out of the container. A test that
        // has already deleted it leaves null, which delete ignores.
        delete resource;
        // The pointer array outlives the resource and is freed here; free() accepts null when no
        // attached camera was made.
        std::free(environment.getPointer("attachedCameras"));
        delete graph;
        delete chassis;
        std::filesystem::current_path(previousFolder);
        destroyKernelContext();
    }
    void load(const std::string& text)
    {
        resource->setFilename(folder.write("car.ini", text).c_str());
        resource->load();
    }
    int32_t attachedCount()
    {
        // Starting at -1 keeps a value that was never read from passing as a count of 0.
        int32_t n = -1;
        environment.getValue("nAttachedCamera", SCRIPT_PARAMETER_INT32, &n, sizeof(n));
        return n;
    }

    cTempFolder folder;
    std::filesystem::path previousFolder;
    cScriptEnvironment environment;
    cCameraContainer container;
    cFakeFollowCamera follow;
    cObject* chassis = nullptr;
    cDependencyGraph* graph = nullptr;
    cScriptConfigResource* resource = nullptr;
};

} // namespace

TEST_F(ScriptConfigCameras, CarFileMakesAttachedAndTvCameras)
{
    load(carCameras);
    // Three entries, less the null one.
    ASSERT_EQ(resource->getNumCreatedCameras(), 2u);
    auto* attached = dynamic_cast<cFakeAttachedCamera*>(resource->getCreatedCamera(0));
    auto* tv = dynamic_cast<cFakeTvCamera*>(resource->getCreatedCamera(1));
    ASSERT_NE(attached, nullptr);
    ASSERT_NE(tv, nullptr);

    // Named after the last follow camera's player and split-screen flag.
    ASSERT_EQ(container.getNCamera(), 2);
    EXPECT_STREQ(container.getCameraName(0), "Multi_bumper<2>");
    EXPECT_STREQ(container.getCameraName(1), "Multi_tv<2>");
    EXPECT_EQ(attached->target, chassis);
    EXPECT_EQ(tv->target, chassis);
    EXPECT_EQ(graph->getPendingLinkCount(), 2u);

    EXPECT_EQ(attached->find("setDisplacement"), "setDisplacement 1 2 3 0 0 0 0");
    std::string view = attached->find("setViewDirection");
    float x = -1, y = -1, z = -1;
    // Parsed as numbers because (0, 0, 4) is normalised to about (0, 0, 1), and an inexact result
    // would not match a fixed text.
    ASSERT_EQ(std::sscanf(view.c_str(), "setViewDirection %f %f %f", &x, &y, &z), 3);
    EXPECT_EQ(x, 0.0f);
    EXPECT_NEAR(z, 1.0f, 2e-3f);
    // The key camera0FadeFactor ends up in setSpringScale.
    EXPECT_EQ(attached->find("setSpringScale"), "setSpringScale 0.5 0 0 0 0 0 0");
    EXPECT_EQ(attached->find("setShakeFactor"), "setShakeFactor 0.1 0 0 0 0 0 0");
    // Only the leading 3 comes from the camera's file; the other values are defaults.
    EXPECT_EQ(attached->find("setCollisionShake"), "setCollisionShake 3 2 2 200 200 0 0");
    // Index 1, speed 200 and field of view 80 are from the file, and 1200 stands in for a key that
    // was left out.
    EXPECT_TRUE(attached->called("setSpeedCurvePoint 1 200 80 1200"));
    EXPECT_FALSE(attached->called("setNitroCurvePoint"));

    EXPECT_EQ(attachedCount(), 1);
    auto** cameras = static_cast<ICameraAttached**>(environment.getPointer("attachedCameras"));
    ASSERT_NE(cameras, nullptr);
    EXPECT_EQ(cameras[0], attached);

    // The follow camera reads the keys of its number (1); reverse x defaults to minus the displacement x.
    EXPECT_EQ(follow.find("setDisplacement"), "setDisplacement 0.25 0.3 -1 0 0 0 0");
    EXPECT_EQ(follow.find("setReverseDisplacement"), "setReverseDisplacement -0.25 0.3 -1 0 0 0 0");
    // The file gives the lag as 6; the 4 after it is a default.
    EXPECT_EQ(follow.find("setLag"), "setLag 6 4 0 0 0 0 0");
    EXPECT_EQ(follow.find("setTurn"), "setTurn 9 0 0 0 0 0 0");
}

TEST_F(ScriptConfigCameras, ReloadReusesTheCameras)
{
    load(carCameras);
    auto* attached = dynamic_cast<cFakeAttachedCamera*>(resource->getCreatedCamera(0));
    auto* tv = dynamic_cast<cFakeTvCamera*>(resource->getCreatedCamera(1));
    size_t tvCalls = tv->calls.size();
    // With the record emptied, later lookups see only what the reload calls.
    attached->calls.clear();

    std::string moved = carCameras;
    // Replaces the 20 characters of the old line; the new text is equally long.
    moved.replace(moved.find("camera0PositionX = 1"), 20, "camera0PositionX = 9");
    load(moved);
    EXPECT_EQ(resource->getNumCreatedCameras(), 2u);
    EXPECT_EQ(cFakeAttachedCamera::alive, 1);
    EXPECT_EQ(cFakeTvCamera::alive, 1);
    EXPECT_EQ(container.getNCamera(), 2);
    EXPECT_EQ(attachedCount(), 1);
    EXPECT_EQ(attached->find("setDisplacement"), "setDisplacement 9 2 3 0 0 0 0");
    // The reload applies the position again but does not repeat the one-time setup.
    EXPECT_FALSE(attached->called("setTarget"));
    // An unchanged count means that the reload did not touch this camera.
    EXPECT_EQ(tv->calls.size(), tvCalls);
}

TEST_F(ScriptConfigCameras, EntriesWithoutCameraDoNotShiftLaterOnes)
{
    const char* const file = "nCamera = 2\ncamera0Type = null\ncamera1Type = attached\n";
    load(file);
    // The second load must match entry 1 with the only existing camera, although entry 0 made
    // none; matching by position alone would create another.
    load(file);
    EXPECT_EQ(resource->getNumCreatedCameras(), 1u);
    EXPECT_EQ(cFakeAttachedCamera::alive, 1);
}

TEST_F(ScriptConfigCameras, DeletingTheResourceRemovesItsCameras)
{
    load(carCameras);
    auto* attached = dynamic_cast<cFakeAttachedCamera*>(resource->getCreatedCamera(0));
    ASSERT_NE(attached, nullptr);
    delete resource;
    // Keeps TearDown from deleting the resource twice.
    resource = nullptr;
    EXPECT_EQ(container.getNCamera(), 0);
    EXPECT_EQ(cFakeAttachedCamera::alive, 0);
    EXPECT_EQ(cFakeTvCamera::alive, 0);
    EXPECT_TRUE(follow.removed == 0); // the follow camera, chassis and container stay
}

TEST_F(ScriptConfigCameras, CameraConfigMustStayInIniFolder)
{
    LogScope log;
    // The path leads from "ini/" back to the car file that load() has just written, so it is
    // refused for leaving the folder and not for being absent.
    load("nCamera = 1\ncamera0Type = attached\ncamera0Config = ../car.ini\n");
    EXPECT_TRUE(log->contains("is not a file name inside the ini folder"));
    auto* attached = dynamic_cast<cFakeAttachedCamera*>(resource->getCreatedCamera(0));
    ASSERT_NE(attached, nullptr);
    // The camera is still created, but nothing from the refused file is applied.
    EXPECT_FALSE(attached->called("setShakeFactor"));
    // A missing view direction stays a zero vector instead of becoming NaN.
    EXPECT_EQ(attached->find("setViewDirection"), "setViewDirection 0 0 0 0 0 0 0");
}

TEST_F(ScriptConfigCameras, NoCamerasWithoutContainer)
{
    // Removed before the first load, so there is no container when cameras would be made.
    resource->removeBase(&container);
    LogScope log;
    load(carCameras);
    EXPECT_EQ(resource->getNumCreatedCameras(), 0u);
    // A follow camera of another class is only logged.
    cFakeTvCamera notFollow;
    resource->addBaseNamed("followCamera0", &notFollow);
    load(carCameras);
    EXPECT_TRUE(log->contains("base[i]->classId == ClassID::CAMERA_FOLLOW"));
    EXPECT_TRUE(notFollow.calls.empty());
    // The local camera dies at the end of the test while the resource lives until TearDown, so its
    // pointer has to be taken out first.
    resource->removeBase(&notFollow);
}
