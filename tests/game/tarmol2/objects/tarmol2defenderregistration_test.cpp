/*
 * Registers the defenders' scripts and record descriptions in a small kernel and checks that each
 * script name in a table leads to a working script with the right record. Each script is looked up
 * by name, asked for its dependencies and made to create two environments, whose records must be
 * separate and zeroed. The two systems are locals that the kernel reaches as services, so they are
 * set before registration and unset before they are destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/tarmol2/objects/tarmol2defenders.h"
#include "game/common/tarmol2script.h"
#include "implementation/kernel/kernelcontext.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "script/scriptsystem.h"

namespace {

// Each defender's script name with the record its environments hold.
const char* const SCRIPTS[][2] = {
    {"tarmol2TowerScript", "cTarmol2TowerScriptNativeStruct"},
    {"tarmol2GateScript", "cTarmol2GateScriptNativeStruct"},
    {"tarmol2GateOpeningScript", "cTarmol2GateOpeningScriptNativeStruct"},
    {"tarmol2BloodBatScript", "cTarmol2BloodBatScriptNativeStruct"},
    {"tarmol2PatrolScript", "cTarmol2PatrolScriptNativeStruct"},
    {"tarmol2ZombieScript", "cTarmol2ZombieScriptNativeStruct"},
    {"tarmol2DragonBlackScript", "cTarmol2DragonBlackScriptNativeStruct"},
    {"tarmol2DragonGreenScript", "cTarmol2DragonGreenScriptNativeStruct"},
    {"tarmol2DragonBoneScript", "cTarmol2DragonBoneScriptNativeStruct"},
};

TEST(Tarmol2DefenderRegistration, EveryNameRunsAfterTheTimerWithAZeroedRecordOfItsOwn)
{
    createKernelContext();
    {
        // Both systems live in this inner block, so they are gone before destroyKernelContext
        // runs.
        cScriptSystem scripts;
        cNativeStructContainer structs;
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        setKernelService(ClassID::SCRIPT_SYSTEM, &scripts);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &structs);
        registerTarmol2DefenderScripts(&scripts);
        registerTarmol2DefenderNativeStructs(&structs);
        IScriptResource* first = scripts.getScriptResource("tarmol2TowerScript");
        registerTarmol2DefenderScripts(&scripts); // a second game object keeps the first registrations
        // The pointers are compared: had the second registration replaced the resource, a pointer
        // taken earlier would no longer be the one in use.
        EXPECT_EQ(scripts.getScriptResource("tarmol2TowerScript"), first);
        for (const auto& [name, record] : SCRIPTS) {
            IScriptResource* resource = scripts.getScriptResource(name);
            ASSERT_NE(resource, nullptr) << name;
            // A script of another kind gives null here, which the next check reports by name
            // instead of crashing on getRecordName.
            auto* script = dynamic_cast<cTarmol2Script*>(resource->getScript());
            ASSERT_NE(script, nullptr) << name;
            EXPECT_STREQ(script->getRecordName(), record);
            EXPECT_EQ(script->getNumBlockers(), 1u);
            EXPECT_EQ(script->getBlocker(0), SCRIPT_DEPENDENCY_TIMER);
            EXPECT_EQ(script->getNumDependents(), 0u);
            EXPECT_FALSE(script->isDisabled());
            INativeStruct* description = structs.getStruct(record);
            ASSERT_NE(description, nullptr) << record;
            // Two environments, two records, each zero-filled.
            IScriptEnvironment* a = script->createEnvironment();
            IScriptEnvironment* b = script->createEnvironment();
            auto* ra = static_cast<const uint8_t*>(a->getParameter(record));
            ASSERT_NE(ra, nullptr) << record;
            // Two objects with the same script must not write into the same record.
            EXPECT_NE(ra, b->getParameter(record));
            // The size comes from the registered description, so one loop serves all the record
            // types and covers padding bytes too.
            const uint32_t size = description->getStructSize();
            for (uint32_t i = 0; i < size; ++i) EXPECT_EQ(ra[i], 0) << record << " byte " << i;
            // Members are found by their own names; unknown calls are not handled.
            EXPECT_TRUE(a->hasParameter("level")) << record;
            EXPECT_EQ(script->callFunction(a, "noSuchFunction", nullptr), 0);
            script->destroyEnvironment(a);
            script->destroyEnvironment(b);
        }
        // The services point at locals of this block; they are unset while the objects still
        // exist, so that the kernel is not left with dangling pointers.
        setKernelService(ClassID::SCRIPT_SYSTEM, nullptr);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
    }
    destroyKernelContext();
}

} // namespace
