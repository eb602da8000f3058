/*
 * Checks which camera calls a follow camera configuration makes, with the values from its file or
 * the defaults. Each load writes an ini, ties the resource to a recording camera and reads the
 * recorded lines back. The file name matters as much as the text: the minimap file sets placement,
 * lag, turn and curve points, while the car file leaves them alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/config/configloader.h"
#include "base/config/configreader.h"
#include "base/config/followcameraconfigresource.h"
#include "fakecameras.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

// The resource is declared after the camera, so it is destroyed first, while the camera it points
// to still exists.
class FollowCameraConfig : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        // Registers the maker of config readers in the new context before any resource loads.
        setKernelFactory(ClassID::CONFIG_READER, createConfigReader);
    }
    void TearDown() override { destroyKernelContext(); }

    // The name and the base must both be set before load, which reads the one and calls the other.
    void load(const std::string& name, const std::string& text)
    {
        resource.setFilename(folder.write(name, text).c_str());
        resource.setBase(&camera);
        resource.load();
    }

    cTempFolder folder;
    cFakeFollowCamera camera;
    cFollowCameraConfigResource resource;
};

} // namespace

// disp_x and lag stand in the text but must have no effect under this file name.
TEST_F(FollowCameraConfig, CarFileSkipsPlacementKeys)
{
    load("camera_follow.ini", "disp_x = 5\nlag = 7\nreverseTime = 3\nshakeFactorY = 0.5\n"
                              "collisionShakeFadeTime = 4\nnNitroCurvePoint = 1\nnitroPoint0_fov = 1.3\n");
    EXPECT_FALSE(camera.called("setDisplacement"));
    EXPECT_FALSE(camera.called("setViewOffset"));
    EXPECT_FALSE(camera.called("setLag"));
    EXPECT_FALSE(camera.called("setTurn"));
    EXPECT_FALSE(camera.called("setCurvePoint"));
    EXPECT_EQ(camera.find("setReverseTime"), "setReverseTime 3 0 0 0 0 0 0");
    EXPECT_EQ(camera.find("setNitroFade"), "setNitroFade 1 0 0 0 0 0 0");
    // Only y is given; x takes its default of 2.
    EXPECT_EQ(camera.find("setShakeFactor"), "setShakeFactor 2 0.5 0 0 0 0 0");
    // The given fade time comes first, followed by four defaults.
    EXPECT_EQ(camera.find("setCollisionShake"), "setCollisionShake 4 2 2 200 200 0 0");
    EXPECT_EQ(camera.find("setIdleMovement"), "setIdleMovement 200 200 200 0 0 0 0");
    EXPECT_EQ(camera.find("setReverseToForwardLag"), "setReverseToForwardLag 1 0 0 0 0 0 0");
    // Only the field of view given: the other four values are 1.
    EXPECT_EQ(camera.find("setNitroCurvePoint"), "setNitroCurvePoint 0 1 1.3 1 1 1 0");
}

TEST_F(FollowCameraConfig, MinimapFileSetsPlacementWithDefaults)
{
    // With a count of one, only point 0 is set. point1_speed belongs to the second point and is
    // not used.
    load("camera_follow_minimap.ini", "disp_z = -2\nturn = 3\nnCurvePoint = 257\npoint1_speed = 100\n");
    EXPECT_EQ(camera.find("setDisplacement"), "setDisplacement 0 0.3 -2 0 0 0 0");
    EXPECT_EQ(camera.find("setViewOffset"), "setViewOffset 0 0.3 -1 0 0 0 0");
    EXPECT_EQ(camera.find("setLag"), "setLag 4 10 0 0 0 0 0");
    EXPECT_EQ(camera.find("setTurn"), "setTurn 3 0 0 0 0 0 0");
    // 257 keeps its low 8 bits: one point.
    EXPECT_EQ(camera.find("setCurvePoint"), "setCurvePoint 0 0 65 1200 1 1 1");
    EXPECT_FALSE(camera.called("setCurvePoint 1"));
}

TEST_F(FollowCameraConfig, WrongBaseIsLoggedAndLeftAlone)
{
    // A TV camera has another class id, so setBase logs the failed check, and the later load must
    // not call it.
    cFakeTvCamera other;
    LogScope log;
    resource.setFilename(folder.write("camera_follow.ini", "lag = 1\n").c_str());
    resource.setBase(&other);
    EXPECT_TRUE(log->contains("base->classId == ClassID::CAMERA_FOLLOW"));
    resource.load();
    EXPECT_TRUE(other.calls.empty());
    resource.addBaseNamed("x", &camera);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
}

// The type follows from the file name after the folder part; this test writes no such file. The
// caller owns the resource and deletes it.
TEST_F(FollowCameraConfig, LoaderMakesItForItsPrefix)
{
    cConfigLoader loader;
    IConfigResource* made = loader.load("ini\\camera_follow_minimap.ini");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<cFollowCameraConfigResource*>(made), nullptr);
    delete made;
}
