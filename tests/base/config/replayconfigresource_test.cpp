/*
 * Loads replay.ini texts through cReplayConfigResource and checks the list of cameras to record,
 * the TV and free cameras it creates, and how they are placed. Kernel factories supply recording
 * cameras that note each call as text and count how many of their kind are alive. After each test
 * the counts must be back at zero, which shows that the resource frees the cameras it had made.
 * The last test loads a free camera's speed from its own file.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/config/configloader.h"
#include "base/config/configreader.h"
#include "base/config/freecameraconfigresource.h"
#include "base/config/replayconfigresource.h"
#include "fakecameras.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

class cRecordingFreeCamera : public tFakeCamera<ICameraFree> {
public:
    cRecordingFreeCamera()
    {
        classId = ClassID::CAMERA_FREE;
        ++alive;
    }
    ~cRecordingFreeCamera() override { --alive; }
    void setPosition(const Vector4* v) override { record("setPosition", v->x, v->y, v->z, v->w); }
    void setRotation(const Matrix3* m) override
    {
        // Each row is read from col[r], so a key such as freeCamera1Rot12 appears as the third
        // number of the second "row" call.
        for (int r = 0; r < 3; ++r) record("row", m->col[r].x, m->col[r].y, m->col[r].z);
    }
    void setInputEnabled(bool enabled) override { record("setInputEnabled", enabled ? 1.0f : 0.0f); }
    void setSpeed(float speed) override { record("setSpeed", speed); }

    // Raised in the constructor and lowered in the destructor; a camera that is never freed leaves
    // it above zero, one freed twice would push it below.
    static inline int alive = 0;
};

class cRecordingTvCamera : public tFakeCamera<ICameraTV> {
public:
    cRecordingTvCamera()
    {
        classId = ClassID::CAMERA_TV;
        ++alive;
    }
    ~cRecordingTvCamera() override { --alive; }
    void setTarget(IObject*) override {}
    void setPosition(const Vector4* v) override { record("setPosition", v->x, v->y, v->z, v->w); }
    void getPosition(Vector4*) override {}

    static inline int alive = 0;
};

// Hands out a new object that the factory does not keep, so whoever asked for it has to delete it.
cBase* makeFreeCamera() { return new cRecordingFreeCamera(); }
cBase* makeTvCamera() { return new cRecordingTvCamera(); }

class ReplayConfig : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        setKernelFactory(ClassID::CONFIG_READER, createConfigReader);
        setKernelFactory(ClassID::CAMERA_FREE, makeFreeCamera);
        setKernelFactory(ClassID::CAMERA_TV, makeTvCamera);
        setKernelFactory(ClassID::REPLAY_CONFIG_RESOURCE, createReplayConfigResource);
        // The counters are static and outlive a test, so a count left over from a failed test
        // would spoil the next one.
        cRecordingFreeCamera::alive = cRecordingTvCamera::alive = 0;
    }
    void TearDown() override
    {
        // The resource is a local of the test body and is already destroyed here, so its cameras
        // must be gone as well.
        EXPECT_EQ(cRecordingFreeCamera::alive, 0);
        EXPECT_EQ(cRecordingTvCamera::alive, 0);
        destroyKernelContext();
    }

    cTempFolder folder;
};

template <typename T>
T& as(ICamera* camera)
{
    auto* typed = dynamic_cast<T*>(camera);
    EXPECT_NE(typed, nullptr);
    return *typed;
}

} // namespace

TEST_F(ReplayConfig, EmptyFileGivesNothing)
{
    cReplayConfigResource replay;
    EXPECT_EQ(replay.classId, ClassID::REPLAY_CONFIG_RESOURCE);
    replay.setFilename(folder.write("replay.ini", "// nothing here\n").c_str());
    replay.load();
    EXPECT_EQ(replay.getNumCamera(), 0u);
    EXPECT_EQ(replay.getNumCameraToRecord(), 0u);
    EXPECT_FALSE(replay.getRecordCameraSwitch());

    LogScope log;
    // With no cameras, index 0 is already out of range: it is logged and gives null.
    EXPECT_EQ(replay.getCamera(0), nullptr);
    EXPECT_TRUE(log->contains("idx < nCamera"));
    EXPECT_EQ(replay.getCameraName(3), nullptr);
    EXPECT_EQ(replay.getCameraNameToRecord(0), nullptr);
    EXPECT_TRUE(log->contains("idx < nCameraToRecord"));
}

TEST_F(ReplayConfig, RecordSwitchIsOnlyExactlyOne)
{
    for (const auto& [text, on] : {std::pair{"recordCameraSwitch=1\n", true}, std::pair{"recordCameraSwitch=2\n", false},
                                  std::pair{"recordCameraSwitch=0\n", false}}) {
        cReplayConfigResource replay;
        replay.setFilename(folder.write("replay.ini", text).c_str());
        replay.load();
        EXPECT_EQ(replay.getRecordCameraSwitch(), on) << text;
    }
}

TEST_F(ReplayConfig, TvCamerasFirstThenStillFreeCamerasAndTheRecordList)
{
    // Three names are to be recorded, but cameraToRecord1 is missing. It is left out and the next
    // name moves up, so free0 is found at index 1.
    const std::string text = "nCameraToRecord=3\ncameraToRecord0=tv1\ncameraToRecord2=free0\n"
                             "nTVCamera=3\ntvCam0Name=tv0\ntvCam1Name=tv1\ntvCam1PosX=1.5\ntvCam1PosZ=-2\n"
                             "nFreeCamera=2\nfreeCamera0Name=free0\nfreeCamera1PosY=7\n"
                             "freeCamera1Rot00=1\nfreeCamera1Rot12=0.5\nfreeCamera1Rot21=-0.25\n";
    cReplayConfigResource replay;
    replay.setFilename(folder.write("replay.ini", text).c_str());
    replay.load();

    // The entry left at "null" is skipped.
    ASSERT_EQ(replay.getNumCameraToRecord(), 2u);
    EXPECT_STREQ(replay.getCameraNameToRecord(0), "tv1");
    EXPECT_STREQ(replay.getCameraNameToRecord(1), "free0");

    ASSERT_EQ(replay.getNumCamera(), 5u);
    // TV cameras take indices 0 to 2 and free cameras 3 and 4, whatever the order of keys in the
    // file. A camera without a name key is called "null" but still created.
    const char* names[] = {"tv0", "tv1", "null", "free0", "null"};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_STREQ(replay.getCameraName(i), names[i]) << i;
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(replay.getCamera(i)->classId, ClassID::CAMERA_TV) << i;
    for (uint32_t i = 3; i < 5; ++i) EXPECT_EQ(replay.getCamera(i)->classId, ClassID::CAMERA_FREE) << i;

    EXPECT_EQ(as<cRecordingTvCamera>(replay.getCamera(1)).find("setPosition"), "setPosition 1.5 0 -2 0 0 0 0");
    // A TV camera without position keys is still placed, at the origin.
    EXPECT_EQ(as<cRecordingTvCamera>(replay.getCamera(2)).find("setPosition"), "setPosition 0 0 0 0 0 0 0");
    const auto& free1 = as<cRecordingFreeCamera>(replay.getCamera(4));
    // The position comes first, then the three rows of the rotation, and last the input is
    // switched off so that the camera stays where it was put.
    const std::vector<std::string> calls = {"setPosition 0 7 0 0 0 0 0", "row 1 0 0 0 0 0 0", "row 0 0 0.5 0 0 0 0",
                                            "row 0 -0.25 0 0 0 0 0", "setInputEnabled 0 0 0 0 0 0 0"};
    EXPECT_EQ(free1.calls, calls);
}

TEST_F(ReplayConfig, ReloadPlacesTheSameCamerasAgain)
{
    cReplayConfigResource replay;
    const std::string name = folder.write("replay.ini", "nTVCamera=2\nnFreeCamera=1\ncameraToRecord0=a\n"
                                                        "nCameraToRecord=1\ntvCam0PosX=1\n");
    replay.setFilename(name.c_str());
    replay.load();
    ICamera* tv0 = replay.getCamera(0);
    // Index 2 is the first free camera, right behind the two TV cameras.
    ICamera* free0 = replay.getCamera(2);

    // The TV list keeps its first size; the free cameras are placed again.
    folder.write("replay.ini", "nTVCamera=5\nnFreeCamera=2\nnCameraToRecord=1\ncameraToRecord0=b\ntvCam0PosX=4\n");
    replay.load();
    // The two TV cameras of the first load plus two free cameras make four; the 5 in the new file
    // does not lengthen the TV list.
    ASSERT_EQ(replay.getNumCamera(), 4u);
    EXPECT_EQ(replay.getCamera(0), tv0);
    EXPECT_EQ(replay.getCamera(2), free0);
    EXPECT_EQ(as<cRecordingTvCamera>(tv0).calls.back(), "setPosition 4 0 0 0 0 0 0");
    ASSERT_EQ(replay.getNumCameraToRecord(), 1u);
    EXPECT_STREQ(replay.getCameraNameToRecord(0), "b");
    EXPECT_EQ(cRecordingTvCamera::alive, 2);
    EXPECT_EQ(cRecordingFreeCamera::alive, 2);

    // Fewer free cameras: the list shrinks, the camera made before lives on with the resource.
    folder.write("replay.ini", "nFreeCamera=1\n");
    replay.load();
    // The file no longer names nTVCamera, yet both TV cameras stay, and with one free camera the
    // list holds three.
    EXPECT_EQ(replay.getNumCamera(), 3u);
    EXPECT_EQ(cRecordingFreeCamera::alive, 2);
}

// A count that is too large or negative is logged and taken as 0 instead of being cut to the
// nearest limit, so no cameras are created.
TEST_F(ReplayConfig, CountsOutsideTheRangeReadAsZero)
{
    cReplayConfigResource replay;
    replay.setFilename(folder.write("replay.ini", "nTVCamera=2000000000\nnFreeCamera=-3\nnCameraToRecord=99999\n").c_str());
    LogScope log;
    replay.load();
    EXPECT_TRUE(log->contains("nTVCamera = 2000000000 is outside"));
    EXPECT_TRUE(log->contains("nFreeCamera = -3 is outside"));
    EXPECT_EQ(replay.getNumCamera(), 0u);
    EXPECT_EQ(replay.getNumCameraToRecord(), 0u);
}

TEST_F(ReplayConfig, MissingCameraFactoryIsLoggedAndSkipped)
{
    // Takes away the factory that SetUp registered, so the TV camera cannot be made.
    setKernelFactory(ClassID::CAMERA_TV, nullptr);
    cReplayConfigResource replay;
    replay.setFilename(folder.write("replay.ini", "nTVCamera=1\nnFreeCamera=1\n").c_str());
    LogScope log;
    replay.load();
    EXPECT_TRUE(log->contains("No camera of class 11"));
    // The camera that failed leaves no gap: the free camera moves up to index 0.
    ASSERT_EQ(replay.getNumCamera(), 1u);
    EXPECT_EQ(replay.getCamera(0)->classId, ClassID::CAMERA_FREE);
}

TEST_F(ReplayConfig, LoaderMakesTheResourcesByPrefix)
{
    cConfigLoader loader;
    IConfigResource* replay = loader.load("ini\\replay.ini");
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(replay->classId, ClassID::REPLAY_CONFIG_RESOURCE);
    IConfigResource* free = loader.load("ini\\camera_free.ini");
    ASSERT_NE(free, nullptr);
    EXPECT_NE(dynamic_cast<cFreeCameraConfigResource*>(free), nullptr);
    // The loader returns plain pointers that belong to the caller.
    delete free;
    delete replay;
}

using FreeCameraConfig = ReplayConfig;

TEST_F(FreeCameraConfig, SensSetsTheSpeed)
{
    cRecordingFreeCamera camera;
    cFreeCameraConfigResource resource;
    resource.setFilename(folder.write("camera_free.ini", "sens = 0.25\n").c_str());
    resource.setBase(&camera);
    resource.load();
    EXPECT_EQ(camera.find("setSpeed"), "setSpeed 0.25 0 0 0 0 0 0");

    // Emptied so that the next search can only find a call made by the second load.
    camera.calls.clear();
    resource.setFilename(folder.file("absent.ini").c_str());
    LogScope log;
    resource.load();
    // Without a file the speed is still set, to its default of 1.
    EXPECT_EQ(camera.find("setSpeed"), "setSpeed 1 0 0 0 0 0 0");

    cFakeTvCamera other;
    resource.setBase(&other);
    EXPECT_TRUE(log->contains("base->classId == ClassID::CAMERA_FREE"));
    // The base of the wrong class was logged and not taken, so this load must not touch it.
    resource.load();
    EXPECT_TRUE(other.calls.empty());
    resource.addBaseNamed("x", &camera);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
}
