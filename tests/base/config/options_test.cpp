/*
 * Checks the cOptions record directly: its starting values, its setters and lists, and what it
 * passes on to other parts. Fake sound, render and LOD services record the calls they receive as
 * text or numbers, so a test can tell a value that was only stored from one that was also sent.
 * Misuse such as a null name or an index out of range is checked through the captured log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/config/options.h"
#include "fakeservices.h"
#include "support/logcapture.h"

namespace {

// Distances are cut to whole numbers before they are recorded, so 150.0f reads "distance 150" and
// a fraction would not show.
struct cListener : IShadowListener {
    void setShadowDistance(float d) override { calls.push_back("distance " + std::to_string(int(d))); }
    void setShadowSplitDistance(float d) override { calls.push_back("split " + std::to_string(int(d))); }
    std::vector<std::string> calls;
};

} // namespace

TEST(Options, FreshRecord)
{
    cOptions options;
    uint16_t width = 0;
    uint16_t height = 0;
    options.getResolution(&width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_FLOAT_EQ(options.getMinimapFov(), 60.0f * 3.14159265f / 180.0f);
    EXPECT_EQ(options.getShadow(), 1);
    EXPECT_EQ(options.getRealReflection(), 1);
    EXPECT_EQ(options.getParticles(), 1);
    EXPECT_FLOAT_EQ(options.getGlobalVolume(), 1.0f);
    EXPECT_FLOAT_EQ(options.getFxVolume(), 1.0f);
    EXPECT_FLOAT_EQ(options.getMusicVolume(), 1.0f);
    EXPECT_EQ(options.getLanguageFileName(), nullptr);
    EXPECT_EQ(options.getRaceName(), nullptr);
    EXPECT_STREQ(options.getConnectToHost(), "");
    EXPECT_STREQ(options.getMasterServer(), "");
    // NUM_DOF_SETTING is one past the last record and means that none is active.
    EXPECT_EQ(options.getActiveDepthOfFieldSetting(), cOptions::NUM_DOF_SETTING);
    EXPECT_TRUE(options.getMotionBlur() && options.getLensFlare() && options.getMenu() && options.getHud());
    EXPECT_FALSE(options.getDepthOfField() || options.getMenuSkip() || options.getCreateServer());
    EXPECT_EQ(options.classId, ClassID::OPTIONS);
}

TEST(Options, VolumesReachTheSoundServiceOnlyWhenChanged)
{
    {
        SCOPED_TRACE("no sound service: nothing changes");
        // Created before the fake services, so there is no sound service to call; the volumes are
        // then not even stored.
        cOptions options;
        options.setVolumes(0.5f, 0.5f, 0.5f);
        EXPECT_FLOAT_EQ(options.getGlobalVolume(), 1.0f);
    }
    cFakeServices services;
    cOptions options;
    options.setVolumes(1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(services.sound.calls.empty());
    options.setVolumes(1.0f, 0.5f, 1.0f);
    // Only the effects volume differs from the stored 1.0, yet it causes two calls, because the
    // Nitro sound is given the same volume separately.
    EXPECT_EQ(services.sound.calls, (std::vector<std::string>{"1 - 0.5", "3 Nitro 0.5"}));
    services.sound.calls.clear();
    options.setVolumes(0.25f, 0.5f, 0.75f);
    EXPECT_EQ(services.sound.calls, (std::vector<std::string>{"0 - 0.25", "2 - 0.75"}));
    EXPECT_FLOAT_EQ(options.getMusicVolume(), 0.75f);
}

TEST(Options, PushesDepthOfFieldAndLodModifiers)
{
    cFakeServices services;
    cOptions options;
    // A record that is not active is only stored; activating it sends it to the renderer.
    options.setDepthOfFieldSetting(1, 1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_TRUE(services.render.calls.empty());
    options.setActivateDepthOfFieldSetting(1);
    EXPECT_EQ(services.render.calls, (std::vector<std::string>{"dof 1 2 3 4"}));
    // Record 0 is not active and stays silent, while the change to the active record 1 is sent at
    // once. That makes two render calls in all.
    options.setDepthOfFieldSetting(0, 5.0f, 6.0f, 7.0f, 8.0f);
    options.setDepthOfFieldSetting(1, 9.0f, 8.0f, 7.0f, 6.0f);
    EXPECT_EQ(services.render.calls.back(), "dof 9 8 7 6");
    EXPECT_EQ(services.render.calls.size(), 2u);

    LogScope log;
    options.setActivateDepthOfFieldSetting(2);
    options.setActivateDepthOfFieldSetting(7);
    options.setDepthOfFieldSetting(5, 1, 1, 1, 1);
    // The three calls above log two messages between them, leave no record active and send nothing
    // to the renderer.
    EXPECT_EQ(log->count("ASSERT type < NUM_DOF_SETTING"), 2u);
    EXPECT_EQ(options.getActiveDepthOfFieldSetting(), cOptions::NUM_DOF_SETTING);
    EXPECT_EQ(services.render.calls.size(), 2u);

    options.setLodModifiers(0.5f, 2.0f);
    EXPECT_EQ(services.lod.lod, std::vector<float>{0.5f});
    EXPECT_EQ(services.lod.off, std::vector<float>{2.0f});
}

TEST(Options, SettersAndLists)
{
    cOptions options;
    options.setShadow(2);
    EXPECT_EQ(options.getShadow(), 2);
    // The value is kept in eight bits: 258 - 256 = 2.
    options.setParticles(258);
    EXPECT_EQ(options.getParticles(), 2);

    options.addUserIntermediateRender("depth");
    // A name already in the list is not added again, which is why "glow" ends up at index 1.
    options.addUserIntermediateRender("depth");
    options.addUserIntermediateRender("glow");
    ASSERT_EQ(options.getNUserIntermediateRenders(), 2);
    EXPECT_STREQ(options.getUserIntermediateRender(1), "glow");

    options.setJoystickName("");
    EXPECT_FALSE(options.hasJoystickName());
    options.setJoystickName("Pad X");
    EXPECT_TRUE(options.hasJoystickName());

    cListener a;
    cListener b;
    options.addShadowListener(&a);
    options.addShadowListener(&b);
    options.setShadowDistance(150.0f);
    options.setShadowSplitDistance(3.0f);
    EXPECT_EQ(b.calls, (std::vector<std::string>{"distance 150", "split 3"}));
    options.clearShadowListeners();
    options.setShadowDistance(1.0f);
    // The two calls were recorded before the list was cleared; the distance of 1 reached nobody.
    EXPECT_EQ(a.calls.size(), 2u);

    LogScope log;
    EXPECT_EQ(options.getUserIntermediateRender(2), nullptr);
    EXPECT_TRUE(log->contains("ASSERT idx < nUserIntermediateRenders"));
    options.setRaceName("track");
    // A null name is logged and also clears the "track" set just before.
    options.setRaceName(nullptr);
    EXPECT_TRUE(log->contains("ASSERT i_levelName != NULL"));
    EXPECT_EQ(options.getRaceName(), nullptr);
    options.setLanguageFileName(nullptr);
    EXPECT_TRUE(log->contains("ASSERT filename != NULL"));
    options.getResolution(nullptr, nullptr);
    EXPECT_TRUE(log->contains("ASSERT width != NULL"));
    EXPECT_TRUE(log->contains("ASSERT height != NULL"));
}

TEST(Options, ManyShadowListenersAreAllTold)
{
    // More listeners than an 8-bit counter can reach.
    std::vector<cListener> listeners(300);
    cOptions options;
    // The options keep these addresses, so the vector must not grow or be destroyed while they are
    // in use.
    for (cListener& l : listeners) options.addShadowListener(&l);
    options.setShadowDistance(7.0f);
    EXPECT_EQ(listeners.back().calls, std::vector<std::string>{"distance 7"});
}
