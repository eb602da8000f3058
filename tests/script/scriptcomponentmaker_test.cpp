#include <gtest/gtest.h>

#include "implementation/script/iscriptcomponent.h"
#include "script/scriptcomponentmaker.h"
#include "script/scriptresource.h"
#include "scriptfixture.h"
#include "support/logcapture.h"
#include "testscript.h"

namespace {

using ScriptComponentMaker = ScriptFixture;

} // namespace

TEST_F(ScriptComponentMaker, ARegisteredScriptIsFoundByNameAndStaysWithTheSystem)
{
    LogScope log;
    EXPECT_EQ(makeRegisteredScriptComponent("NoSuchScript", "test"), nullptr);
    EXPECT_TRUE(log->contains("Script not found with name <NoSuchScript>"));
    EXPECT_EQ(makeRegisteredScriptComponent(nullptr, "test"), nullptr);

    auto* resource = new cScriptResource(new cTestScript());
    scriptSystem()->registerScriptResource(resource, "Loop");
    IScriptComponent* component = makeRegisteredScriptComponent("Loop", "test");
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->getResource(), resource);
    releaseKernelObject(component);
    EXPECT_EQ(scriptSystem()->getScriptResource("Loop"), resource);
}

TEST_F(ScriptComponentMaker, AnOwnedResourceGoesWithItsComponent)
{
    LogScope log;
    EXPECT_EQ(makeScriptComponent(nullptr, "hud", "test"), nullptr);
    EXPECT_TRUE(log->contains("Cannot make the script component hud"));

    auto* script = new cTestScript();
    IScriptComponent* component = makeScriptComponent(new cScriptResource(script), "hud", "test");
    ASSERT_NE(component, nullptr);
    EXPECT_STREQ(component->getName(), "hud");
    insertScriptComponent(component, nullptr, nullptr); // no graph: nothing
    releaseOwnedScriptComponent(component);
    EXPECT_EQ(component, nullptr);
    releaseOwnedScriptComponent(component); // a cleared pointer: nothing
}
