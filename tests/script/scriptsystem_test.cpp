#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "implementation/script/inativestruct.h"
#include "kernel/scheduler.h"
#include "script/scriptcomponent.h"
#include "script/scriptresource.h"
#include "scriptfixture.h"
#include "support/logcapture.h"
#include "testscript.h"

namespace {

class ScriptSystem : public ScriptFixture {
protected:
    // A registered script and a component running it, without an owner.
    cTestScript* addScript(const char* name)
    {
        auto* script = new cTestScript();
        scriptSystem()->registerScriptResource(new cScriptResource(script), name);
        return script;
    }
    cScriptComponent* makeComponent(const char* scriptName)
    {
        auto* component = createKernelObject<cScriptComponent>(ClassID::SCRIPT_COMPONENT);
        component->setResource(scriptSystem()->getScriptResource(scriptName));
        scriptSystem()->addScriptComponent(component);
        return component;
    }
};

struct tCarRecord {
    float speed;
    int32_t lap;
};

class cCarNativeStruct : public INativeStruct {
public:
    cCarNativeStruct()
    {
        NATIVE_STRUCT_MEMBER(tCarRecord, speed, "float");
        NATIVE_STRUCT_MEMBER(tCarRecord, lap, "int32");
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tCarRecord); }
};

} // namespace

TEST_F(ScriptSystem, RegistryByExactName)
{
    LogScope log;
    auto* first = new cScriptResource(new cTestScript());
    scriptSystem()->registerScriptResource(first, "CarScript");
    scriptSystem()->registerScriptResource(first, "CarScript");
    EXPECT_EQ(scriptSystem()->getNScriptResource(), 1u);
    EXPECT_TRUE(log->lines().empty());

    auto* second = new cScriptResource(new cTestScript());
    scriptSystem()->registerScriptResource(second, "CarScript");
    EXPECT_TRUE(log->contains("A different resource already registered with name <CarScript>"));
    EXPECT_EQ(scriptSystem()->getScriptResource("CarScript"), first);
    EXPECT_EQ(scriptSystem()->getScriptResource("carscript"), nullptr);

    scriptSystem()->registerScriptResource(second, "HudScript");
    scriptSystem()->unregisterScriptResource(first);
    EXPECT_EQ(scriptSystem()->getScriptResource("CarScript"), nullptr);
    EXPECT_EQ(scriptSystem()->getScriptResource("HudScript"), second);
    scriptSystem()->unregisterScriptResource(first); // not registered: nothing
    EXPECT_EQ(scriptSystem()->getNScriptResource(), 1u);
    delete first;
}

TEST_F(ScriptSystem, StateMachine)
{
    cTestScript* script = addScript("Loop");
    cScriptComponent* component = makeComponent("Loop");
    EXPECT_EQ(script->nCreated, 1);
    EXPECT_EQ(component->getState(), SCRIPT_STATE_INIT);

    component->resolve();
    EXPECT_EQ(script->calls, std::vector<std::string>{"init"}) << "the first pass only initialises";
    EXPECT_EQ(component->getState(), SCRIPT_STATE_RUNNING);
    component->resolve();
    component->resolve();
    EXPECT_EQ(script->nStep, 2);

    component->setState(SCRIPT_STATE_EXITING);
    component->resolve();
    component->resolve();
    EXPECT_EQ(script->nExit, 2) << "exit runs on every pass while exiting";
    EXPECT_EQ(script->nStep, 2);

    LogScope log;
    component->setState(SCRIPT_STATE_RESERVED);
    component->resolve();
    EXPECT_TRUE(log->contains("TODO implement it"));

    component->setState(SCRIPT_STATE_RUNNING);
    delete component;
    EXPECT_EQ(script->nExit, 3) << "destruction exits";
    EXPECT_EQ(script->nDestroyed, 1);
    EXPECT_EQ(scriptSystem()->getNScriptComponent(), 0u) << "a destroyed component leaves the list";
    EXPECT_EQ(scriptSystem()->getScriptComponent(0), nullptr);
    EXPECT_TRUE(log->contains("index < nComponent"));
}

TEST_F(ScriptSystem, DisabledScriptNeverRuns)
{
    cTestScript* script = addScript("Off");
    script->disabled = true;
    cScriptComponent* component = makeComponent("Off");
    component->resolve();
    scriptSystem()->initScript(component);
    scriptSystem()->exitScript(component);
    EXPECT_EQ(scriptSystem()->callFunction(component, "double", "4"), 0);
    EXPECT_EQ(component->getState(), SCRIPT_STATE_INIT);
    delete component;
    EXPECT_TRUE(script->calls.empty());
    EXPECT_EQ(script->lastFunction, "");
    EXPECT_EQ(script->nDestroyed, 1) << "the environment is still released";
}

TEST_F(ScriptSystem, CallFunctionByName)
{
    cTestScript* script = addScript("Calc");
    cScriptComponent* component = makeComponent("Calc");
    EXPECT_EQ(scriptSystem()->callFunction(component, "double", "21"), 42);
    EXPECT_EQ(script->lastText, "21");
    EXPECT_EQ(scriptSystem()->callFunction(component, "unknown", ""), -1) << "the script's answer, passed through";
    EXPECT_EQ(scriptSystem()->callFunction(nullptr, "double", "1"), 0);
    delete component;
}

TEST_F(ScriptSystem, SchedulerScriptTasksReachTheScript)
{
    cTestScript* script = addScript("Timed");
    cScriptComponent* component = makeComponent("Timed");
    cScheduler scheduler;
    scheduler.addScriptTask(0, component, "double", "5", false);
    scheduler.tick(nullptr);
    EXPECT_EQ(script->lastFunction, "double");
    EXPECT_EQ(script->lastText, "5");
    EXPECT_EQ(scheduler.getTaskCount(), 0u);
    delete component;
}

TEST_F(ScriptSystem, ResourceChecks)
{
    LogScope log;
    cTestScript* script = addScript("Env");
    cScriptComponent* component = makeComponent("Env");

    // Replacing the resource hands the old environment back to its script.
    component->setResource(scriptSystem()->getScriptResource("Env"));
    EXPECT_EQ(script->nCreated, 2);
    EXPECT_EQ(script->nDestroyed, 1);

    cScriptResource unknown(new cTestScript(), IScriptResource::UNKNOWN);
    IScriptEnvironment* before = component->getEnvironment();
    component->setResource(&unknown);
    EXPECT_TRUE(log->contains("getResourceType() != IScriptResource::UNKNOWN"));
    EXPECT_EQ(component->getResource(), scriptSystem()->getScriptResource("Env"));
    EXPECT_EQ(component->getEnvironment(), before);
    component->setResource(nullptr);
    EXPECT_TRUE(log->contains("ASSERT newResource != NULL"));
    delete component;
    EXPECT_EQ(script->nDestroyed, 2);
}

TEST_F(ScriptSystem, ScriptsFindEachOthersDataByName)
{
    structs()->registerStruct(new cCarNativeStruct(), "cCarNativeStruct");
    cTestScript* car = addScript("Car");
    car->parameters = {{SCRIPT_PARAMETER_NATIVE_STRUCT, "cCarNativeStruct"}};
    car->onStep = [](IScriptEnvironment* env) {
        // The car works on its record in place.
        auto* record = static_cast<tCarRecord*>(env->getParameter("cCarNativeStruct"));
        record->speed += 10.0f;
        record->lap = 2;
    };

    cTestScript* hud = addScript("Hud");
    hud->parameters = {{SCRIPT_PARAMETER_FLOAT, "shownSpeed"}, {SCRIPT_PARAMETER_INT32, "shownLap"}};
    hud->onStep = [this](IScriptEnvironment* env) {
        // No pointer to the car: the HUD finds whoever carries the struct.
        for (uint32_t i = 0; i < scriptSystem()->getNScriptComponent(); ++i) {
            IScriptEnvironment* other = scriptSystem()->getScriptComponent(i)->getEnvironment();
            if (!other->hasParameter("cCarNativeStruct")) continue;
            float speed = 0;
            int32_t lap = 0;
            other->getValue("speed", SCRIPT_PARAMETER_FLOAT, &speed, sizeof(speed));
            other->getValue("lap", SCRIPT_PARAMETER_INT32, &lap, sizeof(lap));
            env->setFloat("shownSpeed", speed);
            env->setInt32("shownLap", lap);
        }
    };

    cScriptComponent* carComponent = makeComponent("Car");
    cScriptComponent* hudComponent = makeComponent("Hud");
    for (int pass = 0; pass < 3; ++pass) {
        carComponent->resolve();
        hudComponent->resolve();
    }
    float shown = 0;
    ASSERT_TRUE(hudComponent->getEnvironment()->getValue("shownSpeed", SCRIPT_PARAMETER_FLOAT, &shown, 4));
    EXPECT_FLOAT_EQ(shown, 20.0f) << "two steps after the init pass";
    int32_t lap = 0;
    ASSERT_TRUE(hudComponent->getEnvironment()->getValue("shownLap", SCRIPT_PARAMETER_INT32, &lap, 4));
    EXPECT_EQ(lap, 2);
    delete hudComponent;
    delete carComponent;
}
