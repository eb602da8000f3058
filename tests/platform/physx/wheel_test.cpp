/*
 * Drives a four-wheeled cart over a flat floor and compares its suspension, tires, axles and
 * contact reports with values worked out by hand from the constants below. The fixture lays the
 * floor, cart() builds the body and appends its wheel shapes to the shared wheels vector, and the
 * tests then address them by index. Most tests first step the scene so that the cart drops onto
 * its springs, and only then change a wheel or the body and measure. Contact data is read back
 * with getContact(), which gives null when a wheel touches nothing.
 */
#include <cmath>
#include <vector>

#include "physxfixture.h"

using physxtest::PhysXScene;

namespace {

// Has to equal the downward gravity that sceneDesc() sets, since the expected wheel loads are
// computed from it.
constexpr NxReal GRAVITY = 19.81f;
constexpr NxReal MASS = 1000.0f;
constexpr NxReal RADIUS = 0.3f;
constexpr NxReal WHEEL_MASS = 14.0f;
constexpr NxReal TRAVEL = 0.4f;
constexpr NxReal SPRING = 20000.0f;
// The axle's inertia over radius squared: a mass the rim adds to the car's.
constexpr NxReal RIM_MASS = 0.5f * WHEEL_MASS;

NxTireFunctionDesc tire(NxReal extremumSlip, NxReal extremumValue, NxReal asymptoteSlip, NxReal asymptoteValue,
                        NxReal stiffness)
{
    NxTireFunctionDesc f;
    f.extremumSlip = extremumSlip;
    f.extremumValue = extremumValue;
    f.asymptoteSlip = asymptoteSlip;
    f.asymptoteValue = asymptoteValue;
    f.stiffnessFactor = stiffness;
    return f;
}

// Records each wheel contact and caps or drops it as told.
class cContactHook : public NxUserWheelContactModify {
public:
    // The force is stored before the cap is applied, so forces holds what the suspension asked
    // for, not what the wheel got. Writing to normalForce changes the contact, and returning false
    // drops it.
    bool onWheelContact(NxWheelShape* wheel, NxVec3&, NxVec3&, NxReal&, NxReal& normalForce, NxShape* other,
                        NxMaterialIndex&, NxU32) override
    {
        wheels.push_back(wheel);
        others.push_back(other);
        forces.push_back(normalForce);
        if (normalForce > cap) normalForce = cap;
        return keep;
    }
    std::vector<NxWheelShape*> wheels;
    std::vector<NxShape*> others;
    std::vector<NxReal> forces;
    // With these defaults the hook only records: the cap is never exceeded and the contact is
    // kept.
    NxReal cap = NX_MAX_REAL;
    bool keep = true;
};

// A box on four wheels rolling along +z: the shape frames are unturned, so
// each wheel's +z is the cart's forward.
class Wheels : public PhysXScene {
protected:
    void SetUp() override
    {
        // The base creates the scene that floor() needs. The floor thus becomes actor 0, in
        // collision group 0, and tests rely on both.
        PhysXScene::SetUp();
        floor();
    }

    // Wheels 0 and 1 sit at the front (z = 1.2), 2 and 3 at the rear, with the even ones at x =
    // 0.8 and the odd ones at x = -0.8. The indices hold for one cart per test, as a second would
    // append its wheels behind the first's. A hook is kept by pointer in the wheels and must
    // outlive the steps.
    NxActor* cart(NxVec3 at, const NxTireFunctionDesc& longitudal, const NxTireFunctionDesc& lateral,
                  NxUserWheelContactModify* hook = nullptr)
    {
        NxBoxShapeDesc box;
        box.dimensions = NxVec3(0.8f, 0.2f, 1.2f);
        box.group = 1;
        NxBodyDesc body;
        body.mass = MASS;
        NxActorDesc desc;
        desc.shapes.push_back(&box);
        desc.body = &body;
        desc.globalPose.t = at;
        NxActor* actor = scene->createActor(desc);
        // ASSERT_NE can't be used here, because it returns without a value and this function
        // returns an actor.
        EXPECT_NE(actor, nullptr);
        for (int i = 0; i < 4; ++i) {
            NxWheelShapeDesc wheel;
            wheel.radius = RADIUS;
            wheel.inverseWheelMass = 1.0f / WHEEL_MASS;
            wheel.suspensionTravel = TRAVEL;
            wheel.suspension = NxSpringDesc(SPRING, 3000.0f, 0.0f);
            wheel.longitudalTireForceFunction = longitudal;
            wheel.lateralTireForceFunction = lateral;
            // Slip is fed to the tire curves as a speed, not as a ratio or an angle, so the slips
            // given to tire() are in m/s.
            wheel.wheelFlags = NX_WF_INPUT_LAT_SLIPVELOCITY | NX_WF_INPUT_LNG_SLIPVELOCITY;
            wheel.wheelContactModify = hook;
            wheel.group = 8;
            // The mounts lie 0.1 below the actor's origin, which is the 0.1 in the height checks
            // of the tests.
            wheel.localPose.t = NxVec3(i % 2 ? -0.8f : 0.8f, -0.1f, i < 2 ? 1.2f : -1.2f);
            auto* shape = static_cast<NxWheelShape*>(actor->createShape(wheel)->is(NX_SHAPE_WHEEL));
            EXPECT_NE(shape, nullptr);
            wheels.push_back(shape);
        }
        return actor;
    }
    NxActor* plainCart(NxVec3 at = NxVec3(0.0f, 1.0f, 0.0f))
    {
        return cart(at, tire(0.5f, 0.8f, 1.5f, 0.8f, 10000.0f), tire(0.5f, 0.8f, 1.5f, 0.8f, 10000.0f));
    }

    std::vector<NxWheelShape*> wheels;
};

TEST_F(Wheels, TireCurveRisesToTheExtremumAndSettlesOnTheAsymptote)
{
    // The stiffness does not appear in the expected values: hermiteEval() returns the bare curve,
    // for instance 0.625 x 0.03 = 0.01875 at slip 0.15.
    NxTireFunctionDesc f = tire(0.3f, 0.03f, 1.0f, 0.01f, 5300000.0f);
    struct {
        NxReal slip, value;
    } cases[] = {
        {0.0f, 0.0f},                                       // no slip, no force
        {-0.2f, 0.0f},                                      // callers pass the magnitude
        {0.15f, (0.5f + 0.25f - 0.125f) * 0.03f},           // halfway up: f + f^2 - f^3
        {0.3f, 0.03f},                                      // the extremum
        {0.65f, (0.75f - 0.25f) * (0.01f - 0.03f) + 0.03f}, // halfway down: smoothstep 0.5
        {1.0f, 0.01f},                                      // the asymptote
        {7.0f, 0.01f},                                      // and beyond
    };
    for (const auto& c : cases) EXPECT_NEAR(f.hermiteEval(c.slip), c.value, 1e-6f) << c.slip;
    EXPECT_TRUE(f.isValid());
    EXPECT_FALSE(tire(1.0f, 1.0f, 1.0f, 1.0f, 1.0f).isValid()); // asymptote must lie beyond the extremum
}

TEST_F(Wheels, RestsOnItsSpringsWithAQuarterOfTheWeightOnEachWheel)
{
    NxActor* actor = plainCart();
    step(300);
    const NxReal share = MASS * GRAVITY / 4.0f;
    // Each wheel carries 1000 x 19.81 / 4 = 4952.5 N, which presses its spring in by 4952.5 /
    // 20000 = 0.248 and leaves 0.152 of the 0.4 travel. The origin then rests at 0.3 + 0.152 + 0.1
    // = 0.552.
    const NxReal extension = TRAVEL - share / SPRING;
    for (NxWheelShape* wheel : wheels) {
        NxWheelContactData contact;
        ASSERT_NE(wheel->getContact(contact), nullptr);
        EXPECT_NEAR(contact.contactForce, share, share * 0.01f);
        EXPECT_NEAR(contact.contactPosition, extension, 0.005f);
        EXPECT_NEAR(contact.contactPoint.y, 0.0f, 1e-3f);
        EXPECT_NEAR(contact.contactNormal.y, 1.0f, 1e-5f);
    }
    EXPECT_NEAR(actor->getGlobalPosition().y, RADIUS + extension + 0.1f, 0.005f);
    EXPECT_NEAR(actor->getLinearVelocity().magnitude(), 0.0f, 1e-3f);
}

TEST_F(Wheels, MotorTorqueAcceleratesTheCartAndItsRims)
{
    NxActor* actor = plainCart();
    step(300);
    // At the rim this is 300 / 0.3 = 1000 N, well under the tire's peak of 0.8 x 10000 = 8000 N,
    // so the rear wheels don't spin.
    const NxReal torque = 300.0f;
    wheels[2]->setMotorTorque(torque);
    wheels[3]->setMotorTorque(torque);
    step(100);
    // Within grip the rims roll with the ground: the torque moves the car
    // and spins up all four axles.
    const NxReal expected = 2.0f * torque / RADIUS / (MASS + 4.0f * RIM_MASS);
    // The acceleration is 2000 / (1000 + 4 x 7) = 1.946 m/s^2, and 100 steps last 1 s, hence the
    // factor 1.0.
    EXPECT_NEAR(actor->getLinearVelocity().z, expected * 1.0f, expected * 0.03f);
    EXPECT_NEAR(std::fabs(actor->getLinearVelocity().x), 0.0f, 1e-3f);
    for (NxWheelShape* wheel : wheels)
        EXPECT_NEAR(wheel->getAxleSpeed() * RADIUS, actor->getLinearVelocity().z, 0.05f);
    NxWheelContactData driven, rolling;
    wheels[2]->getContact(driven);
    wheels[0]->getContact(rolling);
    EXPECT_GT(driven.longitudalImpulse, 0.0f);
    EXPECT_LT(rolling.longitudalImpulse, 0.0f); // the ground spins the free wheel up
}

TEST_F(Wheels, LockedWheelsSlideToAStopOnTheTiresAsymptote)
{
    // Flat beyond the extremum, so a slide pulls with the asymptote value.
    NxActor* actor = cart(NxVec3(0.0f, 1.0f, 0.0f), tire(0.5f, 0.8f, 1.5f, 0.8f, 10000.0f),
                          tire(0.5f, 0.8f, 1.5f, 0.8f, 10000.0f));
    step(300);
    const NxReal v0 = 10.0f;
    actor->setLinearVelocity(NxVec3(0.0f, 0.0f, v0));
    // The axles get the matching 10 / 0.3 = 33.3 rad/s, so the cart rolls without slip until the
    // brakes come on.
    for (NxWheelShape* wheel : wheels) wheel->setAxleSpeed(v0 / RADIUS);
    step(1);
    const NxReal start = actor->getGlobalPosition().z;
    // More than the tires can turn against: 8000 N at a radius of 0.3 gives 2400, so the wheels
    // lock at once and stay locked.
    for (NxWheelShape* wheel : wheels) wheel->setBrakeTorque(5000.0f);
    int steps = 0;
    // The step limit ends the loop if the cart never stops.
    while (actor->getLinearVelocity().z > 0.0f && steps < 200) {
        step(1);
        ++steps;
        for (NxWheelShape* wheel : wheels) ASSERT_EQ(wheel->getAxleSpeed(), 0.0f);
    }
    // Each step takes the same speed off and then moves on the new speed.
    const NxReal deceleration = 4.0f * 0.8f * 10000.0f / MASS;
    double expected = 0.0;
    // The speed drops by 32 x 0.01 = 0.32 a step, so the sum runs over 9.68, 9.36 and so on, 31
    // terms in all, and gives 1.513 m. The continuous formula v^2 / 2a would give 1.5625, too far
    // off for the tolerance of 0.01.
    for (double v = v0 - deceleration * STEP; v > 0.0; v -= deceleration * STEP) expected += v * STEP;
    EXPECT_NEAR(actor->getGlobalPosition().z - start, expected, 0.01);
    EXPECT_NEAR(steps, v0 / (deceleration * STEP), 2.0);
}

TEST_F(Wheels, ASideSlideIsHeldBackByTheLateralAsymptote)
{
    NxActor* actor = cart(NxVec3(0.0f, 1.0f, 0.0f), tire(0.5f, 0.8f, 1.5f, 0.8f, 10000.0f),
                          tire(0.2f, 0.5f, 1.0f, 0.3f, 5000.0f));
    step(300);
    actor->setLinearVelocity(NxVec3(6.0f, 0.0f, 0.0f));
    step(1);
    const NxReal before = actor->getLinearVelocity().x;
    // These 20 steps are the 0.2 s in the expected loss of 6 x 0.2 = 1.2 m/s. The cart still
    // slides at nearly 4.8 m/s afterwards, so the slip stays beyond the asymptote's 1.0
    // throughout.
    step(20);
    // Far beyond the asymptote slip, each tire pulls 0.3 x 5000 N sideways.
    const NxReal expected = 4.0f * 0.3f * 5000.0f / MASS * 0.2f;
    EXPECT_NEAR(before - actor->getLinearVelocity().x, expected, expected * 0.05f);
    NxWheelContactData contact;
    wheels[0]->getContact(contact);
    EXPECT_GT(contact.lateralSlip, 1.0f);
    // The impulse of one step, 1500 N x 0.01 s = 15, negative because it opposes the slide towards
    // +x.
    EXPECT_NEAR(contact.lateralImpulse, -0.3f * 5000.0f * STEP, 1e-2f);
}

TEST_F(Wheels, SteeredWheelsTurnTheRollingDirection)
{
    plainCart();
    step(50);
    wheels[0]->setSteerAngle(0.5f);
    // The directions are read from a contact made with the new angle. Wheel 2, behind the steered
    // one, stays straight for comparison.
    step(1);
    NxWheelContactData steered, straight;
    wheels[0]->getContact(steered);
    wheels[2]->getContact(straight);
    // Positive steer turns the shape's +z towards +x.
    EXPECT_NEAR(steered.longitudalDirection.x, std::sin(0.5f), 1e-4f);
    EXPECT_NEAR(steered.longitudalDirection.z, std::cos(0.5f), 1e-4f);
    EXPECT_NEAR(steered.lateralDirection.x, std::cos(0.5f), 1e-4f);
    EXPECT_NEAR(straight.longitudalDirection.z, 1.0f, 1e-5f);
}

TEST_F(Wheels, AxleSpeedOverrideKeepsTheAxleAndDrivesTheCart)
{
    NxActor* actor = plainCart();
    step(300);
    for (NxWheelShape* wheel : wheels) {
        // Or-ing the flag in keeps the slip velocity flags from cart().
        wheel->setWheelFlags(wheel->getWheelFlags() | NX_WF_AXLE_SPEED_OVERRIDE);
        wheel->setAxleSpeed(10.0f);
        wheel->setBrakeTorque(100000.0f); // ignored while overridden
    }
    step(200);
    for (NxWheelShape* wheel : wheels) EXPECT_EQ(wheel->getAxleSpeed(), 10.0f);
    // The tires pull until the ground speed matches the rim's 10 x 0.3 = 3 m/s.
    EXPECT_NEAR(actor->getLinearVelocity().z, 10.0f * RADIUS, 0.05f);
}

TEST_F(Wheels, ContactCallbackSeesEachWheelAndMayCapOrDropTheContact)
{
    cContactHook hook;
    NxActor* actor = cart(NxVec3(0.0f, 1.0f, 0.0f), tire(0.5f, 0.8f, 1.5f, 0.8f, 10000.0f),
                          tire(0.5f, 0.8f, 1.5f, 0.8f, 10000.0f), &hook);
    step(300);
    // Only wheels is emptied, so that the next step's calls can be counted; others keeps its
    // entries from the settling steps, and others[0] below is the first contact of all.
    hook.wheels.clear();
    hook.cap = 2000.0f;
    actor->wakeUp(); // a resting actor's wheels do not run
    step(1);
    ASSERT_EQ(hook.wheels.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hook.wheels[size_t(i)], wheels[size_t(i)]);
    EXPECT_EQ(hook.others[0]->getActor().isDynamic(), false);
    NxWheelContactData contact;
    wheels[0]->getContact(contact);
    EXPECT_FLOAT_EQ(contact.contactForce, 2000.0f);
    // Capped below the weight, the car sinks until its stops take it.
    step(100);
    // Four times 2000 N can't hold 19810 N. With the springs fully pressed in, the origin is at
    // 0.3 + 0.1 = 0.4, plus 0.01 of slack.
    EXPECT_LT(actor->getGlobalPosition().y, RADIUS + 0.1f + 0.01f);
    hook.keep = false;
    actor->wakeUp();
    step(1);
    for (NxWheelShape* wheel : wheels) EXPECT_EQ(wheel->getContact(contact), nullptr);
}

TEST_F(Wheels, WheelsTouchOnlyGroupsTheirGroupCollidesWith)
{
    scene->setGroupCollisionFlag(8, 0, false); // the floor's group
    NxActor* actor = plainCart();
    step(50);
    NxWheelContactData contact;
    for (NxWheelShape* wheel : wheels) EXPECT_EQ(wheel->getContact(contact), nullptr);
    // The box is in group 1 and still meets the floor, resting at its half height of 0.2.
    EXPECT_LT(actor->getGlobalPosition().y, 0.3f); // fell onto its box
}

TEST_F(Wheels, AReleasedGroundLeavesNoContactBehind)
{
    scene->setGroupCollisionFlag(8, 0, false);
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(5.0f, 0.5f, 5.0f);
    box.group = 2;
    NxActorDesc desc;
    desc.shapes.push_back(&box);
    desc.globalPose.t = NxVec3(0.0f, 2.0f, 0.0f);
    NxActor* ground = scene->createActor(desc);
    // The ground's top is at 2.5, and a fully extended wheel reaches down to 3.3 - 0.1 - 0.4 - 0.3
    // = 2.5, so contact begins as the cart starts to sink.
    plainCart(NxVec3(0.0f, 3.3f, 0.0f));
    step(20);
    NxWheelContactData contact;
    ASSERT_NE(wheels[0]->getContact(contact), nullptr);
    scene->releaseActor(*ground);
    // No step lies between the release and this query, so releasing the ground must itself clear
    // the wheel's contact.
    EXPECT_EQ(wheels[0]->getContact(contact), nullptr);
}

TEST_F(Wheels, WheelValuesOutOfRangeAndWheelCallsOnOtherShapesAreRefused)
{
    plainCart();
    wheels[0]->setRadius(-1.0f);
    wheels[0]->setBrakeTorque(-5.0f);
    EXPECT_EQ(wheels[0]->getRadius(), RADIUS);
    EXPECT_EQ(wheels[0]->getBrakeTorque(), 0.0f);
    NxShape* box = wheels[0]->getActor().getShapes()[0];
    EXPECT_EQ(box->is(NX_SHAPE_WHEEL), nullptr);
    // Drops the earlier reports, so that the count below covers the next call alone.
    stream.errors.clear();
    static_cast<NxWheelShape*>(box)->setMotorTorque(5.0f);
    ASSERT_EQ(stream.errors.size(), 1u);
    EXPECT_EQ(stream.errors[0].code, NXE_INVALID_OPERATION);
    // A static actor takes no wheel.
    NxWheelShapeDesc wheel;
    EXPECT_EQ(scene->getActors()[0]->createShape(wheel), nullptr);
}

TEST_F(Wheels, MassCentreOffsetKeepsTheActorPoseAndShapes)
{
    NxActor* actor = plainCart(NxVec3(1.0f, 1.0f, 2.0f));
    NxMat34 shapeBefore = actor->getShapes()[0]->getGlobalPose();
    NxMat34 wheelBefore = wheels[1]->getGlobalPose();
    // The mass centre moves to (1, 1 - 0.3, 2 + 0.5) = (1, 0.7, 2.5). No step is taken in this
    // test, so a change in a pose can only come from the setters.
    actor->setCMassOffsetLocalPosition(NxVec3(0.0f, -0.3f, 0.5f));
    EXPECT_NEAR(actor->getGlobalPosition().x, 1.0f, 1e-6f);
    EXPECT_NEAR(actor->getGlobalPosition().z, 2.0f, 1e-6f);
    EXPECT_NEAR(actor->getCMassGlobalPosition().y, 0.7f, 1e-6f);
    EXPECT_NEAR(actor->getCMassGlobalPosition().z, 2.5f, 1e-6f);
    EXPECT_NEAR(actor->getCMassLocalPosition().y, -0.3f, 1e-6f);
    EXPECT_NEAR(actor->getShapes()[0]->getGlobalPose().t.y, shapeBefore.t.y, 1e-6f);
    EXPECT_NEAR(wheels[1]->getGlobalPose().t.x, wheelBefore.t.x, 1e-6f);
    wheels[1]->setLocalPosition(NxVec3(-0.9f, -0.1f, 1.2f));
    // Local positions count from the actor's origin, not from the moved mass centre: 1.0 - 0.9 =
    // 0.1.
    EXPECT_NEAR(wheels[1]->getGlobalPose().t.x, 0.1f, 1e-6f);
}

} // namespace
