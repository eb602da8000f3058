#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/config/animconfigresource.h"
#include "base/config/configloader.h"
#include "base/config/physicsmeshconfigresource.h"
#include "base/config/environmentconfigresource.h"
#include "base/config/levelconfigresource.h"
#include "base/config/lightconfigresource.h"
#include "base/config/lodconfigresource.h"
#include "base/config/optionsconfigresource.h"
#include "base/config/scriptconfigresource.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "support/logcapture.h"

namespace {

// Expected outcomes for the prefix table. Several prefixes share one class, so the values stand
// for results and not for prefixes.
enum tMade {
    OPTIONS_RESOURCE,
    SCRIPT_RESOURCE,
    LOD_RESOURCE,
    LEVEL_RESOURCE,
    ENVIRONMENT_RESOURCE,
    LIGHT_RESOURCE,
    ANIM_RESOURCE,
    NOTHING_INVALID,
    PHYSICS_MESH_RESOURCE,
    NOTHING_UNBUILT
};

// A resource that does nothing but remember its file name, enough to show that the loader used the
// factory's object and told it which file to load.
struct cReplayStandIn : IConfigResource {
    void load() override {}
    void setFilename(const char* name) override { fileName = name ? name : ""; }
    void setBase(cBase*) override {}
    void addBaseNamed(const char*, cBase*) override {}
    void removeBase(cBase*) override {}
    std::string fileName;
};

// Returns cBase* because that is the type a kernel factory hands out; the loader has to get from
// there to the config resource.
cBase* makeReplayStandIn()
{
    return new cReplayStandIn();
}

} // namespace

TEST(ConfigLoader, PrefixTable)
{
    const struct {
        const char* path;
        tMade made;
    } cases[] = {
        {"ini/options.ini", OPTIONS_RESOURCE},
        {"ini/options_lan.ini", OPTIONS_RESOURCE},
        {"ini\\options.ini", NOTHING_INVALID}, // prefixes keep their slashes as written
        {"ini/Options.ini", NOTHING_INVALID},  // and their case
        {"ini\\physics.ini", SCRIPT_RESOURCE},
        {"ini/physics_track.ini", PHYSICS_MESH_RESOURCE},
        {"ini\\cars\\racer.ini", SCRIPT_RESOURCE},
        {"ini/config/castle.ini", SCRIPT_RESOURCE},
        {"ini\\score.ini", SCRIPT_RESOURCE},
        {"ini\\simblockLight.ini", SCRIPT_RESOURCE},
        {"ini\\lodTrees.ini", LOD_RESOURCE},
        {"ini\\level_1.ini", LEVEL_RESOURCE},
        {"ini\\environment\\sunset.ini", ENVIRONMENT_RESOURCE},
        {"ini/environment/sunset.ini", NOTHING_INVALID},
        {"ini\\lights_menu.ini", LIGHT_RESOURCE},
        {"ini\\anim_walker.ini", ANIM_RESOURCE},
        {"ini/unknown.ini", NOTHING_INVALID},
        {"", NOTHING_INVALID},
    };
    cConfigLoader loader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh log for each path, so the exact count of 1 further down cannot include messages
        // from earlier cases.
        LogScope log;
        std::unique_ptr<IConfigResource> resource(loader.load(c.path));
        switch (c.made) {
        case OPTIONS_RESOURCE:
            // ASSERT and not EXPECT, because the static_cast on the next line is valid only if the
            // class is right.
            ASSERT_NE(dynamic_cast<cOptionsConfigResource*>(resource.get()), nullptr);
            // No base path is set on this loader, so the name must arrive exactly as it was given.
            EXPECT_STREQ(static_cast<cOptionsConfigResource*>(resource.get())->getFilename(), c.path);
            break;
        case SCRIPT_RESOURCE:
            ASSERT_NE(dynamic_cast<cScriptConfigResource*>(resource.get()), nullptr);
            EXPECT_EQ(resource->classId, ClassID::CONFIG_RESOURCE);
            break;
        case LOD_RESOURCE:
            EXPECT_NE(dynamic_cast<cLodConfigResource*>(resource.get()), nullptr);
            break;
        case LEVEL_RESOURCE:
            ASSERT_NE(dynamic_cast<cLevelConfigResource*>(resource.get()), nullptr);
            EXPECT_STREQ(static_cast<cLevelConfigResource*>(resource.get())->getFilename(), c.path);
            break;
        case ENVIRONMENT_RESOURCE:
            EXPECT_NE(dynamic_cast<cEnvironmentConfigResource*>(resource.get()), nullptr);
            break;
        case LIGHT_RESOURCE:
            EXPECT_NE(dynamic_cast<cLightConfigResource*>(resource.get()), nullptr);
            break;
        case ANIM_RESOURCE:
            EXPECT_NE(dynamic_cast<cAnimConfigResource*>(resource.get()), nullptr);
            break;
        case NOTHING_INVALID:
            // A refused path gives null together with a message that quotes the path and a failed
            // assertion, so the caller has to be ready for null.
            EXPECT_EQ(resource, nullptr);
            EXPECT_EQ(log->count(std::string("Invalid ini prefix:<") + c.path + ">"), 1u);
            EXPECT_TRUE(log->contains("ASSERT FAILED"));
            break;
        case PHYSICS_MESH_RESOURCE:
            EXPECT_NE(dynamic_cast<cPhysicsMeshConfigResource*>(resource.get()), nullptr);
            break;
        case NOTHING_UNBUILT:
            EXPECT_EQ(resource, nullptr);
            EXPECT_TRUE(log->contains("No config resource class for")) << log->all();
            break;
        }
    }
}

TEST(ConfigLoader, ReplayResourceComesFromItsFactory)
{
    createKernelContext();
    cConfigLoader loader;
    {
        LogScope log;
        // The prefix is known, but no factory is registered yet, so nothing can be made. The log
        // scope takes in whatever is reported meanwhile.
        EXPECT_EQ(loader.load("ini\\replay.ini"), nullptr);
    }
    setKernelFactory(ClassID::REPLAY_CONFIG_RESOURCE, makeReplayStandIn);
    std::unique_ptr<IConfigResource> resource(loader.load("ini\\replay.ini"));
    ASSERT_NE(dynamic_cast<cReplayStandIn*>(resource.get()), nullptr);
    EXPECT_EQ(static_cast<cReplayStandIn*>(resource.get())->fileName, "ini\\replay.ini");
    // The resource is released while the kernel context still exists; the unique_ptr alone would
    // do it only at the end of the test.
    resource.reset();
    destroyKernelContext();
}

TEST(ConfigLoader, BasePathComposesTheFileName)
{
    cConfigLoader loader;
    loader.setBasePath("data");
    std::unique_ptr<IConfigResource> resource(loader.load("ini/options.ini"));
    // The loader puts the slash between base path and name itself: "data" and "ini/options.ini"
    // give "data/ini/options.ini".
    EXPECT_STREQ(static_cast<cOptionsConfigResource*>(resource.get())->getFilename(), "data/ini/options.ini");
    // Null takes the base path away again, and names pass through unchanged.
    loader.setBasePath(nullptr);
    resource.reset(loader.load("ini/options.ini"));
    EXPECT_STREQ(static_cast<cOptionsConfigResource*>(resource.get())->getFilename(), "ini/options.ini");

    // A name the loader could only cut is refused.
    loader.setBasePath(std::string(1020, 'd').c_str());
    LogScope log;
    EXPECT_EQ(loader.load("ini/options.ini"), nullptr);
    EXPECT_TRUE(log->contains("Ini path longer than 1023 characters"));
}

TEST(ConfigLoader, ResourcesJoinTheReloadList)
{
    // Tracking has to run before the first load, since resources enter the list as they are made.
    initObjectTracking();
    cConfigLoader loader;
    // Plain pointers, so that the test decides when each resource is deleted and can look at the
    // list in between.
    IConfigResource* a = loader.load("ini/options.ini");
    IConfigResource* b = loader.load("ini\\cars\\x.ini");
    cConfigResourceList* list = getConfigResourceList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getCount(), 2u);
    delete a;
    EXPECT_EQ(list->getCount(), 1u);
    // A resource leaves the list by itself when deleted, and the rest move up: b was second and is
    // now at index 0.
    EXPECT_EQ(list->get(0), b);
    // Deleted before tracking shuts down, so that it can still take itself off the list.
    delete b;
    shutdownObjectTracking();
}
