/*
 * Checks how the level, environment and light configurations turn ini text into calls on the
 * recorders. A test names the target objects through addBaseNamed(), writes a file, loads it and
 * compares what was recorded; a second load on the same resource shows what survives. On a reload
 * the environment resource keeps the lights below the new count, while the light resource takes
 * all of them out of the space partition first; both keep their shadow caster. The environment and
 * light fixtures release the resource before the kernel context, because its destructor still
 * reaches into cameras and space partition.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "base/config/configloader.h"
#include "base/config/environmentconfigresource.h"
#include "base/config/levelconfigresource.h"
#include "base/config/lightconfigresource.h"
#include "sceneconfigfixture.h"

using namespace sceneconfigtest;

namespace {

// What one load without any keys sends, in call order. Bloom prints as factor, low and high, so
// "bloom 1 0 1" is factor 1 between 0 and 1.
const std::vector<std::string> DEFAULT_SCENE = {
    "fogColor 1 1 1",      "skyFog 0 0 0",       "objectFog 0 0 0",        "bloom 1 0 1",
    "specularBloom 1 0 1", "colorFactors 1 1 0", "vertexColorBlend 1 0 0", "shadow 0.5 0 0",
};

// Uses the non-fatal form, so all components that are off get reported. A NaN fails as well,
// because its difference is never within the tolerance; the test with coinciding points relies on
// that.
void expectNear(const Vector3& a, const Vector3& b)
{
    // The engine normalises with the hardware's estimate of 1 / sqrt.
    EXPECT_NEAR(a.x, b.x, 2e-3f);
    EXPECT_NEAR(a.y, b.y, 2e-3f);
    EXPECT_NEAR(a.z, b.z, 2e-3f);
}

// Holds no resource: each test makes a local one, which is gone before TearDown destroys the
// context.
class LevelConfig : public SceneConfigFixture {};

class EnvironmentConfig : public SceneConfigFixture {
protected:
    void SetUp() override
    {
        SceneConfigFixture::SetUp();
        // Naming two cameras "sunCamera" adds both to a list; the second does not replace the
        // first.
        resource->addBaseNamed("sunObject", sun);
        resource->addBaseNamed("sunCamera", &sunCameraA);
        resource->addBaseNamed("sunCamera", &sunCameraB);
        resource->addBaseNamed("whiteCamera", &white);
        resource->addBaseNamed("lensFlareScriptEnvironment", &flare);
    }
    void TearDown() override
    {
        // Must come before the base TearDown, since the destructor takes lights out of the space
        // partition and away from the cameras. It does nothing when the test has already reset the
        // resource.
        resource.reset();
        SceneConfigFixture::TearDown();
    }
    // Uses the same file name on every call, so a second call is a reload with new text.
    void load(const std::string& text)
    {
        resource->setFilename(file("environment.ini", text).c_str());
        resource->load();
    }

    cFakeSunCamera sunCameraA, sunCameraB;
    cFakeWhiteCamera white;
    cFlareEnvironment flare;
    // Built together with the fixture, before SetUp has created the kernel context, so the
    // constructor has to manage without services.
    std::unique_ptr<cEnvironmentConfigResource> resource = std::make_unique<cEnvironmentConfigResource>();
};

// Has no SetUp of its own: each test names just the bases it needs, because the accepted names are
// part of what is checked.
class LightConfig : public SceneConfigFixture {
protected:
    void TearDown() override
    {
        resource.reset();
        SceneConfigFixture::TearDown();
    }
    void load(const std::string& text)
    {
        resource->setFilename(file("lights.ini", text).c_str());
        resource->load();
    }

    cFakeSunCamera sunCamera;
    cFakeWhiteCamera white;
    std::unique_ptr<cLightConfigResource> resource = std::make_unique<cLightConfigResource>();
};

} // namespace

TEST_F(LevelConfig, MissingFileGivesEveryDefault)
{
    cLevelConfigResource resource;
    resource.addBaseNamed("sunObject", sun);
    // The path comes from the folder directly; the fixture's file() helper would write the file.
    resource.setFilename(folder.file("level_none.ini").c_str());
    resource.load();
    EXPECT_EQ(render.scene, DEFAULT_SCENE);
    // The largest float leaves the renderer's fade factor alone.
    EXPECT_EQ(render.fadeFactor, FLT_MAX);
    // The sun is moved once even though no position was given.
    ASSERT_EQ(sun->positions.size(), 1u);
    EXPECT_EQ(sun->positions[0].x, 0.0f);
    EXPECT_EQ(sun->positions[0].y, 0.0f);
    EXPECT_EQ(sun->positions[0].z, 0.0f);
}

// Distinct numbers expose swapped arguments: sky fog start 1, height 2 and distance 3 arrive as
// "skyFog 3 2 1". Keys left out take their defaults inside a group, hence the 0 for the object fog
// height in "objectFog 6 0 4".
TEST_F(LevelConfig, ValuesReachTheRendererInArgumentOrder)
{
    cLevelConfigResource resource;
    resource.addBaseNamed("sunObject", sun);
    resource.setFilename(file("level_1.ini", "fog_color_r = 0.2\nfog_color_g = 0.3\nfog_color_b = 0.4\n"
                                             "sky_fog_start = 1\nsky_fog_height = 2\nsky_fog_distance = 3\n"
                                             "object_fog_start = 4\nobject_fog_distance = 6\n"
                                             "bloom_max = 4\nbloom_min = 0.5\nbloom_factor = 2\n"
                                             "specular_bloom_factor = 3\n"
                                             "color_factor = 0.7\ncolorcorrect_factor = 0.9\n"
                                             "global_vertexcolor_blend = 0.25\nshadowHardness = 0.75\n"
                                             "sun_posY = 50\n")
                             .c_str());
    resource.load();
    const std::vector<std::string> expected = {
        "fogColor 0.2 0.3 0.4",    "skyFog 3 2 1",           "objectFog 6 0 4",           "bloom 2 0.5 4",
        "specularBloom 3 0 1",     "colorFactors 0.7 0.9 0", "vertexColorBlend 0.25 0 0", "shadow 0.75 0 0",
    };
    EXPECT_EQ(render.scene, expected);
    // Only the y key: the sun moves to (0, y, 0).
    ASSERT_EQ(sun->positions.size(), 1u);
    EXPECT_EQ(sun->positions[0].x, 0.0f);
    EXPECT_EQ(sun->positions[0].y, 50.0f);
    EXPECT_EQ(sun->positions[0].z, 0.0f);
    EXPECT_EQ(sun->positions[0].w, 0.0f);

    // A reload reads the file again.
    resource.load();
    // The recorder is not cleared between loads, so eight lines become sixteen.
    EXPECT_EQ(render.scene.size(), 2 * expected.size());
    EXPECT_EQ(sun->positions.size(), 2u);
}

TEST_F(LevelConfig, BasesAndMissingServices)
{
    cLevelConfigResource resource;
    LogScope log;
    // A base without a name and a name the level does not know each log one assertion, and
    // execution goes on.
    resource.setBase(sun);
    EXPECT_EQ(log->count("ASSERT FAILED"), 1u);
    resource.addBaseNamed("sunCamera", sun);
    EXPECT_EQ(log->count("ASSERT FAILED"), 2u);
    // Neither of the two calls may have stored the sun.
    EXPECT_EQ(resource.getSunObject(), nullptr);

    // Another class is logged and kept; it simply is not moved.
    cFakeSunCamera notASun;
    resource.addBaseNamed("sunObject", &notASun);
    EXPECT_TRUE(log->contains("base->classId == ClassID::DUMMY_OBJECT"));
    EXPECT_EQ(resource.getSunObject(), &notASun);
    resource.setFilename(file("level_2.ini", "sun_posX = 3\n").c_str());
    resource.load();
    // All eight renderer calls still happen although the sun object has the wrong class.
    EXPECT_EQ(render.scene.size(), DEFAULT_SCENE.size());

    // Without a renderer or a reader nothing is pushed and nothing breaks.
    setKernelService(ClassID::RENDER, nullptr);
    resource.load();
    // The count is unchanged, so the load without a renderer added nothing.
    EXPECT_EQ(render.scene.size(), DEFAULT_SCENE.size());
    // The renderer is still absent here; now creating the reader fails as well, and that is
    // logged.
    setKernelFactory(ClassID::CONFIG_READER, nullptr);
    resource.load();
    EXPECT_TRUE(log->contains("configReader != NULL"));
}

TEST_F(EnvironmentConfig, WithoutLightsTheShadowCasterStillReachesTheCameras)
{
    load("");
    // An empty file has the same effect as the missing one in the level test.
    EXPECT_EQ(render.scene, DEFAULT_SCENE);
    EXPECT_EQ(resource->getNumLights(), 0u);
    EXPECT_TRUE(spacePartition.lights.empty());
    cLight* caster = resource->getShadowCaster();
    cRecordingLightComponent* casterLight = componentOf(caster);
    ASSERT_NE(casterLight, nullptr);
    EXPECT_TRUE(casterLight->shadowCaster);
    // Both cameras registered under the one name get the same light.
    EXPECT_EQ(sunCameraA.light, casterLight);
    EXPECT_EQ(sunCameraB.light, casterLight);
    EXPECT_EQ(white.light, static_cast<void*>(casterLight));
    // Default shadow direction: from the origin to (-1, 1, 1).
    const float third = 0.57735f;
    expectNear(casterLight->direction(), Vector3(-third, third, third));
    expectNear(resource->getSunDirection(), Vector3(-third, third, third));
    // Lens-flare defaults.
    for (int j = 0; j < 4; ++j) {
        // The arrays started at 9, so these values prove that the defaults were written.
        EXPECT_EQ(flare.lengthScale[j], 0.0f);
        EXPECT_FLOAT_EQ(flare.imageScale[j], 0.1f);
    }

    // A reload keeps the shadow caster.
    load("light_shadowCaster_endX = 0\nlight_shadowCaster_endY = -2\nlight_shadowCaster_endZ = 0\n");
    // Because the caster survives, the component pointer taken before the reload may still be used
    // in the next check, where (0, -2, 0) has been normalised to (0, -1, 0).
    EXPECT_EQ(resource->getShadowCaster(), caster);
    expectNear(casterLight->direction(), Vector3(0, -1, 0));

    // The destructor takes the light back from every camera.
    resource.reset();
    EXPECT_EQ(sunCameraA.light, nullptr);
    EXPECT_EQ(sunCameraB.light, nullptr);
    EXPECT_EQ(white.light, nullptr);
}

// The value of light_specular is a zero-based index, not a switch: 1 marks light1 as the specular
// light and leaves light0 with 0.
TEST_F(EnvironmentConfig, LightsTakeDirectionColourAndTheSpecularFlag)
{
    load("numLight = 2\nlight_specular = 1\n"
         "light0_startY = 10\nlight0_color_r = 0.5\nlight0_color_g = 0.25\nlight0_color_b = 0.125\n"
         "light0_energy = 3\n"
         "light1_endX = 3\nlight1_endZ = 4\n");
    ASSERT_EQ(resource->getNumLights(), 2u);
    cRecordingLightComponent* light0 = componentOf(resource->getLight(0));
    cRecordingLightComponent* light1 = componentOf(resource->getLight(1));
    ASSERT_NE(light0, nullptr);
    ASSERT_NE(light1, nullptr);
    // From (0, 10, 0) to the default end (0, 0, 0) the direction is (0, -10, 0), which normalises
    // to (0, -1, 0).
    expectNear(light0->direction(), Vector3(0, -1, 0));
    // The end (3, 0, 4) lies 5 from the origin, giving 3 / 5 and 4 / 5.
    expectNear(light1->direction(), Vector3(0.6f, 0, 0.8f));
    EXPECT_EQ(light0->colour.x, 0.5f);
    EXPECT_EQ(light0->colour.y, 0.25f);
    EXPECT_EQ(light0->colour.z, 0.125f);
    // The fourth part has no key here; it is written as 0, not left at the recorder's -1.
    EXPECT_EQ(light0->colour.w, 0.0f);
    EXPECT_EQ(light0->energy, 3.0f);
    // Without colour or energy keys a light gets 1 for both.
    EXPECT_EQ(light1->colour.x, 1.0f);
    EXPECT_EQ(light1->energy, 1.0f);
    EXPECT_EQ(light0->specular, 0);
    EXPECT_EQ(light1->specular, 1);
    EXPECT_FALSE(light0->shadowCaster);
    EXPECT_FALSE(light1->shadowCaster);
    // Only the specular light turns the sun.
    ASSERT_EQ(sun->directions.size(), 1u);
    expectNear(sun->directions[0].getXYZ(), Vector3(0.6f, 0, 0.8f));
    EXPECT_EQ(spacePartition.lights, (std::vector<ILightComponent*>{light0, light1}));
}

TEST_F(EnvironmentConfig, ReloadKeepsTheLightsBelowTheNewCount)
{
    load("numLight = 2\n");
    cLight* first = resource->getLight(0);
    cLight* second = resource->getLight(1);
    load("numLight = 3\nlight2_endY = 1\n");
    ASSERT_EQ(resource->getNumLights(), 3u);
    EXPECT_EQ(resource->getLight(0), first);
    EXPECT_EQ(resource->getLight(1), second);
    // Each light is listed once, however often it was configured.
    EXPECT_EQ(spacePartition.lights.size(), 3u);

    // Fetched before the shrink, since the lights that lead to them are dropped by it. Afterwards
    // the pointers are only compared, never followed.
    ILightComponent* dropped1 = componentOf(resource->getLight(1));
    ILightComponent* dropped2 = componentOf(resource->getLight(2));
    load("numLight = 1\n");
    EXPECT_EQ(resource->getNumLights(), 1u);
    EXPECT_EQ(resource->getLight(0), first);
    // Surplus lights go from the end: index 2 first, then index 1.
    EXPECT_EQ(spacePartition.removed, (std::vector<ILightComponent*>{dropped2, dropped1}));
    EXPECT_EQ(spacePartition.lights, (std::vector<ILightComponent*>{componentOf(first)}));

    resource.reset();
    // The destructor takes out the one light that was left.
    EXPECT_TRUE(spacePartition.lights.empty());
}

TEST_F(EnvironmentConfig, UnsupportedTypeLensFlareAndMaterialChanges)
{
    LogScope log;
    // Has to be cleared before the load, which is when the script array is looked up.
    flare.withLength = false;
    load("numLight = 2\nlight0_type = spot\nlight1_type = directional\n"
         "lensFlare_imageScale2 = 0.5\nlensFlare_lengthScale0 = 7\n"
         "materialchanges = {\n  grass = grass_winter\n  road = road_wet\n}\n");
    EXPECT_EQ(log->count("ASSERT FAILED"), 1u);
    EXPECT_TRUE(log->contains("lightComponent != NULL"));
    // The spot light keeps its holder but is neither configured nor listed.
    EXPECT_EQ(resource->getNumLights(), 2u);
    // The recorder's start value shows that setEnergy() was not called; a configured light without
    // an energy key would have 1.
    EXPECT_EQ(componentOf(resource->getLight(0))->energy, -1.0f);
    EXPECT_EQ(spacePartition.lights, (std::vector<ILightComponent*>{componentOf(resource->getLight(1))}));

    EXPECT_TRUE(log->contains("lengthScale != NULL"));
    // The digit at the end of the key is the array index; the others keep the default 0.1.
    EXPECT_FLOAT_EQ(flare.imageScale[2], 0.5f);
    EXPECT_FLOAT_EQ(flare.imageScale[0], 0.1f);
    // The lookup gave null, so the configured 7 had nowhere to go and the array still holds 9.
    EXPECT_EQ(flare.lengthScale[0], 9.0f);

    // Changes are passed on in the order of the file.
    EXPECT_EQ(materials.changes, (std::vector<std::string>{"grass=grass_winter", "road=road_wet"}));
}

TEST_F(EnvironmentConfig, BaseNamesAreExact)
{
    LogScope log;
    resource->setBase(sun);
    resource->addBaseNamed("SunCamera", &sunCameraA);
    resource->addBaseNamed("lensFlare", &flare);
    // One for the base without a name, one for the capital S in "SunCamera" and one for the
    // shortened "lensFlare".
    EXPECT_EQ(log->count("ASSERT FAILED"), 3u);
    // These are the two cameras from SetUp.
    EXPECT_EQ(resource->getNumSunCameras(), 2u);
    resource->addBaseNamed("lensFlareScriptEnvironment", sun);
    EXPECT_TRUE(log->contains("base->classId == ClassID::SCRIPT_ENVIRONMENT"));
    resource->addBaseNamed("level", sun);
    EXPECT_EQ(resource->getLevel(), sun);
    // The sun camera list is 8 bits wide.
    for (int i = 0; i < 300; ++i) resource->addBaseNamed("sunCamera", &sunCameraB);
    // Two cameras plus 300 would be 302, which wraps to 46 in 8 bits. The list stops at 255 and
    // logs the rest instead. The same camera added again counts as another entry.
    EXPECT_EQ(resource->getNumSunCameras(), 255u);
    EXPECT_TRUE(log->contains("Sun camera not added"));
}

TEST_F(EnvironmentConfig, CountsAndDirectionsOutOfRange)
{
    LogScope log;
    load("numLight = 300\nlight3_startX = 1\nlight3_endX = 1\n");
    // A count of 300 is clamped to 255; cut to 8 bits it would have become 44.
    EXPECT_EQ(resource->getNumLights(), 255u);
    EXPECT_TRUE(log->contains("numLight 300 above 255"));
    EXPECT_EQ(spacePartition.lights.size(), 255u);
    // Start and end at one point: straight down, never NaN.
    expectNear(componentOf(resource->getLight(3))->direction(), Vector3(0, -1, 0));
    load("numLight = -4\n");
    // A negative count is taken as 0 and drops all 255 lights, where a plain 8-bit cast of -4
    // would give 252.
    EXPECT_EQ(resource->getNumLights(), 0u);
    EXPECT_TRUE(spacePartition.lights.empty());
}

TEST_F(LightConfig, ReloadMakesFreshLightsAndKeepsTheShadowCaster)
{
    resource->addBaseNamed("sunCamera", &sunCamera);
    // The light resource knows this camera as "whiteObject"; the environment resource calls it
    // "whiteCamera".
    resource->addBaseNamed("whiteObject", &white);
    resource->addBaseNamed("sunObject", sun);
    load("numLight = 2\nlight_specular = 1\nlight1_startY = 1\nlight1_color_g = 0.5\n");
    ASSERT_EQ(resource->getNumLights(), 2u);
    cLight* caster = resource->getShadowCaster();
    ASSERT_NE(componentOf(caster), nullptr);
    EXPECT_TRUE(componentOf(caster)->shadowCaster);
    EXPECT_EQ(sunCamera.light, componentOf(caster));
    EXPECT_EQ(white.light, static_cast<void*>(componentOf(caster)));
    cRecordingLightComponent* light1 = componentOf(resource->getLight(1));
    // The start (0, 1, 0) and the default end at the origin point straight down.
    expectNear(light1->direction(), Vector3(0, -1, 0));
    EXPECT_EQ(light1->colour.y, 0.5f);
    EXPECT_EQ(light1->specular, 1);
    EXPECT_EQ(componentOf(resource->getLight(0))->specular, 0);
    ASSERT_EQ(sun->directions.size(), 1u);
    // A copy, because the reload changes the recorder's vector.
    std::vector<ILightComponent*> before = spacePartition.lights;
    ASSERT_EQ(before.size(), 2u);

    load("numLight = 1\n");
    EXPECT_EQ(resource->getNumLights(), 1u);
    EXPECT_EQ(resource->getShadowCaster(), caster);
    // Both lights are taken out, first to last, including light 0 that the new count would still
    // cover.
    EXPECT_EQ(spacePartition.removed, before);
    ASSERT_EQ(spacePartition.lights.size(), 1u);
    EXPECT_EQ(spacePartition.lights[0], componentOf(resource->getLight(0)));
    // The white camera is handed the caster on every load.
    EXPECT_EQ(white.nSetLight, 2);

    resource.reset();
    EXPECT_EQ(sunCamera.light, nullptr);
    EXPECT_EQ(white.light, nullptr);
    EXPECT_TRUE(spacePartition.lights.empty());
}

TEST_F(LightConfig, UnsupportedTypeLeavesAnEmptyEntry)
{
    LogScope log;
    resource->setBase(sun);
    resource->addBaseNamed("whiteCamera", &white);
    // One for the base without a name, one for "whiteCamera", which is not a name this resource
    // accepts.
    EXPECT_EQ(log->count("ASSERT FAILED"), 2u);
    // The type is compared with its case: "directional" works in the environment test,
    // "Directional" does not here.
    load("numLight = 3\nlight1_type = Directional\n");
    EXPECT_EQ(log->count("ASSERT FAILED"), 3u);
    EXPECT_TRUE(log->contains("lightComponent != NULL"));
    ASSERT_EQ(resource->getNumLights(), 3u);
    EXPECT_NE(resource->getLight(0), nullptr);
    // The rejected light leaves null in its slot, so light 2 keeps its index. Whoever walks the
    // list has to expect null entries.
    EXPECT_EQ(resource->getLight(1), nullptr);
    EXPECT_NE(resource->getLight(2), nullptr);
    EXPECT_EQ(spacePartition.lights.size(), 2u);
    // Without a named white camera it is given nothing.
    EXPECT_EQ(white.nSetLight, 0);
}

TEST_F(LightConfig, SampleFilesLoadThroughTheLoader)
{
    cConfigLoader loader;
    loader.setBasePath(sourceDir().append("/data").c_str());
    // The paths use backslashes and are relative to the base path, so the loader has to cope with
    // both.
    struct {
        const char* path;
        uint32_t nLight;
    } cases[] = {
        {"ini\\lights_sample.ini", 2},
        {"ini\\environment\\sample.ini", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts each case at zero, so the count belongs to that file alone.
        spacePartition.lights.clear();
        std::unique_ptr<IConfigResource> made(loader.load(c.path));
        ASSERT_NE(made, nullptr);
        // Opened after the resource is made, so only messages from its load() count against the
        // sample.
        LogScope log;
        made->load();
        EXPECT_EQ(spacePartition.lights.size(), c.nLight) << log->all();
        EXPECT_EQ(log->lines().size(), 0u) << log->all();
    }
    // The environment sample has written to the renderer too.
    render.scene.clear();
    std::unique_ptr<IConfigResource> level(loader.load("ini\\level_sample.ini"));
    ASSERT_NE(level, nullptr);
    level->load();
    ASSERT_EQ(render.scene.size(), DEFAULT_SCENE.size());
    // Equal lines would mean that the sample was not found, since a missing file gives just the
    // defaults.
    EXPECT_NE(render.scene, DEFAULT_SCENE);
}
