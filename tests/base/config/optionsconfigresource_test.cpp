/*
 * Loads option files through cOptionsConfigResource into a cOptions record and checks both the
 * record and the calls that reach the fake sound, render and LOD services. The helper apply writes
 * the text, names the file, sets the record as base and loads, in that order. The tests cover a
 * full file, an empty one, groups given only in part, failures, and a reload through the shared
 * resource list.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>

#include "base/config/configloader.h"
#include "base/config/configreader.h"
#include "base/config/options.h"
#include "base/config/optionsconfigresource.h"
#include "fakeservices.h"
#include "implementation/kernel/objecttracking.h"
#include "kernel/win32/global.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

class OptionsConfigResource : public testing::Test {
protected:
    void SetUp() override { setKernelFactory(ClassID::CONFIG_READER, createConfigReader); }

    // Reads the text as the options file into `options`.
    void apply(const std::string& text)
    {
        std::string path = folder.write("options.ini", text);
        // The resource ends with this call, so whatever a test checks afterwards must have been
        // written to the options or sent to a service.
        cOptionsConfigResource resource;
        resource.setFilename(path.c_str());
        resource.setBase(&options);
        resource.load();
    }

    cFakeServices services;
    cTempFolder folder;
    cOptions options;
};

const char* const fullFile = R"(windowWidth = 1280
windowHeight = 720
motionBlur = 0
depthOfField = 1
shadow = 2
realReflection = 0
particles = 3
splitScreen = 1
sound_GlobalVolume = 0.5
sound_FxVolume = 0.25
sound_MusicVolume = 0.75
global_lod_modifier = 0.5
global_off_modifier = 2.0
joystickName = Big_Wheel_Pro
shadowDepthBias = 0.001
shadowDepthBiasDistanceSlopeScale = 2.0
languageFileName = german.lang
fov = 90
minimapFov = 45
motionBlur_Factor = 1500.0
lensFlare = 0
realReflectionDistance = 80.0
realReflectionTextureSize = 256
drawDistance = 3000.0
shadowDistance = 200.0
menu = 0
hud = 0
shadowSplitDistance = 0.2
shadowFadeFactor = 5.0
sound_aiVolumeFactor = 0.8
cursor = 0
debugBindsEnabled = 0
animCurveEditorEnabled = 1
replaySystemAutoRecord = 1
replaySystemAutoPlayReplay = replay_Harbour-Player-3-1.dat
forceFeedback = 0
forceFeedbackStrength = 0.6
menu_dofZfocus = 1.0
menu_dofFocalLen = 2.0
menu_dofScale = 3.0
menu_dofMaxCoC = 4.0
game_dofZfocus = 5.0
game_dofFocalLen = 6.0
game_dofScale = 7.0
game_dofMaxCoC = 8.0
connectToHost = 10.0.0.2
createServer = 2
masterServer = NULL
nIntermediateRender = 3
intermediateRender_0_name = depth
intermediateRender_1_name = depth
intermediateRender_2_name = NULL
)";

} // namespace

TEST_F(OptionsConfigResource, FullFile)
{
    // With the game record active, the load has to send its depth-of-field values. The call made
    // by activating it is cleared, so that only calls from the load are left.
    options.setActivateDepthOfFieldSetting(cOptions::DOF_GAME);
    services.render.calls.clear();
    apply(fullFile);

    uint16_t width = 0;
    uint16_t height = 0;
    options.getResolution(&width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    EXPECT_FALSE(options.getMotionBlur());
    EXPECT_TRUE(options.getDepthOfField());
    EXPECT_EQ(options.getShadow(), 2);
    EXPECT_EQ(options.getRealReflection(), 0);
    EXPECT_EQ(options.getParticles(), 3);
    EXPECT_TRUE(options.getSplitScreen());
    // All three volumes differ from the starting 1.0, so each is sent, in the order global,
    // effects with Nitro, music.
    EXPECT_EQ(services.sound.calls, (std::vector<std::string>{"0 - 0.5", "1 - 0.25", "3 Nitro 0.25", "2 - 0.75"}));
    EXPECT_EQ(services.lod.lod, std::vector<float>{0.5f});
    EXPECT_EQ(services.lod.off, std::vector<float>{2.0f});
    // Underscores in the file become blanks in the name.
    EXPECT_STREQ(options.getJoystickName(), "Big Wheel Pro");
    EXPECT_STREQ(options.getLanguageFileName(), "german.lang");
    // The file gives degrees and the renderer gets radians: 90 * 0.017453292 is about 1.5708.
    EXPECT_FLOAT_EQ(services.render.last["fov"], 1.5707964f);
    EXPECT_FLOAT_EQ(options.getMinimapFov(), 45.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(services.render.last["motionBlur"], 1500.0f);
    EXPECT_FALSE(options.getLensFlare());
    EXPECT_FLOAT_EQ(options.getRealReflectionDistance(), 80.0f);
    EXPECT_EQ(options.getRealReflectionTextureSize(), 256);
    EXPECT_FLOAT_EQ(options.getDrawDistance(), 3000.0f);
    EXPECT_FLOAT_EQ(options.getShadowDistance(), 200.0f);
    EXPECT_FALSE(options.getMenu());
    EXPECT_FALSE(options.getHud());
    EXPECT_FLOAT_EQ(options.getShadowSplitDistance(), 0.2f);
    EXPECT_FLOAT_EQ(options.getShadowFadeFactor(), 5.0f);
    EXPECT_FLOAT_EQ(options.getAiVolumeFactor(), 0.8f);
    EXPECT_FALSE(options.getCursor());
    EXPECT_FALSE(options.getDebugBindsEnabled());
    EXPECT_TRUE(options.getAnimCurveEditorEnabled());
    EXPECT_TRUE(options.getReplaySystemAutoRecord());
    EXPECT_STREQ(options.getReplaySystemAutoPlayReplay(), "replay_Harbour-Player-3-1.dat");
    // The file has neither a menuSkip nor a raceName key. Both follow from the replay to play: the
    // race name is the part of replay_Harbour-Player-3-1.dat between "replay_" and the first '-'.
    EXPECT_TRUE(options.getMenuSkip());
    EXPECT_STREQ(options.getRaceName(), "Harbour");
    EXPECT_FALSE(options.getForceFeedback());
    EXPECT_FLOAT_EQ(options.getForceFeedbackStrength(), 0.6f);
    // Record 0 is filled from the menu_ keys and record 1 from the game_ keys.
    EXPECT_FLOAT_EQ(options.getDepthOfFieldSetting(0).maxCoC, 4.0f);
    EXPECT_FLOAT_EQ(options.getDepthOfFieldSetting(1).zFocus, 5.0f);
    EXPECT_STREQ(options.getConnectToHost(), "10.0.0.2");
    EXPECT_FALSE(options.getCreateServer());
    // Here NULL is kept as plain text, whereas an intermediate render of that name is left out.
    EXPECT_STREQ(options.getMasterServer(), "NULL");
    // Of the three entries, the second repeats "depth" and the third is NULL, so one remains.
    ASSERT_EQ(options.getNUserIntermediateRenders(), 1);
    EXPECT_STREQ(options.getUserIntermediateRender(0), "depth");

    // The renderer hears the bias first, and only the active depth-of-field record.
    ASSERT_FALSE(services.render.calls.empty());
    EXPECT_EQ(services.render.calls.front(), "depthBias 0.001 2 0 0");
    char shadowParameters[96];
    // FLT_MAX is formatted at run time instead of being typed out as text; the 5 is the
    // shadowFadeFactor from the file.
    std::snprintf(shadowParameters, sizeof(shadowParameters), "shadowParameters %g 5 0 0", double(FLT_MAX));
    EXPECT_NE(std::find(services.render.calls.begin(), services.render.calls.end(), shadowParameters),
              services.render.calls.end());
    EXPECT_EQ(services.render.calls.back(), "dof 5 6 7 8");
}

TEST_F(OptionsConfigResource, EmptyFileKeepsTheFirstGroupAndDefaultsTheRest)
{
    // These values differ from those of a fresh record (1024 x 768, shadow 1, motion blur on), so
    // a reset by the load would show.
    options.setResolution(800, 600);
    options.setShadow(3);
    options.setMotionBlur(false);
    options.setLodModifiers(1.5f, 2.0f); // as a game's profile sets them between two loads
    // Unlike the settings above, this one must not survive: the load replaces the 5 with its
    // default of 1200.
    options.drawDistance = 5.0f;
    apply("");
    uint16_t width = 0;
    uint16_t height = 0;
    options.getResolution(&width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(options.getShadow(), 3);
    EXPECT_FALSE(options.getMotionBlur());
    EXPECT_FLOAT_EQ(options.getGlobalLodModifier(), 1.5f);
    EXPECT_FLOAT_EQ(options.getGlobalOffModifier(), 2.0f);
    EXPECT_TRUE(services.sound.calls.empty());
    EXPECT_FLOAT_EQ(services.render.last["fov"], 1.0471976f);
    EXPECT_FLOAT_EQ(options.getDrawDistance(), 1200.0f);
    EXPECT_FLOAT_EQ(options.getShadowDistance(), 150.0f);
    EXPECT_FLOAT_EQ(options.getShadowSplitDistance(), 0.1f);
    EXPECT_STREQ(options.getLanguageFileName(), "english.lang");
    EXPECT_TRUE(options.getDebugBindsEnabled());
    EXPECT_TRUE(options.getForceFeedback());
    // The load puts the text "NULL" here, while a fresh record holds an empty string.
    EXPECT_STREQ(options.getConnectToHost(), "NULL");
    EXPECT_EQ(options.getRaceName(), nullptr);
    EXPECT_EQ(options.getNUserIntermediateRenders(), 0);
}

// Resolution and volumes are taken only as complete groups. A width of 640 without a height leaves
// 1024, and two volumes out of three cause no sound call.
TEST_F(OptionsConfigResource, PartialGroupsAndSwitches)
{
    const struct {
        const char* what;
        const char* text;
        uint16_t width;
        size_t soundCalls;
        bool createServer;
    } cases[] = {
        {"width without height", "windowWidth = 640\n", 1024, 0, false},
        {"two of three volumes", "sound_GlobalVolume = 0.5\nsound_FxVolume = 0.5\n", 1024, 0, false},
        {"createServer 1 is on", "createServer = 1\n", 1024, 0, true},
        {"createServer 2 is off", "createServer = 2\n", 1024, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new record for each case, so that a value set by one cannot pass for the result of the
        // next.
        cOptions fresh;
        std::string path = folder.write("options.ini", c.text);
        cOptionsConfigResource resource;
        resource.setFilename(path.c_str());
        resource.setBase(&fresh);
        services.sound.calls.clear();
        resource.load();
        uint16_t width = 0;
        uint16_t height = 0;
        fresh.getResolution(&width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(services.sound.calls.size(), c.soundCalls);
        EXPECT_EQ(fresh.getCreateServer(), c.createServer);
    }
}

TEST_F(OptionsConfigResource, RaceNameOnlyWithMenuSkip)
{
    apply("raceName = Canyon\n");
    // Without menuSkip the raceName key has no effect; the second file differs only in that
    // switch.
    EXPECT_EQ(options.getRaceName(), nullptr);
    apply("menuSkip = 1\nraceName = Canyon\n");
    EXPECT_STREQ(options.getRaceName(), "Canyon");
}

TEST_F(OptionsConfigResource, FullScreenGoesToTheWindowGlobal)
{
    LogScope quiet;
    cWin32Global global;
    setKernelService(ClassID::GLOBAL, &global);
    apply("fullScreen = 1\n");
    EXPECT_EQ(global.isFullscreen(), 1);
    // The missing key counts as 0, so the window setting is switched off again instead of being
    // kept.
    apply("");
    EXPECT_EQ(global.isFullscreen(), 0);
    // The global is a local object, so the kernel must let go of it before the test returns.
    setKernelService(ClassID::GLOBAL, nullptr);
}

TEST_F(OptionsConfigResource, FailuresAreLogged)
{
    LogScope log;
    cOptionsConfigResource resource;
    resource.setFilename(folder.file("absent.ini").c_str());
    // A base of the wrong class is logged and not taken, which is why the following load finds no
    // options to fill.
    resource.setBase(&services.render);
    EXPECT_TRUE(log->contains("ASSERT base->classId == ClassID::OPTIONS"));
    resource.load();
    EXPECT_TRUE(log->contains("No options to fill"));
    resource.addBaseNamed("x", &options);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));

    resource.setBase(&options);
    resource.load();
    EXPECT_TRUE(log->contains("Failed to open file: " + folder.file("absent.ini")));
    // A missing file is logged, but the defaults are still applied.
    EXPECT_STREQ(options.getLanguageFileName(), "english.lang");

    setKernelFactory(ClassID::CONFIG_READER, nullptr);
    resource.load();
    EXPECT_TRUE(log->contains("ASSERT configReader != NULL"));
}

TEST_F(OptionsConfigResource, ReloadAllReadsTheFileAgain)
{
    // Tracking has to run before the loader creates the resource, so that reloadAll can find it in
    // the list later.
    initObjectTracking();
    cConfigLoader loader;
    loader.setBasePath(folder.path().c_str());
    folder.write("ini/options.ini", "drawDistance = 10.0\n");
    std::unique_ptr<IConfigResource> resource(loader.load("ini/options.ini"));
    ASSERT_NE(resource, nullptr);
    resource->setBase(&options);
    resource->load();
    EXPECT_FLOAT_EQ(options.getDrawDistance(), 10.0f);
    folder.write("ini/options.ini", "drawDistance = 20.0\n");
    // No base is set again: the resource keeps its filename and its options from the first load.
    getConfigResourceList()->reloadAll();
    EXPECT_FLOAT_EQ(options.getDrawDistance(), 20.0f);
    // Destroyed by hand, because the unique_ptr would otherwise outlive the tracking that is shut
    // down next.
    resource.reset();
    shutdownObjectTracking();
}
