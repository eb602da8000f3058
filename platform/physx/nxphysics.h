#pragma once
#include <vector>

#include "platform/physx/nxfoundation.h"

// The rigid-body SDK the physics service runs on: one SDK object, scenes,
// actors made of shapes, materials, the collision-group table with the
// groups-mask filter, fixed-step simulation and ray casts. Objects are made
// and released through their owners (SDK -> scene -> actor -> shape), never
// deleted by the caller.

class NxActor;
class NxScene;
class NxShape;
struct NxContactPair;
struct NxContactCallbackData;

using NxCollisionGroup = NxU16; // shape collision group, 0..31
using NxActorGroup = NxU16;     // actor group of the contact-report table
using NxDominanceGroup = NxU8;  // 0..31
using NxMaterialIndex = NxU16;

constexpr NxU32 NX_NUM_COLLISION_GROUPS = 32;
constexpr NxU32 NX_NUM_DOMINANCE_GROUPS = 32;

// A 128-bit mask per shape, tested by the scene's filter equation
// ((G0 op0 K0) op2 (G1 op1 K1)) != 0 == filterBool.
struct NxGroupsMask {
    NxU32 bits0 = 0, bits1 = 0, bits2 = 0, bits3 = 0;
};

enum NxFilterOp : NxI32 {
    NX_FILTEROP_AND = 0,
    NX_FILTEROP_OR = 1,
    NX_FILTEROP_XOR = 2,
    NX_FILTEROP_NAND = 3,
    NX_FILTEROP_NOR = 4,
    NX_FILTEROP_NXOR = 5,
    NX_FILTEROP_SWAP_AND = 6
};

// Contact-report flags of an actor-group pair.
enum NxContactPairFlag : NxU32 {
    NX_IGNORE_PAIR = 1 << 0,
    NX_NOTIFY_ON_START_TOUCH = 1 << 1,
    NX_NOTIFY_ON_END_TOUCH = 1 << 2,
    NX_NOTIFY_ON_TOUCH = 1 << 3
};

// Relative strength of two dominance groups in their contacts: 0 means the
// group is not pushed by the other, 1 means it is.
struct NxConstraintDominance {
    NxReal dominance0 = 1.0f;
    NxReal dominance1 = 1.0f;
    NxConstraintDominance() = default;
    NxConstraintDominance(NxReal d0, NxReal d1) : dominance0(d0), dominance1(d1) {}
};

enum NxParameter : NxU32 {
    NX_SKIN_WIDTH = 1,
    NX_DEFAULT_SLEEP_LIN_VEL_SQUARED = 2,
    NX_DEFAULT_SLEEP_ANG_VEL_SQUARED = 3,
    NX_BOUNCE_THRESHOLD = 4,
    NX_MAX_ANGULAR_VELOCITY = 7,
    NX_VISUALIZATION_SCALE = 9,
    NX_VISUALIZE_WORLD_AXES = 10,
    NX_VISUALIZE_BODY_AXES = 11,
    NX_VISUALIZE_BODY_MASS_AXES = 12,
    NX_VISUALIZE_COLLISION_SHAPES = 37,
    NX_PARAMS_NUM_VALUES = 100
};

// One line of the scene's debug drawing, in world space; colour 0xRRGGBB.
struct NxDebugLine {
    NxVec3 p0, p1;
    NxU32 color = 0;
};

// The scene's debug drawing as the visualisation parameters ask for it:
// collision shapes as wire frames, world and body axes.
class NxDebugRenderable {
public:
    NxDebugRenderable(const NxDebugLine* lines, NxU32 nLines) : lines(lines), nLines(nLines) {}
    NxU32 getNbLines() const { return nLines; }
    const NxDebugLine* getLines() const { return lines; }

private:
    const NxDebugLine* lines;
    NxU32 nLines;
};

enum NxTimeStepMethod : NxI32 { NX_TIMESTEP_FIXED = 0, NX_TIMESTEP_VARIABLE = 1 };
enum NxSimulationStatus : NxU32 { NX_RIGID_BODY_FINISHED = 1 << 0 };
enum NxShapesType : NxU32 { NX_STATIC_SHAPES = 1 << 0, NX_DYNAMIC_SHAPES = 1 << 1, NX_ALL_SHAPES = 3 };

enum NxForceMode : NxI32 {
    NX_FORCE = 0,           // mass * distance / time^2, over the next step
    NX_IMPULSE = 1,         // mass * distance / time, at once
    NX_VELOCITY_CHANGE = 2, // distance / time, at once, mass ignored
    NX_SMOOTH_IMPULSE = 3,
    NX_SMOOTH_VELOCITY_CHANGE = 4,
    NX_ACCELERATION = 5     // distance / time^2, over the next step, mass ignored
};

enum NxShapeType : NxI32 {
    NX_SHAPE_PLANE = 0,
    NX_SHAPE_SPHERE = 1,
    NX_SHAPE_BOX = 2,
    NX_SHAPE_CAPSULE = 3,
    NX_SHAPE_WHEEL = 4,
    NX_SHAPE_CONVEX = 5,
    NX_SHAPE_MESH = 6,
    NX_SHAPE_HEIGHTFIELD = 7,
    NX_SHAPE_COMPOUND = 9
};

enum NxShapeFlag : NxU32 {
    NX_SF_VISUALIZATION = 1 << 3,
    NX_SF_DISABLE_COLLISION = 1 << 4,
    NX_SF_DISABLE_RAYCASTING = 1 << 6
};

enum NxActorFlag : NxU32 {
    NX_AF_DISABLE_COLLISION = 1 << 0,
    NX_AF_DISABLE_RESPONSE = 1 << 1,
    NX_AF_CONTACT_MODIFICATION = 1 << 4
};

enum NxBodyFlag : NxU32 {
    NX_BF_DISABLE_GRAVITY = 1 << 0,
    NX_BF_FROZEN_POS_X = 1 << 1,
    NX_BF_FROZEN_POS_Y = 1 << 2,
    NX_BF_FROZEN_POS_Z = 1 << 3,
    NX_BF_FROZEN_ROT_X = 1 << 4,
    NX_BF_FROZEN_ROT_Y = 1 << 5,
    NX_BF_FROZEN_ROT_Z = 1 << 6,
    NX_BF_KINEMATIC = 1 << 7,
    // Every position and rotation axis frozen.
    NX_BF_FROZEN = NX_BF_FROZEN_POS_X | NX_BF_FROZEN_POS_Y | NX_BF_FROZEN_POS_Z | NX_BF_FROZEN_ROT_X |
                   NX_BF_FROZEN_ROT_Y | NX_BF_FROZEN_ROT_Z
};

enum NxCombineMode : NxI32 { NX_CM_AVERAGE = 0, NX_CM_MIN = 1, NX_CM_MULTIPLY = 2, NX_CM_MAX = 3 };
enum NxMaterialFlag : NxU32 { NX_MF_ANISOTROPIC = 1 << 0 };

class NxSpringDesc;

struct NxMaterialDesc {
    NxReal dynamicFriction = 0.0f;
    NxReal staticFriction = 0.0f;
    NxReal restitution = 0.0f;
    NxReal dynamicFrictionV = 0.0f;
    NxReal staticFrictionV = 0.0f;
    NxVec3 dirOfAnisotropy = NxVec3(1.0f, 0.0f, 0.0f);
    NxU32 flags = 0;
    NxCombineMode frictionCombineMode = NX_CM_AVERAGE;
    NxCombineMode restitutionCombineMode = NX_CM_AVERAGE;
    const NxSpringDesc* spring = nullptr;

    void setToDefault() { *this = NxMaterialDesc(); }
    bool isValid() const;
};

// Surface values shapes refer to by index. Index 0 is the scene's default
// material, which always exists.
class NxMaterial {
public:
    virtual NxMaterialIndex getMaterialIndex() = 0;
    virtual void loadFromDesc(const NxMaterialDesc& desc) = 0;
    virtual void saveToDesc(NxMaterialDesc& desc) const = 0;
    virtual NxScene& getScene() = 0;

protected:
    virtual ~NxMaterial() = default;
};

struct NxShapeDesc {
    NxShapeType type;
    NxMat34 localPose;  // relative to the actor frame
    NxU32 shapeFlags = NX_SF_VISUALIZATION;
    NxCollisionGroup group = 0;
    NxMaterialIndex materialIndex = 0;
    NxReal density = 1.0f;
    NxGroupsMask groupsMask;
    void* userData = nullptr;
    const char* name = nullptr;

    virtual ~NxShapeDesc() = default;
    virtual bool isValid() const { return group < NX_NUM_COLLISION_GROUPS; }

protected:
    explicit NxShapeDesc(NxShapeType t) : type(t) {}
};

struct NxSphereShapeDesc : NxShapeDesc {
    NxReal radius = 1.0f;
    NxSphereShapeDesc() : NxShapeDesc(NX_SHAPE_SPHERE) {}
    bool isValid() const override { return NxShapeDesc::isValid() && radius > 0.0f && std::isfinite(radius); }
};

struct NxBoxShapeDesc : NxShapeDesc {
    NxVec3 dimensions; // half extents
    NxBoxShapeDesc() : NxShapeDesc(NX_SHAPE_BOX) {}
    bool isValid() const override;
};

// Flags of the cooking descriptors.
enum NxMeshFlags : NxU32 {
    NX_MF_FLIPNORMALS = 1 << 0,
    NX_MF_16_BIT_INDICES = 1 << 1
};
enum NxConvexFlags : NxU32 {
    NX_CF_FLIPNORMALS = 1 << 0,
    NX_CF_16_BIT_INDICES = 1 << 1,
    // Cook the hull of the points; the triangles may then be left out.
    NX_CF_COMPUTE_CONVEX = 1 << 2
};
// Flags of a triangle-mesh shape.
enum NxMeshShapeFlag : NxU32 { NX_MESH_SMOOTH_SPHERE_COLLISIONS = 1 << 0 };

// Points and index triples in the caller's memory, with their strides.
struct NxSimpleTriangleMesh {
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;

    void setToDefault() { *this = NxSimpleTriangleMesh(); }
    bool isValid() const;
};

struct NxTriangleMeshDesc : NxSimpleTriangleMesh {};

struct NxConvexMeshDesc {
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;

    void setToDefault() { *this = NxConvexMeshDesc(); }
    bool isValid() const;
};

// Cooked meshes, made by the SDK from a cooked stream and shared by shapes.
class NxTriangleMesh {
public:
    virtual NxU32 getCount(NxU32 submeshIndex, NxU32 kind) const = 0; // kind 0 vertices, 1 triangles
    virtual NxU32 getReferenceCount() const = 0;

protected:
    virtual ~NxTriangleMesh() = default;
};

class NxConvexMesh {
public:
    virtual NxU32 getCount(NxU32 submeshIndex, NxU32 kind) const = 0; // kind 0 hull vertices
    virtual NxU32 getReferenceCount() const = 0;

protected:
    virtual ~NxConvexMesh() = default;
};

// A static mesh; dynamic actors refuse it.
struct NxTriangleMeshShapeDesc : NxShapeDesc {
    NxTriangleMesh* meshData = nullptr;
    NxU32 meshFlags = 0;
    NxTriangleMeshShapeDesc() : NxShapeDesc(NX_SHAPE_MESH) {}
    bool isValid() const override { return NxShapeDesc::isValid() && meshData != nullptr; }
};

struct NxConvexShapeDesc : NxShapeDesc {
    NxConvexMesh* meshData = nullptr;
    NxU32 meshFlags = 0;
    NxConvexShapeDesc() : NxShapeDesc(NX_SHAPE_CONVEX) {}
    bool isValid() const override { return NxShapeDesc::isValid() && meshData != nullptr; }
};

// What makes an actor dynamic. Mass and inertia left at 0 are computed from
// the shapes and the actor's density.
struct NxBodyDesc {
    NxMat34 massLocalPose;
    NxVec3 massSpaceInertia;
    NxReal mass = 0.0f;
    NxVec3 linearVelocity;
    NxVec3 angularVelocity;
    NxReal wakeUpCounter = 0.4f;  // seconds of rest before the body falls asleep
    NxReal linearDamping = 0.0f;
    NxReal angularDamping = 0.05f;
    NxReal maxAngularVelocity = -1.0f;  // negative: the SDK's NX_MAX_ANGULAR_VELOCITY
    NxReal sleepLinearVelocity = -1.0f; // negative: the SDK's default
    NxReal sleepAngularVelocity = -1.0f;
    NxU32 flags = 0;

    void setToDefault() { *this = NxBodyDesc(); }
    bool isValid() const;
};

struct NxActorDesc {
    std::vector<NxShapeDesc*> shapes;
    NxMat34 globalPose;
    const NxBodyDesc* body = nullptr; // null: a static actor
    NxReal density = 0.0f;
    NxU32 flags = 0;
    NxActorGroup group = 0;
    NxDominanceGroup dominanceGroup = 0;
    void* userData = nullptr;
    const char* name = nullptr;

    void setToDefault() { *this = NxActorDesc(); }
    bool isValid() const;
};

class NxShape {
public:
    void* userData = nullptr;

    virtual NxActor& getActor() const = 0;
    virtual NxShapeType getType() const = 0;
    // The shape of that type, or null.
    virtual void* is(NxShapeType type) = 0;
    virtual void setGroup(NxCollisionGroup group) = 0;
    virtual NxCollisionGroup getGroup() const = 0;
    virtual void setGroupsMask(const NxGroupsMask& mask) = 0;
    virtual NxGroupsMask getGroupsMask() const = 0;
    virtual void setMaterial(NxMaterialIndex index) = 0;
    virtual NxMaterialIndex getMaterial() const = 0;
    virtual void setFlag(NxShapeFlag flag, bool value) = 0;
    virtual bool getFlag(NxShapeFlag flag) const = 0;
    virtual NxMat34 getLocalPose() const = 0;
    virtual NxMat34 getGlobalPose() const = 0;
    // Moves the shape on its actor; the actor's mass and inertia stay.
    virtual void setLocalPose(const NxMat34& pose) = 0;
    virtual void setLocalPosition(const NxVec3& position) = 0;
    // Kept for the caller; the contacts keep the scene's own margins.
    virtual void setSkinWidth(NxReal width) = 0;
    virtual NxReal getSkinWidth() const = 0;

protected:
    virtual ~NxShape() = default;
};

// A spring towards a target value, with a damper.
class NxSpringDesc {
public:
    NxReal spring = 0.0f;
    NxReal damper = 0.0f;
    NxReal targetValue = 0.0f;

    NxSpringDesc() = default;
    NxSpringDesc(NxReal s, NxReal d = 0.0f, NxReal t = 0.0f) : spring(s), damper(d), targetValue(t) {}
    void setToDefault() { *this = NxSpringDesc(); }
    bool isValid() const { return spring >= 0.0f && damper >= 0.0f && std::isfinite(spring + damper + targetValue); }
};

// The force a tire gives against a slip (a slip velocity in m/s with the
// wheel's slip-velocity flags, else a slip ratio or angle): from zero it
// rises to extremumValue at extremumSlip, falls to asymptoteValue at
// asymptoteSlip and stays there, and the result is scaled by
// stiffnessFactor. The force of a wheel is sign(slip) x hermiteEval(|slip|)
// x stiffnessFactor newtons, independent of the wheel's load, and a step's
// impulse never carries the slip past zero: a tire grips, it does not push
// back.
struct NxTireFunctionDesc {
    NxReal extremumSlip = 1.0f;
    NxReal extremumValue = 0.02f;
    NxReal asymptoteSlip = 2.0f;
    NxReal asymptoteValue = 0.01f;
    NxReal stiffnessFactor = 1000000.0f;

    void setToDefault() { *this = NxTireFunctionDesc(); }
    bool isValid() const
    {
        return extremumSlip > 0.0f && asymptoteSlip > extremumSlip && extremumValue >= 0.0f &&
               asymptoteValue >= 0.0f && stiffnessFactor >= 0.0f &&
               std::isfinite(extremumValue + asymptoteValue + stiffnessFactor + asymptoteSlip);
    }
    // The curve at slip s >= 0, before the stiffness factor: with
    // f = s / extremumSlip below the extremum, f + f^2 - f^3 times the
    // extremum value (rising from slope 1 to a flat top); between extremum
    // and asymptote, with f the fraction of the way, a smoothstep from the
    // extremum value to the asymptote value.
    NxReal hermiteEval(NxReal s) const
    {
        if (!(s > 0.0f)) return 0.0f;
        if (s < extremumSlip) {
            NxReal f = s / extremumSlip;
            return (f + f * f - f * f * f) * extremumValue;
        }
        if (s < asymptoteSlip) {
            NxReal f = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
            return (3.0f * f * f - 2.0f * f * f * f) * (asymptoteValue - extremumValue) + extremumValue;
        }
        return asymptoteValue;
    }
};

enum NxWheelShapeFlags : NxU32 {
    // The suspension pushes along the wheel's own axis instead of the
    // ground's normal.
    NX_WF_WHEEL_AXIS_CONTACT_NORMAL = 1 << 0,
    // The tire functions take the slip velocities (m/s) instead of the
    // slip ratio and the slip angle.
    NX_WF_INPUT_LAT_SLIPVELOCITY = 1 << 1,
    NX_WF_INPUT_LNG_SLIPVELOCITY = 1 << 2,
    NX_WF_UNSCALED_SPRING_BEHAVIOR = 1 << 3,
    // The axle turns at the speed set with setAxleSpeed; torques and the
    // tire do not change it.
    NX_WF_AXLE_SPEED_OVERRIDE = 1 << 4
};

// A wheel's contact of the last step. Directions are unit vectors in world
// space on the ground plane; slips are as the tire functions take them.
struct NxWheelContactData {
    NxVec3 contactPoint;
    NxVec3 contactNormal;
    NxVec3 longitudalDirection;
    NxVec3 lateralDirection;
    NxReal contactForce = 0.0f; // the suspension's push along the contact, newtons
    NxReal longitudalSlip = 0.0f; // rim speed minus ground speed along the wheel
    NxReal lateralSlip = 0.0f;    // ground speed across the wheel
    NxReal longitudalImpulse = 0.0f;
    NxReal lateralImpulse = 0.0f;
    NxMaterialIndex otherShapeMaterialIndex = 0;
    NxReal contactPosition = 0.0f; // suspension extension: 0 fully compressed, the travel fully out
};

class NxWheelShape;

// Called for each wheel contact during a step, before the contact acts;
// the point, normal, position, normal force and material may be changed.
// False drops the contact for the step.
class NxUserWheelContactModify {
public:
    virtual bool onWheelContact(NxWheelShape* wheelShape, NxVec3& contactPoint, NxVec3& contactNormal,
                                NxReal& contactPosition, NxReal& normalForce, NxShape* otherShape,
                                NxMaterialIndex& otherShapeMaterialIndex, NxU32 otherShapeFeatureIndex) = 0;

protected:
    virtual ~NxUserWheelContactModify() = default;
};

// A ray-cast wheel on a dynamic actor. In the shape frame the suspension
// runs down the -y axis from the shape's position, the axle is the x axis
// and the wheel rolls along +z; the steer angle turns it about y (positive
// turns +z towards +x). The wheel touches where a ray of length
// suspensionTravel + radius meets another actor's shape whose group
// collides with the wheel's (groups mask included). The suspension pushes
// with spring x (compression - targetValue x travel) + damper x compression
// speed, never pulling; beyond full compression it stops like a rigid
// contact. The push acts along the ground's normal at the contact point
// (with NX_WF_WHEEL_AXIS_CONTACT_NORMAL along the suspension). The axle's
// inertia is wheelMass x radius^2 / 2; motor torque drives it, brake torque
// slows it towards zero and no further, and holds it there against the tire.
struct NxWheelShapeDesc : NxShapeDesc {
    NxReal radius = 1.0f;
    NxReal suspensionTravel = 1.0f;
    NxSpringDesc suspension;
    NxTireFunctionDesc longitudalTireForceFunction;
    NxTireFunctionDesc lateralTireForceFunction;
    NxReal inverseWheelMass = 1.0f;
    NxU32 wheelFlags = 0;
    NxReal motorTorque = 0.0f;
    NxReal brakeTorque = 0.0f;
    NxReal steerAngle = 0.0f;
    NxUserWheelContactModify* wheelContactModify = nullptr;

    NxWheelShapeDesc() : NxShapeDesc(NX_SHAPE_WHEEL) {}
    bool isValid() const override
    {
        return NxShapeDesc::isValid() && radius > 0.0f && std::isfinite(radius) && suspensionTravel >= 0.0f &&
               std::isfinite(suspensionTravel) && suspension.isValid() && inverseWheelMass > 0.0f &&
               std::isfinite(inverseWheelMass) && longitudalTireForceFunction.isValid() &&
               lateralTireForceFunction.isValid() && std::isfinite(motorTorque + brakeTorque + steerAngle) &&
               brakeTorque >= 0.0f;
    }
};

class NxWheelShape : public NxShape {
public:
    virtual void setRadius(NxReal radius) = 0;
    virtual NxReal getRadius() const = 0;
    virtual void setSuspensionTravel(NxReal travel) = 0;
    virtual NxReal getSuspensionTravel() const = 0;
    virtual void setSuspension(const NxSpringDesc& spring) = 0;
    virtual NxSpringDesc getSuspension() const = 0;
    virtual void setLongitudalTireForceFunction(const NxTireFunctionDesc& function) = 0;
    virtual NxTireFunctionDesc getLongitudalTireForceFunction() const = 0;
    virtual void setLateralTireForceFunction(const NxTireFunctionDesc& function) = 0;
    virtual NxTireFunctionDesc getLateralTireForceFunction() const = 0;
    virtual void setInverseWheelMass(NxReal inverseMass) = 0;
    virtual NxReal getInverseWheelMass() const = 0;
    virtual void setWheelFlags(NxU32 flags) = 0;
    virtual NxU32 getWheelFlags() const = 0;
    virtual void setMotorTorque(NxReal torque) = 0;
    virtual NxReal getMotorTorque() const = 0;
    virtual void setBrakeTorque(NxReal torque) = 0;
    virtual NxReal getBrakeTorque() const = 0;
    virtual void setSteerAngle(NxReal angle) = 0;
    virtual NxReal getSteerAngle() const = 0;
    // Radians per second, positive rolling forwards.
    virtual void setAxleSpeed(NxReal speed) = 0;
    virtual NxReal getAxleSpeed() const = 0;
    virtual void setUserWheelContactModify(NxUserWheelContactModify* callback) = 0;
    virtual NxUserWheelContactModify* getUserWheelContactModify() = 0;
    // The shape touched in the last step (null for none) and the contact.
    virtual NxShape* getContact(NxWheelContactData& data) const = 0;

protected:
    ~NxWheelShape() override = default;
};

class NxActor {
public:
    void* userData = nullptr;

    virtual NxScene& getScene() const = 0;
    virtual NxU32 getNbShapes() const = 0;
    virtual NxShape* const* getShapes() const = 0;
    virtual bool isDynamic() const = 0;

    virtual NxMat34 getGlobalPose() const = 0;
    virtual NxVec3 getGlobalPosition() const = 0;
    virtual NxMat33 getGlobalOrientation() const = 0;
    virtual void setGlobalPose(const NxMat34& pose) = 0;
    virtual void setGlobalPosition(const NxVec3& position) = 0;
    virtual void setGlobalOrientation(const NxMat33& orientation) = 0;

    virtual void setGroup(NxActorGroup group) = 0;
    virtual NxActorGroup getGroup() const = 0;
    virtual void setDominanceGroup(NxDominanceGroup group) = 0;
    virtual NxDominanceGroup getDominanceGroup() const = 0;
    virtual void raiseActorFlag(NxActorFlag flag) = 0;
    virtual void clearActorFlag(NxActorFlag flag) = 0;
    virtual bool readActorFlag(NxActorFlag flag) const = 0;

    // Dynamic actors only; a static actor reports the call as invalid.
    virtual void addForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    virtual void addForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode = NX_FORCE,
                               bool wakeup = true) = 0;
    virtual void addTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    // Scales the inertia with the mass.
    virtual void setMass(NxReal mass) = 0;
    virtual void raiseBodyFlag(NxBodyFlag flag) = 0;
    virtual void clearBodyFlag(NxBodyFlag flag) = 0;
    virtual bool readBodyFlag(NxBodyFlag flag) const = 0;
    virtual void setMaxAngularVelocity(NxReal value) = 0;
    virtual NxReal getMaxAngularVelocity() const = 0;
    virtual void setLinearVelocity(const NxVec3& velocity) = 0;
    virtual NxVec3 getLinearVelocity() const = 0;
    virtual void setAngularVelocity(const NxVec3& velocity) = 0;
    virtual NxVec3 getAngularVelocity() const = 0;
    virtual NxReal getMass() const = 0;
    virtual bool isSleeping() const = 0;
    virtual void wakeUp(NxReal wakeCounterValue = 0.4f) = 0;
    virtual void putToSleep() = 0;
    // Momenta set the velocities they stand for (p / mass, inertia^-1 L).
    virtual void setLinearMomentum(const NxVec3& momentum) = 0;
    virtual void setAngularMomentum(const NxVec3& momentum) = 0;
    // The mass centre in the actor frame; moving it keeps the actor's pose,
    // its shapes and its inertia.
    virtual void setCMassOffsetLocalPosition(const NxVec3& position) = 0;
    virtual NxVec3 getCMassLocalPosition() const = 0;
    virtual NxVec3 getCMassGlobalPosition() const = 0;
    // Adds a shape to an existing actor; its mass and inertia stay. Null
    // (reported) for a descriptor the actor refuses.
    virtual NxShape* createShape(const NxShapeDesc& desc) = 0;

protected:
    virtual ~NxActor() = default;
};

// One actor pair's contacts of the step just taken, handed to the contact
// report. The stream holds the touching shape pairs, each with its patches (a
// normal, pointing from the second actor's shape to the first's) and their
// points; read it with NxContactStreamIterator. Forces are the solver's, over
// the step.
struct NxContactPair {
    NxActor* actors[2] = {nullptr, nullptr};
    const void* stream = nullptr;
    NxVec3 sumNormalForce;
    NxVec3 sumFrictionForce;
    bool isDeletedActor[2] = {false, false};
};

class NxContactStreamIterator {
public:
    explicit NxContactStreamIterator(const void* stream);
    bool goNextPair();
    NxShape* getShape(NxU32 index) const;
    NxU32 getNumPatches() const;
    bool goNextPatch();
    const NxVec3& getPatchNormal() const;
    NxU32 getNumPoints() const;
    bool goNextPoint();
    const NxVec3& getPoint() const;
    NxReal getPointNormalForce() const;
    NxReal getSeparation() const;

private:
    const void* stream;
    NxI32 pair = -1, patch = -1, point = -1;
};

// Called by the scene after each step for touching actor-group pairs whose
// report flags are set, with the events that happened (NxContactPairFlag bits).
class NxUserContactReport {
public:
    virtual void onContactNotify(NxContactPair& pair, NxU32 events) = 0;

protected:
    virtual ~NxUserContactReport() = default;
};

// One contact constraint as the solver will take it, for contact
// modification. Positions are in the frames of the two actors; error is the
// penetration along the normal; target the velocity the solver drives the
// contact towards.
struct NxContactCallbackData {
    NxReal minImpulse = 0.0f;
    NxReal maxImpulse = NX_MAX_REAL;
    NxVec3 error;
    NxVec3 target;
    NxVec3 localpos0;
    NxQuat localorientation0;
    NxVec3 localpos1;
    NxQuat localorientation1;
    NxReal staticFriction0 = 0.0f, staticFriction1 = 0.0f;
    NxReal dynamicFriction0 = 0.0f, dynamicFriction1 = 0.0f;
    NxReal restitution = 0.0f;
};

// What a contact modification changed, so the scene takes it over.
enum NxContactConstraintChange : NxU32 {
    NX_CCC_NONE = 0,
    NX_CCC_MINIMPULSE = 1 << 0,
    NX_CCC_MAXIMPULSE = 1 << 1,
    NX_CCC_ERROR = 1 << 2,
    NX_CCC_TARGET = 1 << 3,
    NX_CCC_LOCALPOS0 = 1 << 4,
    NX_CCC_LOCALPOS1 = 1 << 5,
    NX_CCC_LOCALORIENTATION0 = 1 << 6,
    NX_CCC_LOCALORIENTATION1 = 1 << 7,
    NX_CCC_STATICFRICTION0 = 1 << 8,
    NX_CCC_STATICFRICTION1 = 1 << 9,
    NX_CCC_DYNAMICFRICTION0 = 1 << 10,
    NX_CCC_DYNAMICFRICTION1 = 1 << 11,
    NX_CCC_RESTITUTION = 1 << 12
};

// Called before the solver for each contact of an actor with
// NX_AF_CONTACT_MODIFICATION; false drops the contact.
class NxUserContactModify {
public:
    virtual bool onContactConstraint(NxU32& changeFlags, const NxShape* shape0, const NxShape* shape1,
                                     NxU32 featureIndex0, NxU32 featureIndex1, NxContactCallbackData& data) = 0;

protected:
    virtual ~NxUserContactModify() = default;
};

struct NxSceneDesc {
    NxVec3 gravity;
    NxUserContactReport* userContactReport = nullptr;
    NxUserContactModify* userContactModify = nullptr;
    NxReal maxTimestep = 1.0f / 60.0f;
    NxU32 maxIter = 8;
    NxTimeStepMethod timeStepMethod = NX_TIMESTEP_FIXED;

    void setToDefault() { *this = NxSceneDesc(); }
    bool isValid() const;
};

struct NxRay {
    NxVec3 orig;
    NxVec3 dir; // unit length
    NxRay() = default;
    NxRay(const NxVec3& o, const NxVec3& d) : orig(o), dir(d) {}
};

struct NxRaycastHit {
    NxShape* shape = nullptr;
    NxVec3 worldImpact;
    NxVec3 worldNormal;
    NxReal distance = 0.0f;
    NxMaterialIndex materialIndex = 0;
};

class NxScene {
public:
    virtual void setGravity(const NxVec3& gravity) = 0;
    virtual void getGravity(NxVec3& gravity) const = 0;

    // With NX_TIMESTEP_FIXED, simulate advances in steps of maxTimestep, at
    // most maxIter of them per call, and carries the rest of the elapsed time.
    virtual void setTiming(NxReal maxTimestep, NxU32 maxIter, NxTimeStepMethod method) = 0;
    virtual void simulate(NxReal elapsedTime) = 0;
    virtual void flushStream() = 0;
    virtual bool fetchResults(NxSimulationStatus status, bool block = false, NxU32* errorState = nullptr) = 0;
    // Steps the scene has taken since it was made.
    virtual NxU32 getStepCount() const = 0;

    virtual NxActor* createActor(const NxActorDesc& desc) = 0;
    virtual void releaseActor(NxActor& actor) = 0;
    virtual NxU32 getNbActors() const = 0;
    virtual NxActor** getActors() = 0;

    virtual NxMaterial* createMaterial(const NxMaterialDesc& desc) = 0;
    virtual void releaseMaterial(NxMaterial& material) = 0;
    virtual NxMaterial* getMaterialFromIndex(NxMaterialIndex index) = 0;

    // The 32 x 32 table of which shape groups collide; symmetric, all true at start.
    virtual void setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable) = 0;
    virtual bool getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const = 0;
    virtual void setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags) = 0;
    virtual NxU32 getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const = 0;
    virtual void setFilterOps(NxFilterOp op0, NxFilterOp op1, NxFilterOp op2) = 0;
    virtual void getFilterOps(NxFilterOp& op0, NxFilterOp& op1, NxFilterOp& op2) const = 0;
    virtual void setFilterBool(bool flag) = 0;
    virtual bool getFilterBool() const = 0;
    virtual void setFilterConstant0(const NxGroupsMask& mask) = 0;
    virtual void setFilterConstant1(const NxGroupsMask& mask) = 0;
    virtual NxGroupsMask getFilterConstant0() const = 0;
    virtual NxGroupsMask getFilterConstant1() const = 0;
    virtual void setDominanceGroupPair(NxDominanceGroup group1, NxDominanceGroup group2,
                                       NxConstraintDominance dominance) = 0;
    virtual NxConstraintDominance getDominanceGroupPair(NxDominanceGroup group1, NxDominanceGroup group2) const = 0;

    // Whether the scene lets the two shapes touch: not of one actor, not both
    // static, their groups collide and their groups masks pass the filter.
    virtual bool shapesCollide(const NxShape& shape0, const NxShape& shape1) const = 0;

    // The closest shape along the ray within maxDist whose collision group is
    // in `groups` (bit g for group g); null when none. With a groupsMask, only
    // shapes whose mask passes the filter against it.
    virtual NxShape* raycastClosestShape(const NxRay& ray, NxShapesType shapeType, NxRaycastHit& hit,
                                         NxU32 groups = 0xFFFFFFFF, NxReal maxDist = NX_MAX_REAL,
                                         NxU32 hintFlags = 0xFFFFFFFF, const NxGroupsMask* groupsMask = nullptr,
                                         NxShape** cache = nullptr) = 0;

    virtual NxUserContactReport* getUserContactReport() const = 0;
    virtual NxUserContactModify* getUserContactModify() const = 0;

    // Drawn afresh at each call from the scene as it stands; nothing while the
    // SDK's visualisation scale is 0. Valid until the next call.
    virtual NxDebugRenderable getDebugRenderable() = 0;

protected:
    virtual ~NxScene() = default;
};

struct NxPhysicsSDKDesc {
    NxU32 hwPageSize = 65536;
    NxU32 hwPageMax = 256;
    NxU32 hwConvexMax = 2048;
    NxU32 cookerThreadMask = 0;
    NxU32 flags = 0;
    NxU32 gpuHeapSize = 32;
    NxU32 meshCacheSize = 0;
};

class NxPhysicsSDK {
public:
    virtual void setParameter(NxParameter parameter, NxReal value) = 0;
    virtual NxReal getParameter(NxParameter parameter) const = 0;
    // Null (with the reason on the output stream) for an invalid descriptor.
    virtual NxScene* createScene(const NxSceneDesc& desc) = 0;
    virtual void releaseScene(NxScene& scene) = 0;
    virtual NxU32 getNbScenes() const = 0;
    virtual NxUserOutputStream* getOutputStream() const = 0;
    // Meshes from a stream the cooking library wrote; null (reported) for a
    // stream that is not one, or is cut short. The SDK releases what is left
    // when it is released.
    virtual NxTriangleMesh* createTriangleMesh(const NxStream& stream) = 0;
    virtual void releaseTriangleMesh(NxTriangleMesh& mesh) = 0;
    virtual NxU32 getNbTriangleMeshes() const = 0;
    virtual NxConvexMesh* createConvexMesh(const NxStream& stream) = 0;
    virtual void releaseConvexMesh(NxConvexMesh& mesh) = 0;
    virtual NxU32 getNbConvexMeshes() const = 0;
    virtual void release() = 0;

protected:
    virtual ~NxPhysicsSDK() = default;
};

enum NxSDKCreateError : NxI32 {
    NXCE_NO_ERROR = 0,
    NXCE_PHYSX_NOT_FOUND = 1,
    NXCE_WRONG_VERSION = 2,
    NXCE_DESCRIPTOR_INVALID = 3
};

// The SDK of that version; null when it cannot start. Each call makes its own
// SDK object; the output stream may be null.
NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator* allocator, NxUserOutputStream* outputStream,
                                 const NxPhysicsSDKDesc& desc = NxPhysicsSDKDesc(),
                                 NxSDKCreateError* errorCode = nullptr);

// The mesh-cooking library; one per process, never released.
// Cooking runs between NxInitCooking and NxCloseCooking; the cook calls
// validate the descriptor, write the mesh to the stream and answer false for
// a descriptor they refuse.
class NxCookingInterface {
public:
    virtual NxU32 getVersion() const = 0;
    virtual bool NxInitCooking(NxUserAllocator* allocator = nullptr, NxUserOutputStream* outputStream = nullptr) = 0;
    virtual void NxCloseCooking() = 0;
    virtual bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream) = 0;
    virtual bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream) = 0;

protected:
    virtual ~NxCookingInterface() = default;
};

NxCookingInterface* NxGetCookingLib(NxU32 sdkVersion);

// Makes the two entry points above fail as they do where the runtime is not
// installed, so the host's handling of that case can be tested.
void NxSimulateMissingRuntime(bool sdkMissing, bool cookingMissing);
