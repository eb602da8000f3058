/*
 * Drives cars built on cNCarPhysicsComponent through the physics service and compares them with
 * figures worked out from mass, gravity, springs and tire curves. makeCar() gives a car its
 * chassis and wheel objects, its tuning and usually a script, whose onStep lets a test write
 * torque, brake or steer into the script environment. run() then alternates a physics pass with
 * the car's resolve(), after which transforms, wheel records and script values can be read. Other
 * tests skip run() and feed contacts or wheel inputs straight to the component. A freshly placed
 * car does not step until resolve() has been called once, so the order of these calls matters
 * throughout.
 */
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/object/object.h"
#include "base/object/objecttreecomponent.h"
#include "base/resource/geometry.h"
#include "base/scene/transform.h"
#include "implementation/script/iscript.h"
#include "implementation/script/iscriptcomponent.h"
#include "kernel/dependencygraph.h"
#include "physics/physicsinit.h"
#include "physics/physx/ncarphysicscomponent.h"
#include "physics/physx/nphysicsmaterial.h"
#include "physicsfixture.h"
#include "script/scriptenvironment.h"
#include "script/scriptsystem.h"
#include "support/logcapture.h"
#include "support/recordingdebugrender.h"

using physicstest::PhysicsService;

namespace {

// The expected values below are computed from these, so they must agree with what makeCar() sets
// and with the gravity and mass the simulation really uses. A change in one place without the
// other shows up as a wrong rest height, acceleration or braking distance.
constexpr float GRAVITY = 19.81f;
constexpr float MASS = 1000.0f;
constexpr float RADIUS = 0.3f;
constexpr float TRAVEL = 0.4f;
constexpr float SPRING = 20000.0f;
// Each axle's inertia over radius squared (wheel mass 14, a solid disc).
constexpr float RIM_MASS = 7.0f;
// The position in this array is the wheel index used everywhere: below 2 is the front axle (+x),
// an even index is the left side (+z). The names are also pasted into the script value names, so
// neither order nor spelling can change alone.
const char* const WHEEL[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};

// The car's script values as the racing game's car script declares them.
std::vector<std::pair<int32_t, std::string>> carValues()
{
    std::vector<std::pair<int32_t, std::string>> v;
    // Adds one value per wheel by putting the wheel's name where the format has %s. For example
    // "wheel%sTorque" gives wheelFrontLeftTorque up to wheelRearRightTorque. The buffer can be
    // reused on each turn because emplace_back builds its own string from it.
    auto each = [&](int32_t type, const char* format, int n = 4) {
        char name[64];
        for (int i = 0; i < n; ++i) {
            std::snprintf(name, sizeof(name), format, WHEEL[i]);
            v.emplace_back(type, name);
        }
    };
    each(SCRIPT_PARAMETER_FLOAT, "wheel%sRotationSpeed");
    each(SCRIPT_PARAMETER_FLOAT, "lateralSlipAngle%s");
    each(SCRIPT_PARAMETER_FLOAT, "longitudalSlipAngle%s");
    each(SCRIPT_PARAMETER_FLOAT, "wheelSlip%s");
    each(SCRIPT_PARAMETER_FLOAT, "wheel%sTorque");
    each(SCRIPT_PARAMETER_FLOAT, "wheel%sBrakeForce");
    // With n = 2 the loop stops after the two front wheels, so there is no steer value for the
    // rear ones.
    each(SCRIPT_PARAMETER_FLOAT, "wheel%sSteer", 2);
    each(SCRIPT_PARAMETER_FLOAT, "wheelSlipMultiplier%s");
    each(SCRIPT_PARAMETER_INT32, "wheelHaveContact%s");
    each(SCRIPT_PARAMETER_FLOAT, "wheelContactForce%s");
    for (const char* name : {"lateralExtremumValueRearUpdate", "lateralAsymptoteValueRearUpdate", "velocity",
                             "wheelLimitYFront", "wheelLimitYRear"})
        v.emplace_back(SCRIPT_PARAMETER_FLOAT, name);
    v.emplace_back(SCRIPT_PARAMETER_VECTOR3, "additionalForceAddToChasis");
    v.emplace_back(SCRIPT_PARAMETER_INT32, "nContactPosition");
    // Makes twelve vectors, contact0Position, contact0Normal, contact0Force and so on up to
    // contact3Force: three for each of the four contact slots.
    for (int slot = 0; slot < 4; ++slot)
        for (const char* kind : {"Position", "Normal", "Force"})
            v.emplace_back(SCRIPT_PARAMETER_VECTOR3, "contact" + std::to_string(slot) + kind);
    v.emplace_back(SCRIPT_PARAMETER_VECTOR3, "worldPosition");
    v.emplace_back(SCRIPT_PARAMETER_MATRIX, "worldRotation");
    each(SCRIPT_PARAMETER_FLOAT, "lateralStiffnessDivider%s");
    each(SCRIPT_PARAMETER_FLOAT, "longitudalStiffnessDivider%s");
    for (const char* name : {"nContactObjets", "nDynamicContactObjets", "nAllocatedContactObjects"})
        v.emplace_back(SCRIPT_PARAMETER_INT32, name);
    v.emplace_back(SCRIPT_PARAMETER_POINTER_11, "contactObjects");
    return v;
}

// A script whose step the test writes.
class cStepScript : public IScript {
public:
    void print() override {}
    void echo() override {}
    uint32_t getNumBlockers() override { return 0; }
    uint32_t getNumDependents() override { return 0; }
    int32_t getBlocker(uint32_t) override { return 0; }
    int32_t getDependent(uint32_t) override { return 0; }
    IScriptEnvironment* createEnvironment() override { return nullptr; }
    void destroyEnvironment(IScriptEnvironment*) override {}
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment*) override {}
    void step(IScriptEnvironment* environment) override
    {
        // Counted before the callback and even when there is none, so a test can tell whether the
        // car's step reached the script without setting onStep.
        ++nStep;
        if (onStep) onStep(environment);
    }
    void exit(IScriptEnvironment*) override {}
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }

    // The tests' lambdas capture their locals by reference, so the car must not be stepped once
    // the scope that set onStep has ended.
    std::function<void(IScriptEnvironment*)> onStep;
    int nStep = 0;
};

// Holds the script by value, so the pointer from getScript() lasts as long as the car's script
// component, and a test reaches the callback as c.script.resource.script.onStep.
class cStepResource : public IScriptResource {
public:
    void print() override {}
    void echo() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return &script; }
    int32_t getResourceType() override { return 0; }
    cStepScript script;
};

// The car's script component: its environment and its script.
class cCarScript : public tNodeState<IScriptComponent> {
public:
    // Every value has to be added before setFloat() is used, since f() dereferences whatever the
    // lookup returns. The stiffness dividers start at 1 so that the tire stiffness reaches the
    // wheels undivided: 5000 / 1 stays 5000.
    cCarScript()
    {
        for (auto& [type, name] : carValues()) environment.addParameter(type, name.c_str());
        for (int i = 0; i < 4; ++i) {
            setFloat(std::string("lateralStiffnessDivider") + WHEEL[i], 1.0f);
            setFloat(std::string("longitudalStiffnessDivider") + WHEEL[i], 1.0f);
        }
    }
    // The contact object array is reached through the script value and released with std::free, so
    // whatever stores an array there has to take it from malloc or its relatives. The environment
    // is a member and still exists while this body runs; freeing a null pointer does nothing.
    ~cCarScript() override
    {
        void* array = environment.getPointer("contactObjects");
        std::free(array);
    }
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void print() override {}
    void echo() override {}
    void setObject(IObject*) override {}
    void setResource(IScriptResource*) override {}
    IScriptResource* getResource() override { return &resource; }
    IScriptEnvironment* getEnvironment() override { return &environment; }
    int32_t getState() override { return SCRIPT_STATE_RUNNING; }
    void setState(int32_t) override {}
    IObject* getObject() override { return nullptr; }

    // Returns a live reference into the environment, so reads and writes go to the same memory the
    // car is bound to. The name must be registered, as the result is not checked. For a vector or
    // matrix value this is its first float, and tests step on from its address:
    // (&f("worldPosition"))[1] is the y.
    float& f(const std::string& name) { return *static_cast<float*>(environment.getParameter(name.c_str())); }
    int32_t& i(const std::string& name) { return *static_cast<int32_t*>(environment.getParameter(name.c_str())); }
    void setFloat(const std::string& name, float value) { f(name) = value; }
    IObject** contactObjects()
    {
        return static_cast<IObject**>(environment.getPointer("contactObjects"));
    }

    cScriptEnvironment environment;
    cStepResource resource;
};

// Another physics component that touches the car, with an owner object.
class cToucher : public physicstest::cFakeComponent {
public:
    // Returns the address of its own object, so a test can look for exactly that pointer in the
    // car's contact object array.
    IObject* getObject() override { return &object; }
    cObject object;
};

// An object whose transform reports where it was put.
struct tPlaced {
    // Registers the addresses of its own members with the transform, which writes the position and
    // rotation there when they are updated. A tPlaced must therefore stay where it was
    // constructed; copying or moving it would leave the transform writing to the old place.
    tPlaced()
    {
        object.setTransform(new cTransform);
        object.getTransform()->registerUpdatePointer(&at, UPDATE_WORLD_TRANSLATION);
        object.getTransform()->registerUpdatePointer(&turned, UPDATE_WORLD_ROTATION);
    }
    cObject object;
    alignas(16) Vector4 at;
    alignas(16) Matrix3 turned;
};

// Body axes as rows, unrotated: the car looks along +x with y up and z to its left.
const Vector4 IDENTITY_ROWS[3] = {Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0)};

// Fixture that registers the physics and the timer as kernel services for the time of one test and
// owns the cars made in it. The timer is moved by hand, so anything that depends on kernel time
// behaves the same in each run.
class CarPhysics : public PhysicsService {
protected:
    void SetUp() override
    {
        PhysicsService::SetUp();
        setKernelService(ClassID::PHYSICS, physics.get());
        setKernelService(ClassID::KERNEL_TIMER, &timer);
    }
    void TearDown() override
    {
        // The cars go first, while the physics they were added to is still alive and registered.
        // Only then are the services taken away and the base class torn down.
        cars.clear();
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        setKernelService(ClassID::PHYSICS, nullptr);
        PhysicsService::TearDown();
    }

    // One car with all it points to. It is kept behind a unique_ptr so that the addresses of the
    // chassis, the wheels and the script, which the component holds, never change.
    struct tCar {
        std::unique_ptr<cNCarPhysicsComponent> car;
        tPlaced chassis;
        tPlaced wheels[4];
        cCarScript script;
    };

    // A car at rest height above the floor, tuned to a plain test set, with
    // its script bound.
    tCar& makeCar(Vector4 at = Vector4(0.0f, 0.6f, 0.0f, 1.0f), bool bind = true)
    {
        // The vector may reallocate when a second car is made, but that moves only the
        // unique_ptrs. A reference returned by an earlier makeCar() stays valid until its car is
        // removed from the list.
        cars.push_back(std::make_unique<tCar>());
        tCar& c = *cars.back();
        c.car = std::make_unique<cNCarPhysicsComponent>();
        c.car->setChassisObject(&c.chassis.object);
        // The wheels are handed over in the order 1, 0, 3, 2, yet each object goes with its own
        // index, so c.wheels[2] is the rear left wheel all the same.
        for (uint32_t i : {1u, 0u, 3u, 2u}) c.car->setWheelObject(&c.wheels[i].object, i);
        c.car->setBodyDimension(1.0f, 0.25f, 0.6f);
        c.car->create(physics.get(), 1);
        physics->addComponent(c.car.get());
        // Without the binding no script values flow in or out, so a test can set a wheel's inputs
        // itself through updateWheel() and have them still there at the next step.
        if (bind) c.car->bindEnvironment(&scriptSystem, &c.script);
        // The arguments are damper, spring, a third value left at zero here, and travel. Spring
        // and travel are the constants from which the rest height is computed.
        c.car->setSuspensionFront(3000.0f, SPRING, 0.0f, TRAVEL);
        c.car->setSuspensionRear(3000.0f, SPRING, 0.0f, TRAVEL);
        // Each curve is given as extremum slip and value, asymptote slip and value, then
        // stiffness. Lengthwise both values are 0.8, so from slip 0.5 upwards a tire pulls with a
        // constant 0.8 * 10000 = 8000 N, which the braking test counts on.
        c.car->setLongitudalTireFunctionFront(0.5f, 0.8f, 1.5f, 0.8f, 10000.0f);
        c.car->setLongitudalTireFunctionRear(0.5f, 0.8f, 1.5f, 0.8f, 10000.0f);
        c.car->setLateralTireFunctionFront(1.0f, 1.0f, 3.0f, 0.8f, 5000.0f);
        c.car->setLateralTireFunctionRear(1.0f, 1.0f, 3.0f, 0.8f, 5000.0f);
        // Placing the car leaves it disabled and frozen until its resolve(). Tests that use run()
        // get that call from it; those that call step() directly have to call resolve() first.
        c.car->setStartPose(at, IDENTITY_ROWS);
        return c;
    }

    // Main-loop passes of exactly one physics step each (the first leaves
    // half a millisecond over), each followed by the car's pass.
    void run(int passes)
    {
        // The half millisecond left from the first pass is carried along, which keeps rounding in
        // the repeated 0.01 from losing a step. The pass comes before resolve(), so a new car sits
        // out its first pass: after run(300) its script has stepped 299 times. resolve() also
        // brings the transforms up to date, so the positions read after run() belong to the last
        // step.
        for (int p = 0; p < passes; ++p) {
            pass(primed ? 0.01f : 0.0105f);
            primed = true;
            timer.now += 0.01f;
            for (auto& c : cars) c->car->resolve();
        }
    }

    NxVec3 velocity(tCar& c) { return c.car->getActor()->getLinearVelocity(); }

    cScriptSystem scriptSystem;
    // Tells whether the longer first pass has been made. It belongs to the current physics object,
    // so it must go back to false when a test replaces that object, and to true when a test makes
    // the first pass by hand.
    bool primed = false;
    physicstest::cFakeComponent level;
    std::vector<std::unique_ptr<tCar>> cars;
};

TEST_F(CarPhysics, FactoryMakesTheCarAndCreateBuildsFourWheelsOnTheChassis)
{
    initPhysics();
    cBase* made = getKernelObject(ClassID::PHYSICS_CAR_COMPONENT);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->classId, ClassID::PHYSICS_CAR_COMPONENT);
    delete made;
    shutdownPhysics();
    // Puts the fixture's own physics back as the service, whatever initPhysics() and
    // shutdownPhysics() left registered, so the car made next works with the instance the test
    // checks.
    setKernelService(ClassID::PHYSICS, physics.get());

    tCar& c = makeCar();
    NxActor* actor = c.car->getActor();
    ASSERT_NE(actor, nullptr);
    // The body shape and four wheels. The body is shape 0 and takes the group passed to create(),
    // here 1, while the wheels are in group 8.
    ASSERT_EQ(actor->getNbShapes(), 5u);
    for (uint32_t i = 0; i < 4; ++i) {
        NxWheelShape* wheel = c.car->getWheelShape(i);
        ASSERT_NE(wheel, nullptr);
        EXPECT_EQ(wheel->getGroup(), 8);
        EXPECT_EQ(wheel->userData, &c.wheels[i].object);
        EXPECT_EQ(wheel->getWheelFlags(), NxU32(NX_WF_INPUT_LAT_SLIPVELOCITY | NX_WF_INPUT_LNG_SLIPVELOCITY));
        NxVec3 at = wheel->getLocalPose().t;
        // Half the wheelbase ahead or behind and half the track to either side: front wheels at x
        // = 1.5, rear at -1.5, left at z = 1, right at -1. The -0.1 in y is the 0.1 that the rest
        // height test adds back.
        EXPECT_FLOAT_EQ(at.x, i < 2 ? 1.5f : -1.5f);
        EXPECT_FLOAT_EQ(at.y, -0.1f);
        EXPECT_FLOAT_EQ(at.z, i % 2 == 0 ? 1.0f : -1.0f);
        // The wheel rolls along the car's x.
        NxVec3 rolling = wheel->getLocalPose().M * NxVec3(0.0f, 0.0f, 1.0f);
        EXPECT_NEAR(rolling.x, 1.0f, 1e-6f);
    }
    EXPECT_EQ(c.car->getMaterial(), physics->getMaterial("chasis"));
    EXPECT_EQ(actor->getShapes()[0]->getGroup(), 1);
    EXPECT_TRUE(c.car->isBound());
}

TEST_F(CarPhysics, AChassisGeometryIsCookedIntoItsHullAndTheStartPoseTurnsTheCar)
{
    auto c = std::make_unique<cNCarPhysicsComponent>();
    auto* hull = new cGeometry; // the car releases it
    // The three low bits of i choose the sign of x, y and z. For i = 5, binary 101, the corner is
    // (1.5, -0.3, 0.8). The faces below refer to the corners by this numbering.
    for (int i = 0; i < 8; ++i)
        hull->addVertex(Vector4((i & 1) ? 1.5f : -1.5f, (i & 2) ? 0.3f : -0.3f, (i & 4) ? 0.8f : -0.8f, 1.0f));
    const uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) {
        // Cuts each four-cornered face along the diagonal from its first to its third corner,
        // which makes twelve triangles for the box.
        hull->addTriangle(f[0], f[1], f[2]);
        hull->addTriangle(f[0], f[2], f[3]);
    }
    // The geometry has to be there before create(), which builds the body shape; that shape is
    // then a convex hull and not the box the other tests get.
    c->setChassisGeometry(hull);
    c->create(physics.get(), 2);
    ASSERT_NE(c->getActor(), nullptr);
    EXPECT_EQ(c->getActor()->getShapes()[0]->getType(), NX_SHAPE_CONVEX);
    EXPECT_EQ(c->getActor()->getShapes()[0]->getGroup(), 2);
    EXPECT_NEAR(c->getActor()->getGlobalPosition().x, 1153.189f, 1e-3f);
    // Rows are the body axes in world space: here the car looks along -z.
    const Vector4 rows[3] = {Vector4(0, 0, -1, 0), Vector4(0, 1, 0, 0), Vector4(1, 0, 0, 0)};
    // Row 0 is the body's x axis, (0, 0, -1), so getForward() must give z = -1. Row 2 is the
    // body's z axis, (1, 0, 0), so turned[2].x must be 1.
    c->setStartPose(Vector4(3.0f, 2.0f, 1.0f, 1.0f), rows);
    Vector4 forward, position, turned[3];
    c->getForward(forward);
    c->getPosition(position);
    c->getRotation(turned);
    EXPECT_NEAR(forward.z, -1.0f, 1e-6f);
    EXPECT_NEAR(position.x, 3.0f, 1e-6f);
    EXPECT_NEAR(turned[2].x, 1.0f, 1e-6f);
    physics->addComponent(c.get());
}

TEST_F(CarPhysics, RestsWithEachWheelCarryingAQuarterOfTheWeight)
{
    registerFloor(&level);
    tCar& c = makeCar();
    run(300);
    // Each wheel carries 1000 * 19.81 / 4 = 4952.5 N, which presses a spring of 20000 N/m by
    // 0.2476 m. Of the 0.4 m travel 0.1524 m remain, so the body centre rests at 0.3 + 0.1524 +
    // 0.1 = 0.5524 m, a little below the 0.6 m it starts from.
    const float share = MASS * GRAVITY / 4.0f;
    const float extension = TRAVEL - share / SPRING;
    const float height = RADIUS + extension + 0.1f;
    EXPECT_NEAR(c.chassis.at.y, height, 0.005f);
    for (uint32_t i = 0; i < 4; ++i) {
        const auto& record = c.car->getWheelRecord(i);
        EXPECT_EQ(record.hasContact, 1) << i;
        EXPECT_NEAR(record.contactForce, share, share * 0.01f) << i;
        EXPECT_EQ(c.script.i(std::string("wheelHaveContact") + WHEEL[i]), 1);
        EXPECT_NEAR(c.script.f(std::string("wheelContactForce") + WHEEL[i]), share, share * 0.01f);
        // Each wheel stands on the ground at its corner of the car.
        EXPECT_NEAR(c.wheels[i].at.y, RADIUS, 0.002f) << i;
        EXPECT_NEAR(c.wheels[i].at.x, i < 2 ? 1.5f : -1.5f, 1e-3f) << i;
        EXPECT_NEAR(c.wheels[i].at.z, i % 2 == 0 ? 1.0f : -1.0f, 1e-3f) << i;
    }
    EXPECT_NEAR(c.script.f("worldPosition"), c.chassis.at.x, 1e-6f);
    EXPECT_NEAR((&c.script.f("worldPosition"))[1], c.chassis.at.y, 1e-6f);
    EXPECT_NEAR((&c.script.f("worldRotation"))[0], 1.0f, 1e-4f);
    EXPECT_NEAR(c.car->getSpeed(), 0.0f, 1e-3f);
}

TEST_F(CarPhysics, ScriptTorqueOnTheRearWheelsAcceleratesTheCarFromRest)
{
    registerFloor(&level);
    tCar& c = makeCar();
    // Lets the drop onto the springs die down first, so the speed measured later comes from the
    // torque alone.
    run(200);
    const float torque = 300.0f;
    c.script.resource.script.onStep = [&](IScriptEnvironment*) {
        c.script.setFloat("wheelRearLeftTorque", torque);
        c.script.setFloat("wheelRearRightTorque", torque);
    };
    // A hundred steps of 0.01 s are one second, so the speed reached equals the acceleration. Two
    // wheels push with 300 / 0.3 = 1000 N each, and 2000 N on 1000 + 4 * 7 = 1028 kg gives about
    // 1.946 m/s.
    run(100);
    // Within grip the torque moves the car and spins up all four axles.
    const float expected = 2.0f * torque / RADIUS / (MASS + 4.0f * RIM_MASS);
    EXPECT_NEAR(velocity(c).x, expected, expected * 0.03f);
    EXPECT_NEAR(c.script.f("velocity"), velocity(c).x, 0.02f);
    EXPECT_NEAR(velocity(c).z, 0.0f, 1e-3f);
    // The rims roll with the ground; the free front ones trail it by the
    // slip that spins them up.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(c.script.f(std::string("wheel") + WHEEL[i] + "RotationSpeed") * RADIUS, velocity(c).x, 0.08f);
    EXPECT_EQ(c.car->getWheelRecord(2).motorTorque, torque);
    EXPECT_EQ(c.car->getWheelRecord(0).motorTorque, 0.0f);
}

TEST_F(CarPhysics, BrakedWheelsLockAndTheCarSlidesToAStopOnTheAsymptote)
{
    registerFloor(&level);
    tCar& c = makeCar(Vector4(-15.0f, 0.6f, 0.0f, 1.0f));
    run(100);
    c.car->setLinearVelocity(Vector4(10.0f, 0.0f, 0.0f, 0.0f));
    run(20); // the ground spins the wheels up
    const float v0 = velocity(c).x;
    const float start = c.chassis.at.x;
    c.script.resource.script.onStep = [&](IScriptEnvironment*) {
        for (const char* w : WHEEL) c.script.setFloat(std::string("wheel") + w + "BrakeForce", 5000.0f);
    };
    // The loop ends when the car no longer moves forwards; the limit of 300 passes keeps a car
    // that never stops from hanging the test.
    int passes = 0;
    while (velocity(c).x > 0.0f && passes < 300) {
        run(1);
        ++passes;
    }
    // The brake takes hold in the first step: each step takes the
    // asymptote's pull off the speed and moves on at the new speed.
    const float deceleration = 4.0f * 0.8f * 10000.0f / MASS;
    double expected = 0.0;
    // Summed step by step as the simulation does it, because the smooth formula is too far off.
    // From 10 m/s at 32 m/s² the steps add up to about 1.513 m, while v²/2a gives 1.5625 m, a gap
    // wider than the allowed 0.03 m.
    for (double v = v0 - deceleration * 0.01; v > 0.0; v -= deceleration * 0.01) expected += v * 0.01;
    EXPECT_NEAR(c.chassis.at.x - start, expected, 0.03);
    // Exactly zero, not merely small: a locked wheel does not creep.
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(c.car->getWheelShape(i)->getAxleSpeed(), 0.0f);
}

TEST_F(CarPhysics, SteadyTurnIsHeldByTheTireLawAtTheReportedSlips)
{
    registerFloor(&level);
    tCar& c = makeCar(Vector4(-10.0f, 0.6f, -15.0f, 1.0f));
    run(100);
    c.car->setLinearVelocity(Vector4(10.0f, 0.0f, 0.0f, 0.0f));
    const float steer = 0.05f;
    c.script.resource.script.onStep = [&](IScriptEnvironment*) {
        c.script.setFloat("wheelFrontLeftSteer", steer);
        c.script.setFloat("wheelFrontRightSteer", steer);
    };
    run(100);
    EXPECT_EQ(c.car->getWheelRecord(0).steerAngle, steer);
    EXPECT_EQ(c.car->getWheelRecord(2).steerAngle, 0.0f);
    NxActor* actor = c.car->getActor();
    const NxVec3 before = actor->getLinearVelocity();
    // One single step between the two velocity readings, so that the impulses reported by the
    // wheels are just those that made the difference.
    run(1);
    const NxVec3 after = actor->getLinearVelocity();
    // Every horizontal push on the car is a tire's: the momentum change is
    // the sum of the impulses, each the law at its wheel's reported slip.
    NxVec3 sum;
    float lateral = 0.0f;
    NxVec3 v = after;
    // The velocity turned by a quarter in the ground plane: a car going along +x gives (0, 0, 1).
    // The dot product with it later separates the sideways part of each push from the driving
    // part.
    NxVec3 across(-v.z, 0.0f, v.x); // the path's +z side
    across.normalize();
    for (uint32_t i = 0; i < 4; ++i) {
        NxWheelContactData contact;
        ASSERT_NE(c.car->getWheelShape(i)->getContact(contact), nullptr);
        NxTireFunctionDesc f = c.car->getWheelShape(i)->getLateralTireForceFunction();
        // The curve is evaluated at the size of the slip, and the sign is put back so that the
        // impulse opposes it. At a slip of 1.0 the makeCar() curve gives 1.0 * 5000 * 0.01 s = 50
        // Ns against the slip.
        EXPECT_NEAR(contact.lateralImpulse,
                    -std::copysign(f.hermiteEval(std::fabs(contact.lateralSlip)) * f.stiffnessFactor * 0.01f,
                                   contact.lateralSlip),
                    1e-3f)
            << i;
        NxVec3 push = contact.lateralDirection * contact.lateralImpulse +
                      contact.longitudalDirection * contact.longitudalImpulse;
        sum += push;
        lateral += push.dot(across);
    }
    EXPECT_NEAR((after.x - before.x) * MASS, sum.x, std::fabs(sum.x) * 0.02f + 0.05f);
    EXPECT_NEAR((after.z - before.z) * MASS, sum.z, std::fabs(sum.z) * 0.02f + 0.05f);
    // And the tires' pull across the path is what keeps the car on its circle.
    const float yawRate = actor->getAngularVelocity().y;
    EXPECT_GT(std::fabs(yawRate), 0.05f);
    // The force needed to hold a circle is mass times speed times yaw rate. The summed impulse is
    // divided by the step of 0.01 s to make it a force that can be compared with this.
    const float centripetal = MASS * v.magnitude() * std::fabs(yawRate);
    EXPECT_NEAR(std::fabs(lateral) / 0.01f, centripetal, centripetal * 0.05f);
    // A positive steer turns the car towards its -z side, pulled that way.
    EXPECT_GT(yawRate, 0.0f);
    EXPECT_LT(lateral, 0.0f);
}

TEST_F(CarPhysics, TheSameRunTwiceEndsBitForBitTheSame)
{
    auto drive = [&]() {
        // Registered inside the drive because the second one runs in a new physics object, which
        // has no floor yet.
        registerFloor(&level);
        tCar& c = makeCar(Vector4(-12.0f, 0.8f, -4.0f, 1.0f));
        int n = 0;
        c.script.resource.script.onStep = [&c, &n](IScriptEnvironment*) {
            ++n;
            c.script.setFloat("wheelRearLeftTorque", 800.0f);
            c.script.setFloat("wheelRearRightTorque", 800.0f);
            // Straight for the first 100 script steps, then a hard turn, so the comparison covers
            // both driving and sliding sideways through the same sequence of inputs.
            c.script.setFloat("wheelFrontLeftSteer", n > 100 ? 0.2f : 0.0f);
            c.script.setFloat("wheelFrontRightSteer", n > 100 ? 0.2f : 0.0f);
        };
        run(300);
        std::vector<float> state = {c.chassis.at.x, c.chassis.at.y, c.chassis.at.z};
        for (auto& w : c.wheels) state.insert(state.end(), {w.at.x, w.at.y, w.at.z, w.turned.col[0].x});
        NxVec3 v = velocity(c);
        state.insert(state.end(), {v.x, v.y, v.z});
        return state;
    };
    std::vector<float> first = drive();
    // The cars must go before the physics they belong to. The clock and the primed flag are then
    // set back too; otherwise the second drive would start at another time and without the longer
    // first pass, and could not match.
    cars.clear();
    physics.reset();
    physics = std::make_unique<cNPhysics>();
    physics->setTimer(&timer);
    setKernelService(ClassID::PHYSICS, physics.get());
    timer.now = 0.0f;
    primed = false;
    std::vector<float> second = drive();
    ASSERT_EQ(first.size(), second.size());
    // Compares the bytes and not the values, so even 0.0 against -0.0 counts as a difference.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // Guards against a false pass: two cars that never moved would also be identical. The car has
    // to get more than 5 m from its start.
    EXPECT_GT(first[0], -12.0f + 5.0f); // it did drive
}

TEST_F(CarPhysics, RotationSpeedAndWheelSlipFollowTheLastContact)
{
    tCar& c = makeCar(Vector4(0.0f, 50.0f, 0.0f, 1.0f), false);
    c.car->resolve(); // unfreezes after the start pose
    c.car->setLateralTireFunctionFront(0.3f, 0.03f, 1.0f, 0.01f, 5300000.0f);
    c.car->setLongitudalTireFunctionFront(0.01f, 2.1f, 0.13f, 0.3f, 10030.0f);
    struct {
        float lateral, longitudinal, wheelSlip;
    } cases[] = {
        {0.65f, 0.0f, 0.35f}, // past the lateral extremum
        {-0.65f, 0.0f, 0.35f}, // either side
        {0.1f, 0.5f, 0.0f},   // under the extremum while spinning: no slip
        {0.1f, 0.05f, -0.2f}, // under the extremum, gripping
    };
    for (const auto& k : cases) {
        // Each case stores a contact on wheel 0, and the step turns it into wheelSlip: the size of
        // the lateral slip less the extremum slip of 0.3. So 0.65 gives 0.35 on either side and
        // 0.1 gives -0.2, but 0.1 together with a lengthwise slip of 0.5 gives 0.
        c.car->setWheelContactPosition(c.car->getWheelShape(0), NxVec3(), NxVec3(0, 1, 0), 0.0f, k.lateral,
                                       k.longitudinal);
        c.car->step(0.01f);
        EXPECT_NEAR(c.car->getWheelRecord(0).wheelSlip, k.wheelSlip, 1e-5f) << k.lateral << " " << k.longitudinal;
    }
    // The slip boost of the axle speed.
    c.car->getWheelShape(0)->setAxleSpeed(10.0f);
    // The multiplier of 2 together with the lateral slip of the next contact raises the reported
    // speed from 10 to 11. The spin angle advances by the raised speed, 11 * 0.01 = 0.11, so it
    // must be read before the step.
    c.car->updateWheel(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 0);
    c.car->setWheelContactPosition(c.car->getWheelShape(0), NxVec3(), NxVec3(0, 1, 0), 0.0f, 0.5f, 0.0f);
    const float spin = c.car->getWheelRecord(0).spinAngle;
    c.car->step(0.01f);
    EXPECT_NEAR(c.car->getWheelRecord(0).rotationSpeed, 11.0f, 1e-4f);
    EXPECT_NEAR(c.car->getWheelRecord(0).spinAngle - spin, 0.11f, 1e-5f);
}

TEST_F(CarPhysics, AResetCarWaitsForThePassBeforeItSteps)
{
    registerFloor(&level);
    tCar& c = makeCar();
    EXPECT_TRUE(c.car->isDisabled());
    int before = c.script.resource.script.nStep;
    pass(0.0105f);
    // Records the pass made by hand, so that a run() added after it would go on with passes of
    // 0.01.
    primed = true;
    EXPECT_EQ(c.script.resource.script.nStep, before); // no step, no script
    EXPECT_TRUE(c.car->getActor()->readBodyFlag(NX_BF_FROZEN));
    c.car->resolve();
    EXPECT_FALSE(c.car->isDisabled());
    EXPECT_FALSE(c.car->getActor()->readBodyFlag(NX_BF_FROZEN));
    // Calls pass() and not run(), so that exactly one step lies between the two script counts.
    pass(0.01f);
    EXPECT_EQ(c.script.resource.script.nStep, before + 1);
}

TEST_F(CarPhysics, ExternallyDrivenCarsIgnoreTheScriptUntilTheOverrideEnds)
{
    registerFloor(&level);
    tCar& c = makeCar();
    run(10);
    c.script.resource.script.onStep = [&](IScriptEnvironment*) {
        c.script.setFloat("wheelRearLeftTorque", 500.0f);
        c.script.setFloat("wheelFrontLeftSteer", 0.2f);
    };
    // Either kind of override comes from outside the script. While it lasts, the 500 and 0.2 that
    // the script writes must not show up in the wheel records.
    for (uint32_t i = 0; i < 4; ++i) c.car->setAxleSpeed(0.0f, i);
    c.car->setAngularVelocityOverride(Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(c.car->isExternallyDriven());
    // Fifty passes move the clock by 0.5 s, which is still within the override. The 25 that follow
    // bring it to 0.75 s and past its end.
    run(50);
    EXPECT_EQ(c.car->getWheelRecord(2).motorTorque, 0.0f);
    EXPECT_TRUE(c.car->getWheelShape(0)->getWheelFlags() & NX_WF_AXLE_SPEED_OVERRIDE);
    run(25); // past 0.7 s of kernel time
    EXPECT_FALSE(c.car->isExternallyDriven());
    EXPECT_FALSE(c.car->getWheelShape(0)->getWheelFlags() & NX_WF_AXLE_SPEED_OVERRIDE);
    // One more pass, so that a whole step runs with the override over and takes the script's
    // torque and steer into the wheel records.
    run(1);
    EXPECT_EQ(c.car->getWheelRecord(2).motorTorque, 500.0f);
    EXPECT_EQ(c.car->getWheelRecord(0).steerAngle, 0.2f);

    // A pose given from outside also drives the car; FLT_MAX hands it back.
    c.car->setPose(Vector4(1.0f, 0.6f, 2.0f, 1.0f), IDENTITY_ROWS);
    EXPECT_TRUE(c.car->isExternallyDriven());
    EXPECT_NEAR(c.car->getActor()->getGlobalPosition().z, 2.0f, 1e-6f);
    c.car->setPose(Vector4(FLT_MAX, 0.0f, 0.0f, 1.0f), IDENTITY_ROWS);
    EXPECT_FALSE(c.car->isExternallyDriven());
}

TEST_F(CarPhysics, ContactSlotsKeepTheNewestFourAndObjectsOnce)
{
    tCar& c = makeCar(Vector4(0.0f, 50.0f, 0.0f, 1.0f));
    c.car->resolve();
    c.car->setLinearVelocity(Vector4(0.0f, 0.0f, 3.0f, 0.0f));
    cToucher wall;
    // Starts the contact count at zero, so that the five contacts below are the only ones in the
    // slots.
    c.car->preStep();
    for (int k = 0; k < 5; ++k)
        c.car->onContact(&wall, 0, Vector3(float(k), 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f);
    EXPECT_EQ(c.script.i("nContactPosition"), 4);
    // Slot 0 is the newest. Of the contacts at x = 0 to 4 the first has dropped out, and the slots
    // hold 4, 3, 2 and 1.
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(c.script.f("contact" + std::to_string(slot) + "Position"), 4 - slot);
    // The normal is the reversed travel; a zero force gives the momentum.
    EXPECT_NEAR((&c.script.f("contact0Normal"))[2], -1.0f, 1e-5f);
    // The car moves at 3 m/s along z, so the value used in place of a zero force is 1000 * 3 =
    // 3000 along the travel.
    EXPECT_NEAR((&c.script.f("contact0Force"))[2], 3.0f * MASS, 1.0f);
    c.car->onContact(&wall, 0, Vector3(), Vector3(0.0f, 1.0f, 0.0f), 200.0f);
    EXPECT_FLOAT_EQ((&c.script.f("contact0Force"))[1], 200.0f);

    // Twenty-one more contacts from two components leave two entries, as an object already listed
    // is not added again. The newer object stands in front, as with the slots.
    for (int k = 0; k < 20; ++k) c.car->onContact(&wall, 0, Vector3(), Vector3(), 1.0f);
    cToucher other;
    c.car->onContact(&other, 0, Vector3(), Vector3(), 1.0f);
    EXPECT_EQ(c.script.i("nContactObjets"), 2);
    EXPECT_EQ(c.script.i("nAllocatedContactObjects"), 2);
    EXPECT_EQ(c.script.contactObjects()[0], &other.object);
    EXPECT_EQ(c.script.contactObjects()[1], &wall.object);
    EXPECT_FALSE(c.car->hasTouchedCar());
    c.car->preStep();
    EXPECT_EQ(c.script.i("nContactPosition"), 0);
    EXPECT_EQ(c.script.i("nContactObjets"), 0);
    // Counts the script left beyond its array are read within the array.
    c.script.i("nContactObjets") = 50;
    c.script.i("nContactPosition") = 9;
    cToucher third;
    // The count of 50 is cut to the two entries allocated, then the new object goes in front:
    // three in all, with the wall moved from index 1 to 2. The slot count of 9 is cut to 4 and
    // stays there.
    c.car->onContact(&third, 0, Vector3(), Vector3(), 1.0f);
    EXPECT_EQ(c.script.i("nContactObjets"), 3);
    EXPECT_EQ(c.script.i("nAllocatedContactObjects"), 3);
    EXPECT_EQ(c.script.contactObjects()[0], &third.object);
    EXPECT_EQ(c.script.contactObjects()[2], &wall.object);
    EXPECT_EQ(c.script.i("nContactPosition"), 4);
}

TEST_F(CarPhysics, CarToCarContactsKeepOneRecordPerCarAndExpire)
{
    tCar& a = makeCar(Vector4(0.0f, 50.0f, 0.0f, 1.0f));
    tCar& b = makeCar(Vector4(5.0f, 50.0f, 0.0f, 1.0f));
    a.car->resolve();
    b.car->resolve();
    a.car->resetContactClock();
    a.car->onContact(b.car.get(), 0, Vector3(4.0f, 50.0f, 0.0f), Vector3(), 10.0f);
    // Same other car again, so the one record is overwritten, and its point moves from 4.0 to 4.5.
    a.car->onContact(b.car.get(), 0, Vector3(4.5f, 50.0f, 0.0f), Vector3(), 10.0f);
    EXPECT_TRUE(a.car->hasTouchedCar());
    ASSERT_EQ(a.car->getNumContactData(), 1u);
    auto* record = static_cast<const ICarPhysicsComponent::tContactData*>(a.car->getContactData(0));
    EXPECT_EQ(record->other, b.car.get());
    EXPECT_FLOAT_EQ(record->point[0], 4.5f);
    EXPECT_FLOAT_EQ(record->otherPosition[0], 5.0f);
    EXPECT_FLOAT_EQ(record->ownOrientation[0], 1.0f); // body x in world space first
    EXPECT_FLOAT_EQ(record->ownOrientation[4], 1.0f);
    {
        LogScope log;
        EXPECT_EQ(a.car->getContactData(1), nullptr);
        EXPECT_TRUE(log->contains("idx < nContactData"));
    }
    // The clock moves 0.05 s after the contact, and the record must survive the expiry call. The
    // same again further down makes 0.1 s, by which time it must be gone.
    timer.now += 0.05f;
    a.car->expireContactData();
    EXPECT_EQ(a.car->getNumContactData(), 1u);
    // The touch flag is the pass's, bound to a script or not.
    tCar& loose = makeCar(Vector4(10.0f, 50.0f, 0.0f, 1.0f), false);
    // The touching component is a car here, so the flag is set. The plain component in the slot
    // test left it unset.
    loose.car->onContact(a.car.get(), 0, Vector3(), Vector3(), 1.0f);
    EXPECT_TRUE(loose.car->hasTouchedCar());
    loose.car->preStep();
    EXPECT_FALSE(loose.car->hasTouchedCar());
    timer.now += 0.05f;
    a.car->expireContactData();
    EXPECT_EQ(a.car->getNumContactData(), 0u);
}

TEST_F(CarPhysics, WheelContactsAreCappedAndReachTheWheelRecord)
{
    tCar& c = makeCar(Vector4(0.0f, 50.0f, 0.0f, 1.0f));
    cNCarWheelContactModify hook(c.car.get());
    NxVec3 point(1.0f, 2.0f, 3.0f), normal(0.0f, 1.0f, 0.0f);
    NxReal position = 0.1f, force = 12000.0f;
    NxMaterialIndex material = 0;
    // The hook gets the force by reference and lowers it in place from 12000 to 8000. The shape
    // passed in decides the record, so wheel shape 3 fills record 3.
    EXPECT_TRUE(hook.onWheelContact(c.car->getWheelShape(3), point, normal, position, force, nullptr, material, 0));
    EXPECT_EQ(force, 8000.0f);
    EXPECT_EQ(c.car->getWheelRecord(3).hasContact, 1);
    EXPECT_EQ(c.car->getWheelRecord(3).contactPoint[2], 3.0f);
    {
        LogScope log;
        // A null shape matches none of the car's wheels. That must end in a logged message and not
        // in a write to some record.
        c.car->setWheelContactPosition(nullptr, point, normal, 1.0f, 0.0f, 0.0f);
        EXPECT_TRUE(log->contains("wheelID < 4"));
    }
}

TEST_F(CarPhysics, AWheelAboveItsLimitLiftsTheVisualBody)
{
    registerFloor(&level);
    tCar& c = makeCar();
    c.script.setFloat("wheelLimitYFront", -0.3f);
    c.script.setFloat("wheelLimitYRear", 1.0f);
    run(200);
    // The front wheels stand 0.25 below the body centre: the body rises
    // until the first of them is at the limit, the second then is too.
    const float body = c.car->getActor()->getGlobalPosition().y;
    // At rest the wheels are 0.5524 - 0.3 = 0.2524 m below the body centre. A limit of -0.3 asks
    // for 0.3 m, so the drawn body goes up by about 0.048 m while the physics body stays. The rear
    // limit of 1.0 is far above the wheels and has no effect.
    EXPECT_NEAR(c.chassis.at.y, c.wheels[0].at.y + 0.3f, 1e-4f);
    EXPECT_GT(c.chassis.at.y, body + 0.04f);
}

TEST_F(CarPhysics, TuningSettersReachTheWheelsOnlyWhenValuesChange)
{
    tCar& c = makeCar(Vector4(0.0f, 50.0f, 0.0f, 1.0f));
    c.car->setSuspensionFront(500.0f, 20000.0f, 0.0f, 0.3f);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(c.car->getWheelShape(i)->getSuspension().spring, 20000.0f);
        EXPECT_EQ(c.car->getWheelShape(i)->getSuspension().damper, 500.0f);
        EXPECT_EQ(c.car->getWheelShape(i)->getSuspensionTravel(), 0.3f);
    }
    EXPECT_EQ(c.car->getWheelShape(2)->getSuspension().damper, 3000.0f);
    // An unchanged radius leaves the wheels alone.
    c.car->getWheelShape(1)->setRadius(0.5f);
    // The wheel shape was changed to 0.5 behind the component's back. The component still holds
    // 0.3, sees no change and writes nothing, so the 0.5 survives and proves that the setter
    // skipped the wheels.
    c.car->setWheelRadius(0.3f);
    EXPECT_EQ(c.car->getWheelShape(1)->getRadius(), 0.5f);
    // Moves the axles to half the new wheelbase, 4 / 2 = 2 m from the centre. The track works the
    // same way, 3 / 2 = 1.5 m, but for the rear axle alone.
    c.car->setWheelbase(4.0f);
    EXPECT_FLOAT_EQ(c.car->getWheelShape(3)->getLocalPose().t.x, -2.0f);
    c.car->setTrackRear(3.0f);
    EXPECT_FLOAT_EQ(c.car->getWheelShape(2)->getLocalPose().t.z, 1.5f);
    EXPECT_FLOAT_EQ(c.car->getWheelShape(0)->getLocalPose().t.z, 1.0f);
    // A curve the wheels cannot take is refused once, with the old kept.
    LogScope log;
    // The asymptote slip of 0.5 lies before the extremum slip of 1.0, so the points are out of
    // order. The record must still hold the 3.0 from makeCar().
    c.car->setLateralTireFunctionRear(1.0f, 1.0f, 0.5f, 1.0f, 1.0f);
    EXPECT_TRUE(log->contains("refused"));
    EXPECT_EQ(c.car->getWheelRecord(2).lateral.asymptoteSlip, 3.0f);
}

TEST_F(CarPhysics, ValuesThatWouldBreakTheWheelsAreTakenAsNone)
{
    tCar& c = makeCar(Vector4(0.0f, 50.0f, 0.0f, 1.0f), false);
    c.car->resolve();
    LogScope log;
    // A zero or negative stiffness divider divides by one; a negative brake
    // is no brake.
    c.car->updateWheel(0.0f, -5.0f, 0.0f, 0.0f, -2.0f, 0.0f, 1);
    c.car->step(0.01f);
    EXPECT_EQ(c.car->getWheelShape(1)->getLateralTireForceFunction().stiffnessFactor, 5000.0f);
    EXPECT_EQ(c.car->getWheelShape(1)->getLongitudalTireForceFunction().stiffnessFactor, 10000.0f);
    EXPECT_EQ(c.car->getWheelShape(1)->getBrakeTorque(), 0.0f);
    EXPECT_FALSE(log->contains("Nx Error"));
    // The fourth argument divides the lateral stiffness, 5000 / 4 = 1250, and the fifth the
    // lengthwise one, 10000 / 2 = 5000. The values take effect in the step that follows, not in
    // updateWheel() itself.
    c.car->updateWheel(0.0f, 0.0f, 0.0f, 4.0f, 2.0f, 0.0f, 1);
    c.car->step(0.01f);
    EXPECT_EQ(c.car->getWheelShape(1)->getLateralTireForceFunction().stiffnessFactor, 1250.0f);
    EXPECT_EQ(c.car->getWheelShape(1)->getLongitudalTireForceFunction().stiffnessFactor, 5000.0f);
    // A wheel without mass would have no inverse.
    c.car->setWheelMass(0.0f);
    EXPECT_TRUE(log->contains("wheel mass"));
    EXPECT_FLOAT_EQ(c.car->getWheelShape(0)->getInverseWheelMass(), 1.0f / 14.0f);
    c.car->setWheelMass(20.0f);
    EXPECT_FLOAT_EQ(c.car->getWheelShape(0)->getInverseWheelMass(), 1.0f / 20.0f);
}

TEST_F(CarPhysics, AWheelParentGivesTheWheelAndItsBrakes)
{
    tCar& c = makeCar(Vector4(0.0f, 50.0f, 0.0f, 1.0f));
    cObject parent, tyre, brakes, other;
    auto* tree = new cObjectTreeComponent;
    parent.setComponent(OBJECT_TREE_COMPONENT, tree);
    tyre.setObjectName("wheel_fl");
    brakes.setObjectName("wheel_fl_brakes");
    other.setObjectName("hub");
    tree->addChild(&tyre);
    tree->addChild(&brakes);
    tree->addChild(&other);
    LogScope log;
    // Three children where two are expected: this is logged, and the brakes are still found among
    // them. The wheel object remains the parent, not the tyre.
    c.car->setWheelObject(&parent, 0);
    EXPECT_TRUE(log->contains("nChild == 2"));
    EXPECT_EQ(c.car->getWheelObject(0), &parent);
    EXPECT_EQ(c.car->getBrakeObject(0), &brakes);
    c.car->setWheelObject(&tyre, 7);
    EXPECT_TRUE(log->contains("wheelId < 4"));
    // Takes the tree off the parent before deleting it by hand, so that the parent no longer
    // refers to it when it goes out of scope.
    parent.detachComponent(OBJECT_TREE_COMPONENT);
    delete tree;
}

// Records the links a node makes and removes.
class cLinkRecorder : public cDependencyGraph {
public:
    void addLink(IDependencyNode* blocker, IDependencyNode* dependent, uint8_t flag, int32_t value) override
    {
        added.push_back({blocker, dependent, flag, value});
    }
    void removeLink(IDependencyNode* blocker, IDependencyNode* dependent) override
    {
        removed.push_back({blocker, dependent, 0, 0});
    }
    struct tLink {
        IDependencyNode *blocker, *dependent;
        uint8_t flag;
        int32_t value;
        // Leaves out flag and value, because removeLink() is not told them and records zeros. This
        // lets one expected list serve for both added and removed links; the flag of the added
        // ones is checked separately.
        bool operator==(const tLink& o) const { return blocker == o.blocker && dependent == o.dependent; }
    };
    std::vector<tLink> added, removed;
};

TEST_F(CarPhysics, InsertLinksWheelsAndChassisAfterTheCarOnce)
{
    tCar& c = makeCar(Vector4(0.0f, 50.0f, 0.0f, 1.0f));
    physicstest::cFakeComponent timerNode;
    setKernelService(ClassID::TIMER, &timerNode);
    cObject parent, tyre, brakes;
    auto* tree = new cObjectTreeComponent;
    parent.setComponent(OBJECT_TREE_COMPONENT, tree);
    tyre.setObjectName("tyre");
    brakes.setObjectName("brakes");
    tree->addChild(&tyre);
    tree->addChild(&brakes);
    // Gives wheel 2 a parent with children while the others stay plain objects, so both kinds of
    // link are covered. The tyre then follows the car, and the parent follows the chassis object.
    c.car->setWheelObject(&parent, 2);
    cLinkRecorder graph;
    c.car->insert(&graph, 7);
    // A second insert must add nothing, and the second remove below must take nothing away; either
    // would make the recorded list longer than the expected one.
    c.car->insert(&graph, 7);
    using L = cLinkRecorder::tLink;
    const std::vector<L> expected = {
        {c.car.get(), &c.wheels[0].object, 1, 0}, {c.car.get(), &c.wheels[1].object, 1, 0},
        {c.car.get(), &tyre, 1, 0},               {&c.chassis.object, &parent, 1, 0},
        {c.car.get(), &c.wheels[3].object, 1, 0}, {c.car.get(), &c.chassis.object, 1, 0},
        {&timerNode, c.car.get(), 1, 0},
    };
    EXPECT_EQ(graph.added, expected);
    for (const L& link : graph.added) EXPECT_EQ(link.flag, 1);
    c.car->remove(&graph);
    c.car->remove(&graph);
    EXPECT_EQ(graph.removed, expected);
    EXPECT_FALSE(c.car->isInserted());
    // The timer node lives on this test's stack, so it must not remain registered as a service
    // after the test.
    setKernelService(ClassID::TIMER, nullptr);
    parent.detachComponent(OBJECT_TREE_COMPONENT);
    delete tree;
}

TEST_F(CarPhysics, GroupsMasksAndMaterialsReachTheChassisShapes)
{
    tCar& c = makeCar(Vector4(0.0f, 50.0f, 0.0f, 1.0f));
    NxActor* actor = c.car->getActor();
    c.car->setCollisionGroup(3);
    EXPECT_EQ(actor->getShapes()[0]->getGroup(), 3);
    EXPECT_EQ(c.car->getWheelShape(0)->getGroup(), 8); // wheels keep theirs
    c.car->setGroupsMask(1, 2, 3, 4);
    // The mask and the material go to all five shapes, wheels included, whereas the collision
    // group above changes the body alone.
    for (NxU32 i = 0; i < actor->getNbShapes(); ++i) EXPECT_EQ(actor->getShapes()[i]->getGroupsMask().bits2, 3u);
    cNPhysicsMaterial* ice = physics->getMaterial("ice");
    c.car->setMaterial(ice);
    for (NxU32 i = 0; i < actor->getNbShapes(); ++i)
        EXPECT_EQ(actor->getShapes()[i]->getMaterial(), ice->getMaterialIndex());
    c.car->enableGravity(false);
    EXPECT_TRUE(actor->readBodyFlag(NX_BF_DISABLE_GRAVITY));
    c.car->setCenterOfMass(0.0f, -0.2f, 0.0f);
    EXPECT_FLOAT_EQ(actor->getCMassLocalPosition().y, -0.2f);
}

TEST_F(CarPhysics, BindingNeedsEveryValue)
{
    auto c = std::make_unique<cNCarPhysicsComponent>();
    cCarScript script;
    cScriptEnvironment sparse;
    sparse.addParameter(SCRIPT_PARAMETER_FLOAT, "velocity");
    struct cSparse : cCarScript {
        IScriptEnvironment* env;
        IScriptEnvironment* getEnvironment() override { return env; }
    } holder;
    // The holder has the complete environment of its base class but hands out the sparse one,
    // which has only "velocity". Binding must then fail and name a missing value, and the same
    // component must still accept a complete script afterwards.
    holder.env = &sparse;
    LogScope log;
    c->bindEnvironment(&scriptSystem, &holder);
    EXPECT_FALSE(c->isBound());
    EXPECT_TRUE(log->contains("wheelFrontLeftRotationSpeed"));
    c->bindEnvironment(&scriptSystem, &script);
    EXPECT_TRUE(c->isBound());
}

} // namespace

// With a debug-render service, each wheel contact draws its normal from the
// contact point, a kilonewton a metre within 0.1 m and 1 km; a pass shows
// its own contacts only, and a car standing on the floor shows its four.
TEST_F(CarPhysics, WheelContactsDrawTheirNormalsAsLongAsTheirForce)
{
    // Has to exist before makeCar(), since the car sets up its line lists while it is being made
    // and the test looks at them before any step.
    cRecordingRenderManager manager;
    tCar& c = makeCar(Vector4(0.0f, 50.0f, 0.0f, 1.0f));
    cRecordingRender* render = manager.named("CarPhysicsIntermediateRender");
    ASSERT_NE(render, nullptr);
    ASSERT_EQ(render->lists.size(), 16u); // four lists a wheel
    EXPECT_EQ(render->lists[0]->colour, (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
    // The lists of wheel w start at w * 4 and the first of them holds the normals, so list 8
    // belongs to the rear left wheel.
    const cRecordingLines& wheel2 = *render->lists[2 * 4];
    struct {
        float force, length;
    } cases[] = {
        {7000.0f, 7.0f},      // a car's weight on a wheel
        {10.0f, 0.1f},        // a graze still shows
        {5.0e7f, 1000.0f},    // a spike stays in sight
        {std::nanf(""), 0.1f} // no force to tell
    };
    const NxVec3 point(1.0f, 2.0f, 3.0f), normal(0.0f, 1.0f, 0.0f);
    for (const auto& k : cases) {
        c.car->setWheelContactPosition(c.car->getWheelShape(2), point, normal, k.force, 0.0f, 0.0f);
        ASSERT_FALSE(wheel2.lines.empty());
        const auto& line = wheel2.lines.back();
        EXPECT_EQ(line.from.y, 2.0f);
        // The length is the force divided by 1000 and kept between 0.1 and 1000: 7000 gives 7, 10
        // would give 0.01 and becomes 0.1, and 5.0e7 would give 50000 and becomes 1000. A force
        // that is not a number gets the shortest line.
        EXPECT_NEAR(line.to.y - line.from.y, k.length, k.length * 1e-5f) << k.force;
    }
    c.car->preStep();
    EXPECT_TRUE(wheel2.lines.empty());

    registerFloor(&level);
    tCar& standing = makeCar();
    run(100);
    // The standing car's: the last of its name (the physics made one of its own meanwhile).
    cRecordingRender* second = nullptr;
    for (const auto& r : manager.renders)
        if (r->name == "CarPhysicsIntermediateRender") second = r.get();
    ASSERT_NE(second, render);
    for (uint32_t w = 0; w < 4; ++w) EXPECT_FALSE(second->lists[w * 4]->lines.empty()) << "wheel " << w;
    // The standing car is the last in the list. Destroying it must give back both of its renders
    // while the first car keeps its own.
    cars.pop_back();
    EXPECT_EQ(manager.nReleased, 2); // the contacts' render and the tire curves'
    (void)standing;
}

// The tire curves as the car's tuning sets them: slip along x, force along
// y, 250 samples up to twice the asymptote's slip; rising to the extremum,
// settling on the asymptote.
TEST_F(CarPhysics, TireFunctionsAreDrawnAsTheirCurves)
{
    cRecordingRenderManager manager;
    tCar& c = makeCar(Vector4(0.0f, 50.0f, 0.0f, 1.0f));
    cRecordingRender* render = manager.named("TireFunctionIntermediateRender");
    ASSERT_NE(render, nullptr);
    ASSERT_EQ(render->lists.size(), 8u); // longitudinal and lateral for each wheel
    // makeCar's lateral front curve: extremum (1.0, 1.0), asymptote (3.0, 0.8).
    const cRecordingLines& lateral = *render->lists[1];
    EXPECT_EQ(lateral.colour, (std::vector<float>{1.0f, 0.0f, 1.0f, 1.0f}));
    // Lines join neighbouring samples, so 250 samples give 249 lines.
    ASSERT_EQ(lateral.lines.size(), 249u);
    float peak = 0.0f;
    for (const auto& line : lateral.lines) peak = std::max(peak, line.to.y);
    EXPECT_NEAR(peak, 1.0f, 1e-3f);
    EXPECT_EQ(lateral.lines.front().from.y, 0.0f);
    // The samples are 0.008 * 3.0 = 0.024 apart, so the last lies at 249 * 0.024 = 5.976, just
    // short of twice the asymptote slip. That is well past the asymptote, where the curve stays at
    // 0.8.
    EXPECT_NEAR(lateral.lines.back().to.x, 249 * 0.008f * 3.0f, 1e-4f);
    EXPECT_NEAR(lateral.lines.back().to.y, 0.8f, 1e-6f);
    // A new function redraws the curve of the wheels it is for only.
    c.car->setLateralTireFunctionRear(0.5f, 2.0f, 1.0f, 1.5f, 5000.0f);
    EXPECT_NEAR(render->lists[2 * 2 + 1]->lines.back().to.y, 1.5f, 1e-6f);
    EXPECT_NEAR(lateral.lines.back().to.y, 0.8f, 1e-6f);
}
