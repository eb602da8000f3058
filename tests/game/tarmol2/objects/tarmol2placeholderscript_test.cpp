/*
 * Checks the scripts that stand in under seven names: each name gets a resource and a script of
 * its own, a second registration is refused, and a component carrying one can go through its whole
 * life without effect. The fixture supplies the kernel context, the environment factory and the
 * script system that the tests share.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/tarmol2/objects/tarmol2placeholderscript.h"
#include "implementation/kernel/kernelcontext.h"
#include "script/scriptcomponent.h"
#include "script/scriptenvironment.h"
#include "script/scriptsystem.h"
#include "support/logcapture.h"

namespace {

class Tarmol2PlaceholderScript : public testing::Test {
protected:
    Tarmol2PlaceholderScript()
    {
        createKernelContext();
        // Registered before any component is made, because the components' environments come from
        // this factory.
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        setKernelService(ClassID::SCRIPT_SYSTEM, &scripts);
    }
    ~Tarmol2PlaceholderScript() override
    {
        // The member scripts outlives this destructor's body, but the kernel's pointer to it must
        // not outlast it, so it is cleared while the context still exists.
        setKernelService(ClassID::SCRIPT_SYSTEM, nullptr);
        destroyKernelContext();
    }
    cScriptSystem scripts;
};

TEST_F(Tarmol2PlaceholderScript, EveryNameGetsItsOwnResourceAndScript)
{
    ASSERT_TRUE(registerTarmol2PlaceholderScripts(&scripts));
    EXPECT_EQ(scripts.getNScriptResource(), 7u);
    std::set<IScriptResource*> resources;
    std::set<IScript*> instances;
    // The sets collapse equal pointers: if two names shared a script, instances would end with 6
    // entries instead of 7.
    for (const char* name : TARMOL2_PLACEHOLDER_SCRIPT_NAMES) {
        IScriptResource* resource = scripts.getScriptResource(name);
        ASSERT_NE(resource, nullptr) << name;
        ASSERT_NE(resource->getScript(), nullptr) << name;
        EXPECT_EQ(resource->getResourceType(), 0);
        resources.insert(resource);
        instances.insert(resource->getScript());
    }
    EXPECT_EQ(resources.size(), 7u);
    EXPECT_EQ(instances.size(), 7u);
    // The loop takes its names from the list itself; these literals pin two of them independently.
    EXPECT_NE(scripts.getScriptResource("tarmol2CaptureScript"), nullptr);
    EXPECT_NE(scripts.getScriptResource("tarmol2FireballScript"), nullptr);
}

TEST_F(Tarmol2PlaceholderScript, RegisteringTwiceKeepsTheFirstResourcesAndLeaksNothing)
{
    ASSERT_TRUE(registerTarmol2PlaceholderScripts(&scripts));
    IScriptResource* first = scripts.getScriptResource("tarmol2KeyScript");
    {
        LogScope log;
        EXPECT_FALSE(registerTarmol2PlaceholderScripts(&scripts));
    }
    // Comparing pointers shows that the first resource stayed, not that an equal one replaced it.
    EXPECT_EQ(scripts.getScriptResource("tarmol2KeyScript"), first);
    EXPECT_EQ(scripts.getNScriptResource(), 7u);
    LogScope log;
    EXPECT_FALSE(registerTarmol2PlaceholderScripts(nullptr));
}

TEST_F(Tarmol2PlaceholderScript, AnObjectCarryingItRunsWithAnEmptyEnvironmentAndNoEffect)
{
    ASSERT_TRUE(registerTarmol2PlaceholderScripts(&scripts));
    IScript* script = scripts.getScriptResource("tarmol2CaptureScript")->getScript();
    EXPECT_EQ(script->getNumBlockers(), 0u);
    EXPECT_EQ(script->getNumDependents(), 0u);
    EXPECT_FALSE(script->isDisabled());

    cScriptComponent component;
    component.setResource(scripts.getScriptResource("tarmol2CaptureScript"));
    IScriptEnvironment* environment = component.getEnvironment();
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment->getNParameter(), 0u);

    scripts.initScript(&component);
    scripts.execute(&component);
    for (const char* name : {"handlePlayerCapture", "isGateInTheWay", "prepareForFadeIn", ""})
        EXPECT_EQ(scripts.callFunction(&component, name, "1.0, 2.0"), 0) << name;
    // Calls the script directly, past the script system, and with null arguments.
    EXPECT_EQ(script->callFunction(environment, "handlePlayerCapture", nullptr), 0);
    scripts.exitScript(&component);
    // Still empty after init, execute, calls and exit, so none of them left a parameter behind.
    EXPECT_EQ(environment->getNParameter(), 0u);
}

} // namespace
