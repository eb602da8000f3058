/*
 * Checks how the script treats props around the player's car: those that were hit are lifted and
 * pushed, or spun when far away, and those close by are tinted. cProp stands in for the physics
 * and records each push instead of moving anything, so the distances stay fixed through a test.
 * hit() and list() fill the record's raw arrays the way the script expects to find them, and
 * script().step() then reads those arrays. The car's position is left alone, and the expected
 * values count distance from the origin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/scene/history.h"
#include "game/brevoldtrack/race/brevoldtrackdynamicobjectcontrolscript.h"
#include "game/brevoldtrack/effectfixture.h"
#include "implementation/physics/iphysicscomponent.h"
#include "render/rendercomponent.h"

using namespace effecttest;

namespace {

// A prop's physics as the script sees it: its mass, and the pushes it gets.
class cProp : public IPhysicsComponent {
public:
    // Forces scale with this mass, so the expected numbers below all contain a factor of 2.
    float mass = 2.0f;
    std::vector<Vector3> forces, points, torques;
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    tGraphNodeData* getGraphNodeData() override { return nullptr; }
    void setGraphNodeData(tGraphNodeData*) override {}
    bool isValid() override { return true; }
    void invalidate() override {}
    void validate() override {}
    IObject* owner = nullptr;
    void setObject(IObject* object) override { owner = object; }
    IObject* getObject() override { return owner; }
    void setMass(float m) override { mass = m; }
    // Force and point are stored together, so forces[i] was applied at points[i].
    void addForce(const Vector3& f, const Vector3& at) override { forces.push_back(f), points.push_back(at); }
    void addTorque(const Vector3& t) override { torques.push_back(t); }
    float getMass() override { return mass; }
    void step(float) override {}
    void onContact(IPhysicsComponent*, uint32_t, const Vector3&, const Vector3&, float) override {}
    void bindEnvironment(cScriptSystem*, IScriptComponent*) override {}
    cNPhysicsMaterial* getMaterial() override { return nullptr; }
    void setMaterial(cNPhysicsMaterial*) override {}
    void preStep() override {}
    void enableGravity(bool) override {}
    void setCollisionGroup(uint16_t) override {}
    uint16_t getCollisionGroup() override { return 7; }
    void setGroupsMask(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void getGroupsMask(uint32_t&, uint32_t&, uint32_t&, uint32_t&) override {}
    uint32_t getNumContactData() override { return 0; }
    void expireContactData() override {}
    void resetContactClock() override {}
    const void* getContactData(uint32_t) override { return nullptr; }
    void setMaxAngularVelocity(float) override {}
};

class BrevoldTrackDynamicObjects : public EffectFixture {
protected:
    BrevoldTrackDynamicObjects()
    {
        environment = script().createEnvironment();
        // s points into the environment's record and is valid only until destroyEnvironment().
        // init() runs before the settings below, so they are not overwritten by it.
        s = cBrevoldTrackDynamicObjectControlScriptNativeStruct::of(environment);
        script().init(environment);
        s->dynamicObjectUpwardForce = 10.0f;
        s->dynamicObjectBackwardForce = 20.0f;
        s->carVelocity = 25.0f;
        s->maxSpeed = 50.0f; // lift half, push all
        // The car faces +z: its first axis is +x, so the push goes along world x.
        const float rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(s->carRotation, rows, sizeof rows);
    }
    ~BrevoldTrackDynamicObjects() override
    {
        script().destroyEnvironment(environment);
    }
    cBrevoldTrackDynamicObjectControlScript& script()
    {
        return *static_cast<cBrevoldTrackDynamicObjectControlScript*>(resource.getScript());
    }
    // A prop at x with history, physics and render components.
    cObject* prop(float x, cProp* physics)
    {
        auto* object = new cObject();
        // The position is set before history->resolve(), so the history component already sees the
        // prop in its final place.
        object->getTransform()->setPosition(Vector4(x, 0.0f, 0.0f, 0.0f));
        auto* history = new cHistoryComponent();
        object->setComponent(OBJECT_HISTORY_COMPONENT, history);
        history->resolve();
        object->setComponent(OBJECT_PHYSICS_COMPONENT, physics);
        object->setComponent(OBJECT_RENDER_COMPONENT, new cRenderComponent());
        objects.emplace_back(object);
        return object;
    }
    void hit(IObject* object)
    {
        IScript::tArray& hits = s->collidedObjectArray;
        // The arrays hold untyped bytes, so the slot address is count x elementSize and the
        // pointer itself is copied in. There is no capacity check: the storage must already have
        // room for one more element.
        std::memcpy(static_cast<char*>(hits.data) + hits.count * hits.elementSize, &object, sizeof object);
        ++hits.count;
        // The two arrays run in parallel: entry i here is the time since hit i. Both counts must
        // grow together, and 0 starts the prop at the pure lift.
        static_cast<float*>(s->objectPathModifyTimeArray.data)[s->objectPathModifyTimeArray.count++] = 0.0f;
    }
    // The physics service lists the props by their physics components.
    void list(IObject* object)
    {
        IScript::tArray& all = s->dynamicObjects;
        // This array holds interface pointers, not objects. The cast comes first because the
        // copied bytes must be the address of the IPhysicsComponent part.
        auto* physics = dynamic_cast<IPhysicsComponent*>(object->getComponent(OBJECT_PHYSICS_COMPONENT));
        std::memcpy(static_cast<char*>(all.data) + all.count * all.elementSize, &physics, sizeof physics);
        ++all.count;
    }
    const Vector4& colour(cObject* object)
    {
        return *static_cast<cRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT))->getColor();
    }

    cBrevoldTrackDynamicObjectControlScriptResource resource;
    IScriptEnvironment* environment = nullptr;
    tBrevoldTrackDynamicObjectRecord* s = nullptr;
};

TEST_F(BrevoldTrackDynamicObjects, AHitPropNearTheCarIsLiftedThenPushedForOneSecond)
{
    auto* physics = new cProp();
    hit(prop(5.0f, physics));
    // Twenty steps more than the second needs, so a push that did not stop would show in the
    // count.
    for (int i = 0; i < 120; ++i) script().step(environment);
    ASSERT_EQ(physics->forces.size(), 100u); // 100 steps of 0.01, then left alone
    // First step: pure lift, m x 10 x 0.5 / 4.
    EXPECT_NEAR(physics->forces[0].y, 2.5f, 1e-5f);
    // Over the second the lift is weighted 1 - t and the push t. At step 0 the push has weight 0;
    // at step 99, t = 0.99, giving a push of 2 x 20 / 4 x 0.99 = 9.9 and a lift of 2.5 x 0.01 =
    // 0.025.
    EXPECT_NEAR(physics->forces[0].x, 0.0f, 1e-5f);
    // Last step: almost pure push along the car, m x 20 / 4.
    EXPECT_NEAR(physics->forces[99].x, 10.0f * 0.99f, 1e-3f);
    EXPECT_NEAR(physics->forces[99].y, 2.5f * 0.01f, 1e-3f);
    // The prop is at height 0, so the force acts 2 below its centre.
    EXPECT_FLOAT_EQ(physics->points[0].y, -2.0f);
    EXPECT_TRUE(physics->torques.empty());
}

TEST_F(BrevoldTrackDynamicObjects, FarHitsSpinAndNoTopSpeedGivesNoLift)
{
    auto* far = new cProp();
    hit(prop(25.0f, far));
    auto* near = new cProp();
    hit(prop(1.0f, near));
    s->maxSpeed = 0.0f; // the ratios are infinite: lift and push both clamp to 1
    script().step(environment);
    // At 25 the hit prop only gets a torque, while the one at distance 1 gets only a force.
    ASSERT_EQ(far->torques.size(), 1u);
    EXPECT_FLOAT_EQ(far->torques[0].x, 3.0f);
    EXPECT_TRUE(far->forces.empty());
    ASSERT_EQ(near->forces.size(), 1u);
    // The lift ratio is clamped to 1: 2 x 10 x 1 / 4 = 5.
    EXPECT_NEAR(near->forces[0].y, 5.0f, 1e-5f);
    s->carVelocity = 0.0f; // 0 / 0: NaN gives no lift
    script().step(environment);
    // A NaN passes through ordinary clamps, since comparisons with it are false, so this case
    // needs its own result of 0.
    EXPECT_NEAR(near->forces[1].y, 0.0f, 1e-5f);
}

TEST_F(BrevoldTrackDynamicObjects, PropsNearTheCarAreTintedByDistance)
{
    auto* close = prop(0.0f, new cProp());
    auto* half = prop(32.5f, new cProp());
    auto* far = prop(70.0f, new cProp());
    // The cars' chassis are dynamic actors too: the player's car is never tinted.
    auto* chassis = new cProp();
    // The class id is what sets this prop apart from close, which stands at the same spot and is
    // fully tinted.
    chassis->classId = ClassID::PHYSICS_CAR_COMPONENT;
    auto* car = prop(0.0f, chassis);
    for (cObject* object : std::vector<cObject*>{close, half, far, car}) list(object);
    // Only half is hit, so it alone may lose alpha.
    hit(half);
    script().step(environment);
    EXPECT_NEAR(colour(close).x, 0.0f, 1e-5f);
    EXPECT_NEAR(colour(close).y, 1.0f - 0.6352941f, 1e-5f);
    EXPECT_NEAR(colour(close).w, 1.0f, 1e-5f); // not hit: alpha stays
    // The tint weight falls with distance: 1 at the car, 0.5 at 32.5 and 0 at 70. Blue here is 1 -
    // 0.5 x 0.2196078, about 0.89.
    EXPECT_NEAR(colour(half).z, 1.0f - 0.5f * 0.2196078f, 1e-5f);
    EXPECT_NEAR(colour(half).w, 0.5f, 1e-5f);
    EXPECT_EQ(colour(far).x, 1.0f);
    EXPECT_EQ(colour(far).w, 1.0f);
    EXPECT_EQ(colour(car).x, 1.0f);
    EXPECT_EQ(colour(car).y, 1.0f);
}

} // namespace
