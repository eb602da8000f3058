/*
 * Declares a car simulated as one PhysX actor with four wheel shapes, and the callback through
 * which PhysX reports wheel contacts. Setters fill tuning members that already have defaults,
 * bindEnvironment connects the car to its script, and from then on values pass through pointers
 * into the script's storage. The contact callback holds a pointer back to the car and reports
 * through setWheelContactPosition, so wheel state arrives from inside the simulation as well as
 * from the car's own methods. Per-wheel data sits in parallel arrays that share one wheel index
 * from 0 to 3.
 */
#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/countedarray.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/render/iintermediaterender.h"
#include "platform/physx/nxphysics.h"

class cNPhysics;
// Needed ahead of its definition because the callback class below stores a pointer to the car.
class cNCarPhysicsComponent;
class IScriptEnvironment;

// Hands every wheel contact to its car and caps the suspension's push.
class cNCarWheelContactModify : public NxUserWheelContactModify {
public:
    // Upper limit on normalForce in newtons, against the 1000 kg default mass. Tire grip grows
    // with the normal force, so raising this also changes how the car handles.
    static constexpr NxReal MAX_NORMAL_FORCE = 8000.0f;

    // Keeps a bare pointer and takes no ownership; the car has to stay alive as long as PhysX can
    // call this object.
    explicit cNCarWheelContactModify(cNCarPhysicsComponent* owner) : car(owner) {}
    ~cNCarWheelContactModify() override = default;
    // PhysX calls this for a wheel during simulation, before it solves the contact. The reference
    // parameters are in-out: what is written to normalForce or contactPosition is what the solver
    // uses. Returning true keeps the contact, false drops it.
    bool onWheelContact(NxWheelShape* wheelShape, NxVec3& contactPoint, NxVec3& contactNormal,
                        NxReal& contactPosition, NxReal& normalForce, NxShape* otherShape,
                        NxMaterialIndex& otherShapeMaterialIndex, NxU32 otherShapeFeatureIndex) override;

private:
    cNCarPhysicsComponent* car;
};

// A car on four ray-cast wheels. Each physics step it hands wheel and body
// values to the car's script environment, runs the script and takes the
// script's torques, brakes, steering and tuning back into the wheels; each
// pass it places the chassis, wheel, brake and wheel contact objects.
class cNCarPhysicsComponent : public tNodeState<ICarPhysicsComponent> {
public:
    // Sizes every per-wheel array and bounds the index checks in the accessors. The steer and
    // contact arrays in tNamedValues use literal sizes and do not follow it.
    static constexpr uint32_t NUM_WHEELS = 4;
    // Seconds, so a hundred steps make one second. In these units CONTACT_LIFETIME is seven steps
    // and OVERRIDE_TIME is seventy.
    static constexpr float STEP = 0.01f;
    // Car-to-car contact records older than this are dropped.
    static constexpr float CONTACT_LIFETIME = 0.07f;
    // How long an angular-velocity override holds the car.
    static constexpr float OVERRIDE_TIME = 0.7f;
    static constexpr uint16_t WHEEL_GROUP = 8;

    // The order here is travel, then targetValue, while setSuspensionFront and setSuspensionRear
    // take targetValue before travel. All four are floats, so a brace list written in the setters'
    // order compiles and silently swaps the two.
    struct tSuspension {
        float damper, spring, travel, targetValue;
    };
    // The setters take changingParameter first, but here it comes last, so assign by field name
    // and not by position.
    struct tLateralTireChange {
        float multiplier, maxSpeed;
        uint8_t changingParameter;
    };
    // Live state of one wheel, holding both the values that drive it and the values measured from
    // it.
    struct tWheel {
        float motorTorque = 0.0f;
        float brakeTorque = 0.0f;
        float steerAngle = 0.0f;
        float spinAngle = 0.0f;
        float slipMultiplier = 0.0f;
        float wheelSlip = 0.0f;
        // The dividers start at 1, the neutral value for a divisor, while the other numbers start
        // at zero.
        float lateralStiffnessDivider = 1.0f;
        float longitudalStiffnessDivider = 1.0f;
        float contactPoint[3] = {0.0f, 0.0f, 0.0f};
        float rotationSpeed = 0.0f;
        float lateralSlip = 0.0f;
        float longitudalSlip = 0.0f;
        float contactForce = 0.0f;
        uint8_t hasContact = 0;
        // No initializer is needed: the descriptor's own constructor fills in a valid default
        // curve.
        NxTireFunctionDesc lateral;
        NxTireFunctionDesc longitudal;
    };

    cNCarPhysicsComponent();
    ~cNCarPhysicsComponent() override;
    // A copy would share the actor, wheel shapes and contact callback by pointer, and that
    // callback can point back to only one car.
    cNCarPhysicsComponent(const cNCarPhysicsComponent&) = delete;
    cNCarPhysicsComponent& operator=(const cNCarPhysicsComponent&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    // The chassis object is the owner; see setChassisObject.
    void setObject(IObject*) override {}
    void step(float dt) override;
    IObject* getObject() override { return chassisObject; }
    void bindEnvironment(cScriptSystem* scriptSystem, IScriptComponent* scriptComponent) override;
    cNPhysicsMaterial* getMaterial() override { return chassisMaterial; }
    void setMaterial(cNPhysicsMaterial* material) override;
    void onContact(IPhysicsComponent* other, uint32_t events, const Vector3& point, const Vector3& normal,
                   float force) override;
    void preStep() override;
    void setMass(float value) override;
    void enableGravity(bool on) override;
    // Does nothing, as does addTorque: forces pushed through the general physics interface never
    // move a car.
    void addForce(const Vector3&, const Vector3&) override {}
    void addTorque(const Vector3&) override {}
    // Answers from the stored value and does not ask the actor.
    float getMass() override { return mass; }
    void setCollisionGroup(uint16_t group) override;
    uint16_t getCollisionGroup() override { return collisionGroup; }
    void setGroupsMask(uint32_t bits0, uint32_t bits1, uint32_t bits2, uint32_t bits3) override;
    void getGroupsMask(uint32_t& bits0, uint32_t& bits1, uint32_t& bits2, uint32_t& bits3) override;
    uint32_t getNumContactData() override { return contacts.count; }
    void expireContactData() override;
    void resetContactClock() override;
    const void* getContactData(uint32_t index) override;
    void setMaxAngularVelocity(float value) override;

    void setWheelObject(IObject* object, uint32_t wheel) override;
    void addWheelContactObject(IObject* object, uint32_t wheel) override;
    // Stores the pointer without taking a reference or releasing the previous object, so the
    // caller keeps the object alive.
    void setChassisObject(IObject* object) override { chassisObject = object; }
    IObject* getChassisObject() override { return chassisObject; }
    IObject* getWheelObject(uint32_t wheel) override;
    void setChassisGeometry(IGeometry* geometry) override { chassisGeometry = geometry; }
    IGeometry* getChassisGeometry() override { return chassisGeometry; }
    void create(cNPhysics* physics, uint16_t group) override;
    // The array bound is not checked by the compiler, because rows is really a pointer; the caller
    // must supply three full rows. The same goes for getRotation, setPose and setOrientation.
    void setStartPose(const Vector4& position, const Vector4 rows[3]) override;
    void getWheelState(float& rotationSpeed, float& lateralSlip, float& longitudinalSlip, float& wheelSlip,
                       float& contactForce, uint32_t wheel) override;
    // Widens the flag to int32_t, though the wheel record keeps it in a single byte.
    void getWheelHasContact(int32_t& hasContact, uint32_t wheel) override;
    void getSteerAngle(float& angle, uint32_t wheel) override;
    void getWheelContactPoint(Vector4& point, uint32_t wheel) override;
    // Six floats in a row, so swapped arguments compile without warning. slipMultiplier comes last
    // here but stands before the dividers in tWheel.
    void updateWheel(float motorTorque, float brakeTorque, float steerAngle, float lateralStiffnessDivider,
                     float longitudinalStiffnessDivider, float slipMultiplier, uint32_t wheel) override;
    void setAxleSpeed(float speed, uint32_t wheel) override;
    void setSteerAngle(float angle, uint32_t wheel) override;
    float getSpeed() override { return speed; }
    void getLinearVelocity(Vector4& velocity) override;
    void getForward(Vector4& forward) override;
    void getPosition(Vector4& position) override;
    void getRotation(Vector4 rows[3]) override;
    void resetPose() override;
    void getAngularVelocity(Vector4& velocity) override;
    void setPose(const Vector4& position, const Vector4 rows[3]) override;
    void setCenterOfMass(float x, float y, float z) override;
    void setBodyDimension(float x, float y, float z) override;
    void setBodyLocalPose(float x, float y, float z) override;
    void setWheelMass(float value) override;
    void setWheelRadius(float value) override;
    void setWheelbase(float value) override;
    void setTrackFront(float value) override;
    void setTrackRear(float value) override;
    void setSuspensionFront(float damper, float spring, float targetValue, float travel) override;
    void setSuspensionRear(float damper, float spring, float targetValue, float travel) override;
    void setLateralTireFunctionFront(float extremumSlip, float extremumValue, float asymptoteSlip,
                                     float asymptoteValue, float stiffness) override;
    void setLateralTireFunctionRear(float extremumSlip, float extremumValue, float asymptoteSlip, float asymptoteValue,
                                    float stiffness) override;
    void setLongitudalTireFunctionFront(float extremumSlip, float extremumValue, float asymptoteSlip,
                                        float asymptoteValue, float stiffness) override;
    void setLongitudalTireFunctionRear(float extremumSlip, float extremumValue, float asymptoteSlip,
                                       float asymptoteValue, float stiffness) override;
    void setLateralTireChangeFront(uint8_t changingParameter, float multiplier, float maxSpeed) override;
    void setLateralTireChangeRear(uint8_t changingParameter, float multiplier, float maxSpeed) override;
    // Only reads the flag, so asking twice gives the same answer.
    bool hasTouchedCar() override { return touchedCar != 0; }
    void setLinearVelocity(const Vector4& velocity) override;
    void setAngularVelocityOverride(const Vector4& velocity) override;
    void setDominanceGroup(uint8_t group) override;
    // Takes a rotation alone, where setPose takes position and rotation together.
    void setOrientation(const Vector4 rows[3]) override;

    // From the wheel-contact callback: the wheel's record takes the contact.
    void setWheelContactPosition(NxWheelShape* wheelShape, const NxVec3& point, const NxVec3& normal, float force,
                                 float lateralSlip, float longitudinalSlip);

    NxActor* getActor() const { return chassis; }
    // Null has two causes: an index of 4 or more, or a wheel whose shape is not set. Callers test
    // the result before using it.
    NxWheelShape* getWheelShape(uint32_t wheel) const { return wheel < NUM_WHEELS ? wheels[wheel] : nullptr; }
    // A reference cannot be null, so a bad index falls back to the first wheel: index 7 returns
    // records[0]. The caller cannot tell this from a real answer and should check the index
    // beforehand.
    const tWheel& getWheelRecord(uint32_t wheel) const { return records[wheel < NUM_WHEELS ? wheel : 0]; }
    IObject* getBrakeObject(uint32_t wheel) const { return wheel < NUM_WHEELS ? brakeObjects[wheel] : nullptr; }
    bool isBound() const { return bound != 0; }
    bool isDisabled() const { return disabled != 0; }
    bool isExternallyDriven() const { return externallyDriven != 0; }
    bool isInserted() const { return inserted != 0; }
    // Refers to the live member, so a later change to the suspension shows through a reference
    // kept from here.
    const tSuspension& getSuspension(bool front) const { return front ? suspensionFront : suspensionRear; }
    const tLateralTireChange& getLateralTireChange(bool front) const
    {
        return front ? lateralTireChangeFront : lateralTireChangeRear;
    }

private:
    // The script values held for the car's lifetime, by group of four
    // wheels where a value is per wheel.
    struct tNamedValues {
        // Each entry points at a value and is not a copy, so a write through it changes what the
        // script sees. The pointers are only good while the environment that supplied them lives.
        float* rotationSpeed[NUM_WHEELS];
        float* lateralSlip[NUM_WHEELS];
        float* longitudalSlip[NUM_WHEELS];
        float* wheelSlip[NUM_WHEELS];
        float* torque[NUM_WHEELS];
        float* brakeForce[NUM_WHEELS];
        // Two entries, not four: indexing this by wheel number would run past the end for wheels 2
        // and 3.
        float* steer[2];
        float* slipMultiplier[NUM_WHEELS];
        // Integer storage among floats; the value must be written as int32_t, since the bits of
        // 1.0f would read back as 1065353216.
        int32_t* haveContact[NUM_WHEELS];
        float* contactForce[NUM_WHEELS];
        float* lateralExtremumValueRearUpdate;
        float* lateralAsymptoteValueRearUpdate;
        float* velocity;
        float* wheelLimitYFront;
        float* wheelLimitYRear;
        float* additionalForce;
        int32_t* nContactPosition;
        float* contactPosition[4];
        float* contactNormal[4];
        float* contactForces[4];
        float* worldPosition;
        float* worldRotation;
        float* lateralStiffnessDivider[NUM_WHEELS];
        float* longitudalStiffnessDivider[NUM_WHEELS];
    };

    // The result has to be checked before any pointer in out is followed, because the named member
    // starts with all of them null.
    bool fetchNamedValues(IScriptEnvironment* environment, tNamedValues& out);
    float kernelTime() const;
    // An int32 value of the environment looked up at its use; null without one.
    int32_t* intValue(const char* name) const;
    NxVec3 wheelPosition(uint32_t wheel) const;
    void positionWheels(uint32_t first, uint32_t last);
    void applySuspension(uint32_t first, const tSuspension& suspension);
    void recordCarContact(cNCarPhysicsComponent* other, const Vector3& point);
    void addContactObject(IObject* object);
    // The callable is taken by value, so a lambda that gathers a result must capture its target by
    // reference. The body must be visible wherever this is instantiated.
    template <typename F>
    void forEachShape(F f);

    cNPhysics* physics = nullptr;
    NxActor* chassis = nullptr;
    NxWheelShape* wheels[NUM_WHEELS] = {nullptr, nullptr, nullptr, nullptr};
    cNCarWheelContactModify* wheelContactModify = nullptr;
    IObject* chassisObject = nullptr;
    IGeometry* chassisGeometry = nullptr;
    cNPhysicsMaterial* chassisMaterial = nullptr;
    IObject* wheelObjects[NUM_WHEELS] = {nullptr, nullptr, nullptr, nullptr};
    IObject* brakeObjects[NUM_WHEELS] = {nullptr, nullptr, nullptr, nullptr};
    IObject* wheelParents[NUM_WHEELS] = {nullptr, nullptr, nullptr, nullptr};
    // A list for each wheel, unlike the single object slots above.
    tCountedArray<IObject*> wheelContactObjects[NUM_WHEELS];

    cScriptSystem* scriptSystem = nullptr;
    IScriptComponent* scriptComponent = nullptr;
    IScriptEnvironment* environment = nullptr;
    uint8_t bound = 0;
    tNamedValues named = {};

    float wheelRadius = 0.3f;
    float wheelMass = 14.0f;
    float wheelbase = 3.0f;
    float trackFront = 2.0f;
    float trackRear = 2.0f;
    // Read in field order: damper 1000, spring 1000, travel 0.4, targetValue 0.
    tSuspension suspensionFront = {1000.0f, 1000.0f, 0.4f, 0.0f};
    tSuspension suspensionRear = {1000.0f, 1000.0f, 0.4f, 0.0f};
    tLateralTireChange lateralTireChangeFront = {0.0f, 0.0f, 0};
    tLateralTireChange lateralTireChangeRear = {0.0f, 0.0f, 0};
    float centreOfMass[3] = {0.0f, 0.0f, 0.0f};
    float bodyDimension[3] = {0.0f, 0.0f, 0.0f};
    float bodyLocalPose[3] = {0.0f, 0.0f, 0.0f};
    float mass = 1000.0f;
    // Narrower than the uint16_t in the interface. PhysX collision groups run from 0 to 31, so a
    // valid group fits.
    uint8_t collisionGroup = 1;
    // Four words form one 128-bit PhysX groups mask; it starts with every bit set.
    uint32_t groupsMask[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

    // Separate from the curves inside records: changing a descriptor here leaves the wheel
    // record's copy as it was.
    NxTireFunctionDesc lateralDesc[NUM_WHEELS];
    NxTireFunctionDesc longitudalDesc[NUM_WHEELS];
    tWheel records[NUM_WHEELS];
    // Four line lists a wheel; the first shows each contact's normal, as long
    // as its force in kilonewtons.
    static constexpr uint32_t DEBUG_LISTS_PER_WHEEL = 4;
    cDebugRenderHandle debugRender;
    // Sixteen lists in all, null at first. At the force cap of 8000 newtons, a contact's normal
    // would be drawn 8 units long.
    IIntermediateLineObject* debugLines[NUM_WHEELS][DEBUG_LISTS_PER_WHEEL] = {};
    // Each wheel's longitudinal and lateral tire curves, slip along x and
    // force along y, redrawn when a tire function is set.
    cDebugRenderHandle tireRender;
    IIntermediateLineObject* tireCurves[NUM_WHEELS][2] = {};
    void makeDebugLines();
    void clearDebugLines();
    void drawTireCurves(uint32_t firstWheel, bool lateral);

    float bodyForce[3] = {0.0f, 0.0f, 0.0f};
    // NxVec3's default constructor leaves its components unset, so this has to be written before
    // it is read.
    NxVec3 startPosition;
    NxMat33 startRotation;
    float angularOverride[3];
    // Far in the past, so that no override is running at first: at time 5 the elapsed time is
    // about 1e30, well beyond OVERRIDE_TIME. This matters because angularOverride has no initial
    // value.
    float overrideStart = -1.0e30f;
    float speed = 0.0f;
    tCountedArray<tContactData, uint8_t> contacts;
    float contactClockBase = 0.0f;

    // These flags are bytes compared with zero by their accessors, so any nonzero value counts as
    // true.
    uint8_t touchedCar = 0;
    uint8_t externallyDriven = 0;
    uint8_t inserted = 0;
    uint8_t disabled = 0;
};

// Hands the car out as a cBase pointer, so the creating code need not know the concrete class.
cBase* createCarPhysicsComponent();
