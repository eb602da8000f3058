/*
 * Runs the car control script with neither a car nor physics. The tests press keys on the script's
 * input component, place speeds in its environment by name, call step(), and read back the
 * torques, angles and stiffnesses it wrote there. The fixture has already run init() once, so each
 * test begins from the starting values, and a change to the keys or speeds needs a step() before
 * its results are read.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/ardentia2/carcontrolscript.h"
#include "game/ardentia2/carcontrolscriptcomponent.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/script/iscriptenvironment.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

namespace {

class CarControl : public testing::Test {
protected:
    CarControl()
    {
        createKernelContext();
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        env = script->createEnvironment();
        script->init(env);
    }
    // The environment goes first because it is destroyed through the script, which is obtained
    // from the resource; the kernel context that supplied the environment's factory goes last.
    ~CarControl() override
    {
        script->destroyEnvironment(env);
        delete resource;
        destroyKernelContext();
    }

    // Returns a reference into the environment's own storage, so a test can assign through it and
    // the next step() sees the value. The name must exist and hold a float, since the pointer is
    // neither checked nor converted.
    float& f(const std::string& name) { return *static_cast<float*>(env->getParameter(name.c_str())); }
    int32_t& i(const std::string& name) { return *static_cast<int32_t*>(env->getParameter(name.c_str())); }
    // Presses or releases the key of keymap entry `index` (UP, DOWN, LEFT, RIGHT, R, X).
    void key(uint16_t index, bool down) { script->getInputComponent()->handleKeyevent(index, down ? KEY_PRESSED : KEY_UP); }

    cArdentia2CarControlScriptResource* resource = new cArdentia2CarControlScriptResource();
    // Declared after resource because members are initialised in declaration order and this one
    // calls into it.
    cArdentia2CarControlScript* script = static_cast<cArdentia2CarControlScript*>(resource->getScript());
    IScriptEnvironment* env = nullptr;
};

// The values are keymap indices passed to handleKeyevent(), so their order must follow the
// keymap's.
enum { UP, DOWN, LEFT, RIGHT, R, X };

} // namespace

TEST_F(CarControl, InitWritesTheStartingValues)
{
    EXPECT_FLOAT_EQ(f("wheel2Spring"), 80000.0f);
    EXPECT_FLOAT_EQ(f("wheel3Damper"), 5.0f);
    EXPECT_FLOAT_EQ(f("wheel0SuspensionTravel"), 0.2f);
    EXPECT_FLOAT_EQ(f("wheel1LateralStiffness"), 10000.0f);
    EXPECT_EQ(env->getPointer("wheel0GeneratePolygon"), nullptr);
    EXPECT_EQ(script->getInputComponent()->getKeymapCode(0), 200);
    EXPECT_EQ(script->getInputComponent()->getKeymapCode(5), 45);
}

TEST_F(CarControl, KeysBecomeTorquesAndSteering)
{
    struct Case {
        const char* what;
        bool up, down, left, right;
        float rearTorque, steer;
    } cases[] = {
        {"accelerate at rest, wheels still: ratios clamp to 0.2", true, false, false, false, 80.0f, 0.0f},
        {"accelerate and brake: the brake wins", true, true, false, false, -800.0f, 0.0f},
        {"left and right: left wins", false, false, true, true, 0.0f, -0.45f},
        {"right alone", false, false, false, true, 0.0f, 0.45f},
    };
    // One script serves all rows and keys stay down between steps, so each row sets all four of
    // them.
    for (const Case& c : cases) {
        key(UP, c.up);
        key(DOWN, c.down);
        key(LEFT, c.left);
        key(RIGHT, c.right);
        script->step(env);
        EXPECT_FLOAT_EQ(f("wheel0Torque"), c.rearTorque) << c.what;
        EXPECT_FLOAT_EQ(f("wheel2Torque"), c.rearTorque) << c.what;
        EXPECT_FLOAT_EQ(f("wheel1Torque"), 0.0f) << c.what;
        EXPECT_FLOAT_EQ(f("wheel1SteerAngle"), c.steer) << c.what;
        EXPECT_FLOAT_EQ(f("wheel3SteerAngle"), c.steer) << c.what;
    }
    // The drive force fades with speed: about nothing at 18.
    key(DOWN, false);
    key(UP, true);
    f("carSpeed") = 18.0f;
    script->step(env);
    EXPECT_NEAR(f("wheel0Torque"), 0.0f, 0.01f);
}

TEST_F(CarControl, ResetHoldsWhileTheKeyIsDown)
{
    key(R, true);
    script->step(env);
    EXPECT_EQ(i("carReset"), 1);
    // The second step with no new key event shows that the reset is held, not raised for one step
    // only.
    script->step(env);
    EXPECT_EQ(i("carReset"), 1);
    key(R, false);
    script->step(env);
    EXPECT_EQ(i("carReset"), 0);
}

TEST_F(CarControl, HandbrakeCrossesTheRearRatiosAndRearSkidsSwitchTheEffects)
{
    f("wheel0AxleSpeed") = 1.0f;
    f("wheel2AxleSpeed") = -39.0f; // mean 20: ratios 0.05 and 1.95, clamped to 0.2 and 1.8
    // -1 is neither of the values the script writes, so a 0 or 1 found later proves that step()
    // wrote it.
    int32_t marks[4] = {-1, -1, -1, -1};
    float smoke = -1.0f;
    // The environment gets the addresses of these locals, and step() writes through them.
    env->setPointer("wheel0GeneratePolygon", &marks[0]);
    env->setPointer("wheel1GeneratePolygon", &marks[1]);
    env->setPointer("wheel2GenerateParticle", &smoke);
    key(X, true);
    key(UP, true);
    script->step(env);
    const float r0 = 0.2f, r2 = 1.8f;
    EXPECT_FLOAT_EQ(f("wheel0Torque"), 0.0f);
    // Each rear wheel's lateral stiffness is scaled by its own ratio over the other's: 10078 * 0.2
    // / 18 is about 112 for wheel 0, and 10078 * 1.8 / 2 is about 9070 for wheel 2. The brake
    // torque of wheel 0 takes the ratio of wheel 2, giving 1800.
    EXPECT_NEAR(f("wheel0LateralStiffness"), 10078.0f * r0 / (r2 * 10.0f), 0.05f);
    EXPECT_NEAR(f("wheel2LateralStiffness"), 10078.0f * r2 / (r0 * 10.0f), 0.05f);
    EXPECT_NEAR(f("wheel0BrakeTorque"), r2 * 1000.0f, 0.05f);
    EXPECT_NEAR(f("wheel2LongitudalStiffness"), 20000.0f * r2, 0.5f);
    EXPECT_EQ(marks[0], 1);  // the rear pair skids
    EXPECT_EQ(marks[1], 0);  // the front pair does not
    EXPECT_EQ(smoke, 1.0f);
}

TEST_F(CarControl, EmitterBindingTakesTheGenerateValueOfWheelsZeroToThree)
{
    cCarControlScriptComponent component;
    component.setResource(resource);
    IScriptEnvironment* emitter = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    emitter->addParameter(SCRIPT_PARAMETER_INT32, "generate");
    component.setWheelPolygonEmitterEnvironment(emitter, 2);
    // Comparing addresses shows that the component is bound to the emitter's own value and not to
    // a copy.
    EXPECT_EQ(component.getEnvironment()->getPointer("wheel2GeneratePolygon"), emitter->getParameter("generate"));
    LogScope log;
    // Wheel 4 is one past the last: the call logs the failed condition and binds no particle
    // pointer, which the loop confirms for all four wheels.
    component.setWheelParticleEmitterEnvironment(emitter, 4);
    EXPECT_TRUE(log->contains("wheelID < 4"));
    for (int w = 0; w < 4; ++w) {
        const std::string name = "wheel" + std::to_string(w) + "GenerateParticle";
        EXPECT_EQ(component.getEnvironment()->getPointer(name.c_str()), nullptr);
    }
    EXPECT_EQ(component.classId, ClassID::CAR_SCRIPT_COMPONENT);
    releaseKernelObject(emitter);
}
