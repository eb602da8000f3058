/*
 * Loads INI text into a white camera config resource whose base is a fake camera, then checks the
 * setter calls it received. The fake records a call as one line of text, the setter's name
 * followed by its numbers, with zeros filling the unused places. Tests compare whole lines, search
 * for the start of a line or count calls by name, so they can also prove that a setter was left
 * alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/config/configloader.h"
#include "base/config/configreader.h"
#include "base/config/whitecameraconfigresource.h"
#include "fakecameras.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/icamerawhite.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

class cFakeWhiteCamera : public tFakeCamera<ICameraWhite> {
public:
    // The resource checks this id when its base is set and rejects a camera with another one.
    cFakeWhiteCamera() { classId = ClassID::CAMERA_WHITE; }
    void setSplitDistance(float depth, uint8_t index) override { record("setSplitDistance", depth, index); }
    void setZDistance(float depth) override { record("setZDistance", depth); }
    void setShadowZBias(float bias, uint8_t index) override { record("setShadowZBias", bias, index); }
    void setMainCamera(ICamera*) override { record("setMainCamera"); }
    void setResolution(uint8_t x, uint8_t y, uint8_t z) override { record("setResolution", x, y, z); }
    void getResolution(uint8_t*, uint8_t*, uint8_t*) override {}
    void setLight(cLightComponent*) override { record("setLight"); }
    cGrayCamera* getGrayCamera(uint8_t, uint8_t, uint8_t) override { return nullptr; }
};

class WhiteCameraConfig : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        setKernelFactory(ClassID::CONFIG_READER, createConfigReader);
    }
    void TearDown() override { destroyKernelContext(); }

    void load(const std::string& text)
    {
        resource.setFilename(folder.write("camera_white.ini", text).c_str());
        resource.setBase(&camera);
        resource.load();
    }
    // The blank after the name is part of the comparison, so a setter whose name merely begins
    // with the given one is not counted.
    size_t callsNamed(const std::string& name) const
    {
        size_t n = 0;
        for (const auto& c : camera.calls) n += c.compare(0, name.size() + 1, name + " ") == 0;
        return n;
    }

    cTempFolder folder;
    cFakeWhiteCamera camera;
    cWhiteCameraConfigResource resource;
};

} // namespace

TEST_F(WhiteCameraConfig, MissingKeysTakeDefaultsAndLeaveSlicesAlone)
{
    load("");
    // A missing resolution key gives 1 on its axis and a missing zDistance gives 0.9; these two
    // setters are called even for an empty file.
    EXPECT_EQ(camera.find("setResolution"), "setResolution 1 1 1 0 0 0 0");
    EXPECT_EQ(camera.find("setZDistance"), "setZDistance 0.9 0 0 0 0 0 0");
    EXPECT_FALSE(camera.called("setSplitDistance"));
    EXPECT_FALSE(camera.called("setShadowZBias"));
}

TEST_F(WhiteCameraConfig, KeysReachTheCamera)
{
    load("resolution_x = 3\nresolution_y = 258\nzDistance = 0.95\n"
         "zDistance_0 = -1\nzDistance_3 = 2.0\nzDistance_4 = 2.5\nzDistance_9 = 0.5\n"
         "shadowZBias_1 = 0.001\nshadowZBias_2 = 2\n");
    // Only the low 8 bits of a resolution count.
    EXPECT_EQ(camera.find("setResolution"), "setResolution 3 2 1 0 0 0 0");
    EXPECT_EQ(camera.find("setZDistance"), "setZDistance 0.95 0 0 0 0 0 0");
    // 2 is the absent value: slice 3 keeps its distance, 2.5 is passed on.
    EXPECT_EQ(callsNamed("setSplitDistance"), 3u);
    // The blank after the index ends the number, so index 0 or 9 cannot match a longer one.
    EXPECT_TRUE(camera.called("setSplitDistance -1 0 "));
    EXPECT_FALSE(camera.called("setSplitDistance 2 3 "));
    EXPECT_TRUE(camera.called("setSplitDistance 2.5 4 "));
    EXPECT_TRUE(camera.called("setSplitDistance 0.5 9 "));
    // A bias of 2 also counts as absent, so only index 1 reaches the camera.
    EXPECT_EQ(callsNamed("setShadowZBias"), 1u);
    EXPECT_TRUE(camera.called("setShadowZBias 0.001 1 "));
}

TEST_F(WhiteCameraConfig, WrongBaseIsLoggedAndLoaderMakesIt)
{
    cFakeFollowCamera other;
    LogScope log;
    resource.setFilename(folder.write("camera_white.ini", "zDistance = 1\n").c_str());
    resource.setBase(&other);
    EXPECT_TRUE(log->contains("base->classId == ClassID::CAMERA_WHITE"));
    resource.load();
    // The rejected camera was not kept as base: the load calls nothing on it.
    EXPECT_TRUE(other.calls.empty());
    resource.addBaseNamed("x", &camera);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));

    cConfigLoader loader;
    // The loader picks the class from the file name, and the caller owns the object it returns.
    IConfigResource* made = loader.load("ini\\camera_white.ini");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<cWhiteCameraConfigResource*>(made), nullptr);
    delete made;
}
