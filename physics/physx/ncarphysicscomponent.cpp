/*
 * Simulates one car as a PhysX actor with a convex or box body and four wheel shapes, and couples
 * it to a script and to the drawn objects. create builds the actor; preStep clears what a pass
 * collects, step exchanges values with the script and loads the wheels, contact callbacks fill the
 * records, and resolve moves the drawn objects to the simulated pose. The per-wheel records are
 * the shared state: setters, script values and callbacks write them, and step passes them on to
 * the shapes. The named script values may be dereferenced only while bound is set.
 */
#include "physics/physx/ncarphysicscomponent.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "base/object/objecttreecomponent.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "physics/physx/ngeometryphysicscomponent.h"
#include "physics/physx/nphysics.h"
#include "physics/physx/nphysicsmaterial.h"
#include "physics/physx/nxstreams.h"
#include "script/scriptsystem.h"

namespace {

const char* const CREATE = "cNCarPhysicsComponent::create";
// The order fixes the wheel numbers used throughout: below 2 is the front axle and an even number
// is the left side, which lies towards +z. The names are pasted into the script's value names, so
// wheel%sTorque for wheel 2 reads wheelRearLeftTorque.
const char* const WHEEL_NAMES[cNCarPhysicsComponent::NUM_WHEELS] = {"FrontLeft", "FrontRight", "RearLeft",
                                                                      "RearRight"};

NxVec3 toNx(const Vector4& v)
{
    return NxVec3(v.x, v.y, v.z);
}

Vector4 toVector(const NxVec3& v, float w = 0.0f)
{
    return Vector4(v.x, v.y, v.z, w);
}

Vector3 toVector3(const NxVec3& v)
{
    return Vector3(v.x, v.y, v.z);
}

// Rows in, the matrix whose columns they are out.
NxMat33 fromRows(const Vector4 rows[3])
{
    NxMat33 m;
    for (int c = 0; c < 3; ++c) m.setColumn(c, toNx(rows[c]));
    return m;
}

// FLT_MAX marks a component as not given; one such component makes the whole vector count as
// unset.
bool anyUnset(const Vector4& v)
{
    return v.x == FLT_MAX || v.y == FLT_MAX || v.z == FLT_MAX;
}

bool anyUnset(const float v[3])
{
    return v[0] == FLT_MAX || v[1] == FLT_MAX || v[2] == FLT_MAX;
}

// A stiffness divider of zero would make the tire infinitely stiff and a
// negative one would turn its force around; such a divider divides by one.
float divider(float value)
{
    return std::isfinite(value) && value > 0.0f ? value : 1.0f;
}

NxTireFunctionDesc tire(float extremumSlip, float extremumValue, float asymptoteSlip, float asymptoteValue,
                        float stiffness)
{
    NxTireFunctionDesc f;
    f.extremumSlip = extremumSlip;
    f.extremumValue = extremumValue;
    f.asymptoteSlip = asymptoteSlip;
    f.asymptoteValue = asymptoteValue;
    f.stiffnessFactor = stiffness;
    return f;
}

// A curve the wheels would refuse at every step is refused once, here.
bool checkTire(const NxTireFunctionDesc& f, const char* method)
{
    if (f.isValid()) return true;
    KLOG_ERR(MODULE_PHYSICS, method, "tire function %f %f %f %f %f refused", double(f.extremumSlip),
             double(f.extremumValue), double(f.asymptoteSlip), double(f.asymptoteValue), double(f.stiffnessFactor));
    return false;
}

// Written as a negated equality so that NaN counts as a change, even against NaN.
bool differs(float a, float b)
{
    return !(a == b);
}

void setTransform(IObject* object, const Vector3* position, const Matrix3* rotation)
{
    ITransform* transform = object ? object->getTransform() : nullptr;
    if (!transform) return;
    if (position) transform->setPosition(Vector4(*position, 1.0f));
    if (rotation) transform->setRotation(*rotation);
}

} // namespace

// Runs during the simulation for a wheel contact. The contact is recorded first, then the force
// the solver will use is capped through the reference; the record keeps the force from getContact,
// not the capped one. Returning true keeps the contact.
bool cNCarWheelContactModify::onWheelContact(NxWheelShape* wheelShape, NxVec3& contactPoint, NxVec3&, NxReal&,
                                             NxReal& normalForce, NxShape*, NxMaterialIndex&, NxU32)
{
    NxWheelContactData data;
    if (wheelShape) wheelShape->getContact(data);
    if (car)
        car->setWheelContactPosition(wheelShape, contactPoint, data.contactNormal, data.contactForce,
                                     data.lateralSlip, data.longitudalSlip);
    if (normalForce > MAX_NORMAL_FORCE) normalForce = MAX_NORMAL_FORCE;
    return true;
}

cNCarPhysicsComponent::cNCarPhysicsComponent()
{
    classId = ClassID::PHYSICS_CAR_COMPONENT;
    for (float& v : angularOverride) v = FLT_MAX;
    for (uint32_t i = 0; i < NUM_WHEELS; ++i) {
        records[i].lateral = lateralDesc[i];
        records[i].longitudal = longitudalDesc[i];
    }
}

cNCarPhysicsComponent::~cNCarPhysicsComponent()
{
    debugRender.release();
    tireRender.release();
    // The service releases the chassis actor.
    if (auto* service = kernelService<IPhysics>(ClassID::PHYSICS)) service->removeComponent(this);
    contacts.clear();
    for (auto& list : wheelContactObjects) list.clear();
    if (chassisGeometry) releaseKernelObject(chassisGeometry);
    chassisGeometry = nullptr;
    // The wheel shapes carry this pointer and it points back to the car, so it may go only after
    // removeComponent has released the actor with its shapes.
    delete wheelContactModify;
    wheelContactModify = nullptr;
}

// Visits the body shape and the wheel shapes alike and does nothing without an actor. A caller
// that means only the body has to filter, as setCollisionGroup does to let the wheels keep
// WHEEL_GROUP.
template <typename F>
void cNCarPhysicsComponent::forEachShape(F f)
{
    if (!chassis) return;
    NxShape* const* shapes = chassis->getShapes();
    for (NxU32 i = 0; i < chassis->getNbShapes(); ++i) f(shapes[i]);
}

// Gives the address of an optional script integer, or null if there is no environment or no such
// name. These counters are looked up at each use and are not part of the binding that bound stands
// for.
int32_t* cNCarPhysicsComponent::intValue(const char* name) const
{
    if (!environment || !environment->hasParameter(name)) return nullptr;
    return environment->fieldAddress<int32_t>(name, "cNCarPhysicsComponent::intValue");
}

float cNCarPhysicsComponent::kernelTime() const
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getTimeSeconds() : 0.0f;
}

// Links the timer to this component, this component to its wheel and chassis objects, and the
// chassis object to the wheel parents. The inserted flag keeps the links from being added twice.
// Only the objects known now are linked, so set them before this call.
void cNCarPhysicsComponent::insert(cDependencyGraph* graph, int32_t)
{
    if (!graph || inserted) return;
    inserted = 1;
    for (uint32_t i = 0; i < NUM_WHEELS; ++i) {
        if (wheelObjects[i]) graph->addLink(this, wheelObjects[i], 1, 0);
        if (wheelParents[i] && chassisObject) graph->addLink(chassisObject, wheelParents[i], 1, 0);
    }
    if (chassisObject) graph->addLink(this, chassisObject, 1, 0);
    auto* timerNode = kernelService<IDependencyNode>(ClassID::TIMER);
    if (timerNode) graph->addLink(timerNode, this, 1, 0);
}

// Takes away the links made by insert by reading the same arrays, so the objects must not be
// exchanged in between.
void cNCarPhysicsComponent::remove(cDependencyGraph* graph)
{
    if (!graph || !inserted) return;
    for (uint32_t i = 0; i < NUM_WHEELS; ++i) {
        if (wheelObjects[i]) graph->removeLink(this, wheelObjects[i]);
        if (wheelParents[i] && chassisObject) graph->removeLink(chassisObject, wheelParents[i]);
    }
    if (chassisObject) graph->removeLink(this, chassisObject);
    auto* timerNode = kernelService<IDependencyNode>(ClassID::TIMER);
    if (timerNode) graph->removeLink(timerNode, this);
    inserted = 0;
}

bool cNCarPhysicsComponent::fetchNamedValues(IScriptEnvironment* env, tNamedValues& out)
{
    bool complete = true;
    // A value the environment lacks, or holds in other bytes than the car
    // writes, would be written out of bounds: the binding is refused. The
    // null pointers below only name the type each value must have.
    auto fetch = [&]<typename T>(const char* name, T*) -> void* {
        void* value = env->fieldAddress<T>(name, "cNCarPhysicsComponent::bindEnvironment");
        if (!value) complete = false;
        return value;
    };
    char name[64];
    // Fills target[i] for the first count wheels. The steer values use a count of 2, because only
    // the front wheels have one.
    auto perWheel = [&](const char* format, uint32_t count, auto** target, auto* kind) {
        for (uint32_t i = 0; i < count; ++i) {
            std::snprintf(name, sizeof(name), format, WHEEL_NAMES[i]);
            target[i] = static_cast<std::remove_pointer_t<decltype(target)>>(fetch(name, kind));
        }
    };
    float* const F = nullptr;
    int32_t* const I = nullptr;
    float(*const V)[3] = nullptr;
    float(*const M)[9] = nullptr;
    perWheel("wheel%sRotationSpeed", 4, out.rotationSpeed, F);
    perWheel("lateralSlipAngle%s", 4, out.lateralSlip, F);
    perWheel("longitudalSlipAngle%s", 4, out.longitudalSlip, F);
    perWheel("wheelSlip%s", 4, out.wheelSlip, F);
    perWheel("wheel%sTorque", 4, out.torque, F);
    perWheel("wheel%sBrakeForce", 4, out.brakeForce, F);
    perWheel("wheel%sSteer", 2, out.steer, F);
    perWheel("wheelSlipMultiplier%s", 4, out.slipMultiplier, F);
    perWheel("wheelHaveContact%s", 4, out.haveContact, I);
    perWheel("wheelContactForce%s", 4, out.contactForce, F);
    out.lateralExtremumValueRearUpdate = static_cast<float*>(fetch("lateralExtremumValueRearUpdate", F));
    out.lateralAsymptoteValueRearUpdate = static_cast<float*>(fetch("lateralAsymptoteValueRearUpdate", F));
    out.velocity = static_cast<float*>(fetch("velocity", F));
    out.wheelLimitYFront = static_cast<float*>(fetch("wheelLimitYFront", F));
    out.wheelLimitYRear = static_cast<float*>(fetch("wheelLimitYRear", F));
    out.additionalForce = static_cast<float*>(fetch("additionalForceAddToChasis", V));
    out.nContactPosition = static_cast<int32_t*>(fetch("nContactPosition", I));
    for (int slot = 0; slot < 4; ++slot) {
        std::snprintf(name, sizeof(name), "contact%dPosition", slot);
        out.contactPosition[slot] = static_cast<float*>(fetch(name, V));
        std::snprintf(name, sizeof(name), "contact%dNormal", slot);
        out.contactNormal[slot] = static_cast<float*>(fetch(name, V));
        std::snprintf(name, sizeof(name), "contact%dForce", slot);
        out.contactForces[slot] = static_cast<float*>(fetch(name, V));
    }
    out.worldPosition = static_cast<float*>(fetch("worldPosition", V));
    out.worldRotation = static_cast<float*>(fetch("worldRotation", M));
    perWheel("lateralStiffnessDivider%s", 4, out.lateralStiffnessDivider, F);
    perWheel("longitudalStiffnessDivider%s", 4, out.longitudalStiffnessDivider, F);
    return complete;
}

// Binds all values or none: the addresses go into a local set first and reach named only if each
// was found. When that fails, bound stays 0 and step leaves the named values alone, but
// environment is still set, so step goes on executing the script.
void cNCarPhysicsComponent::bindEnvironment(cScriptSystem* system, IScriptComponent* component)
{
    scriptSystem = system;
    scriptComponent = component;
    environment = component ? component->getEnvironment() : nullptr;
    bound = 0;
    named = tNamedValues{};
    if (!environment) {
        KLOG_ERR(MODULE_PHYSICS, "cNCarPhysicsComponent::bindEnvironment", "no script environment to bind");
        return;
    }
    tNamedValues fetched{};
    if (!fetchNamedValues(environment, fetched)) return;
    named = fetched;
    bound = 1;
}

void cNCarPhysicsComponent::setMaterial(cNPhysicsMaterial* material)
{
    if (!material) return;
    NxMaterialIndex index = material->getMaterialIndex();
    forEachShape([&](NxShape* shape) { shape->setMaterial(index); });
}

void cNCarPhysicsComponent::setMass(float value)
{
    mass = value;
    if (chassis) chassis->setMass(value);
}

void cNCarPhysicsComponent::enableGravity(bool on)
{
    if (!chassis) return;
    if (on)
        chassis->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
    else
        chassis->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
}

void cNCarPhysicsComponent::setCollisionGroup(uint16_t group)
{
    collisionGroup = uint8_t(group);
    forEachShape([&](NxShape* shape) {
        if (!shape->is(NX_SHAPE_WHEEL)) shape->setGroup(group);
    });
}

// The bits are kept as well as applied, since create reads them for the wheels it makes; a mask
// set before create is therefore not lost to them.
void cNCarPhysicsComponent::setGroupsMask(uint32_t bits0, uint32_t bits1, uint32_t bits2, uint32_t bits3)
{
    groupsMask[0] = bits0;
    groupsMask[1] = bits1;
    groupsMask[2] = bits2;
    groupsMask[3] = bits3;
    NxGroupsMask mask{bits0, bits1, bits2, bits3};
    forEachShape([&](NxShape* shape) { shape->setGroupsMask(mask); });
}

void cNCarPhysicsComponent::getGroupsMask(uint32_t& bits0, uint32_t& bits1, uint32_t& bits2, uint32_t& bits3)
{
    bits0 = groupsMask[0];
    bits1 = groupsMask[1];
    bits2 = groupsMask[2];
    bits3 = groupsMask[3];
}

void cNCarPhysicsComponent::expireContactData()
{
    // Record times are counted from contactClockBase, so the base has to come off the clock too.
    // With base 100, clock 103 and a record time of 1.5, the value compared with the lifetime is 3
    // - 1.5 = 1.5.
    const float age = kernelTime() - contactClockBase;
    for (uint8_t i = 0; i < contacts.count;) {
        // The last record moves into the hole and is examined next.
        if (age - contacts[i].time > CONTACT_LIFETIME)
            contacts.eraseSwappingLast(i);
        else
            ++i;
    }
}

void cNCarPhysicsComponent::resetContactClock()
{
    contactClockBase = kernelTime();
}

// The pointer leads into the contact array itself. It goes stale when expireContactData moves the
// last record into a gap, so read it before the next preStep.
const void* cNCarPhysicsComponent::getContactData(uint32_t index)
{
    const uint32_t idx = index, nContactData = contacts.count;
    if (!KCHECK(MODULE_PHYSICS, "cNCarPhysicsComponent::getContactData", idx < nContactData)) return nullptr;
    return &contacts[uint8_t(idx)];
}

void cNCarPhysicsComponent::setMaxAngularVelocity(float value)
{
    if (chassis) chassis->setMaxAngularVelocity(value);
}

// Accepts either a plain wheel object or a parent with a tree of two children. In the second case
// a child with brakes in its name becomes the brake and the other the wheel; a child without a
// name is skipped. resolve moves the parent and turns the children separately, so that the brake
// can steer without rolling.
void cNCarPhysicsComponent::setWheelObject(IObject* object, uint32_t wheel)
{
    static const char* const METHOD = "cNCarPhysicsComponent::setWheelObject";
    const uint32_t wheelId = wheel;
    if (!KCHECK(MODULE_PHYSICS, METHOD, wheelId < 4)) return;
    auto* tree = object ? static_cast<cObjectTreeComponent*>(object->getComponent(OBJECT_TREE_COMPONENT)) : nullptr;
    if (!tree) {
        wheelObjects[wheel] = object;
        return;
    }
    wheelParents[wheel] = object;
    uint16_t nChild = tree->getNChild();
    KASSERT(MODULE_PHYSICS, METHOD, nChild == 2);
    for (uint16_t i = 0; i < nChild; ++i) {
        IObject* child = tree->getChild(i);
        const char* name = child ? child->getObjectName() : nullptr;
        if (!name) continue;
        if (std::strstr(name, "brakes"))
            brakeObjects[wheel] = child;
        else
            wheelObjects[wheel] = child;
    }
}

void cNCarPhysicsComponent::addWheelContactObject(IObject* object, uint32_t wheel)
{
    const uint32_t wheelID = wheel;
    if (!KCHECK(MODULE_PHYSICS, "cNCarPhysicsComponent::addWheelContactObject", wheelID < 4)) return;
    wheelContactObjects[wheel].append(object);
}

IObject* cNCarPhysicsComponent::getWheelObject(uint32_t wheel)
{
    const uint32_t wheelID = wheel;
    if (!KCHECK(MODULE_PHYSICS, "cNCarPhysicsComponent::getWheelObject", wheelID < 4)) return nullptr;
    return wheelParents[wheel] ? wheelParents[wheel] : wheelObjects[wheel];
}

// Position in the body frame, with x forward. A wheelbase of 2.6 and tracks of 1.5 put wheel 0 at
// (1.3, -0.1, 0.75) and wheel 3 at (-1.3, -0.1, -0.75).
NxVec3 cNCarPhysicsComponent::wheelPosition(uint32_t i) const
{
    float track = i < 2 ? trackFront : trackRear;
    return NxVec3(i < 2 ? wheelbase * 0.5f : -wheelbase * 0.5f, -0.1f, i % 2 == 0 ? track * 0.5f : -track * 0.5f);
}

void cNCarPhysicsComponent::positionWheels(uint32_t first, uint32_t last)
{
    for (uint32_t i = first; i <= last; ++i)
        if (wheels[i]) wheels[i]->setLocalPosition(wheelPosition(i));
}

// Builds the actor once, in an order that matters: the body shape comes with the actor, then the
// wheels are added to it as further shapes. Dimensions, masses and suspension are taken from the
// fields as they are now. A second call is refused, because it would replace the pointer to the
// first actor.
void cNCarPhysicsComponent::create(cNPhysics* service, uint16_t group)
{
    if (!KCHECK(MODULE_PHYSICS, CREATE, service != NULL)) return;
    if (chassis) {
        KLOG_ERR(MODULE_PHYSICS, CREATE, "the car is already created");
        return;
    }
    physics = service;
    makeDebugLines();
    chassisMaterial = physics->getMaterial("chasis");
    NxMaterialIndex chassisIndex = chassisMaterial ? chassisMaterial->getMaterialIndex() : 0;

    NxActorDesc carDesc;
    carDesc.globalPose.t = NxVec3(0.0f, 0.5f, 0.0f);
    carDesc.group = group;
    NxBodyDesc bodyDesc;
    bodyDesc.mass = mass;
    bodyDesc.massLocalPose.t = NxVec3(0.0f, 0.6f, 0.0f);
    carDesc.body = &bodyDesc;

    NxConvexShapeDesc convexDesc;
    NxBoxShapeDesc boxDesc;
    NxShapeDesc* chassisDesc = &boxDesc;
    NxCookingInterface* cooking = physics->getCookingInterface();
    if (chassisGeometry && cooking) {
        cooking->NxInitCooking(nullptr, physXLog);
        auto* positions = static_cast<const float*>(chassisGeometry->getBuffer(IGeometry::POSITION_BUFFER, 0));
        auto* indices = chassisGeometry->getBuffer(IGeometry::INDEX_BUFFER, 0);
        NxConvexMeshDesc meshDesc;
        // The buffers are read as tightly packed: three floats per vertex and three 32-bit indices
        // per triangle, so 36 indices make 12 triangles. The flag below has the cooker compute the
        // convex hull itself.
        meshDesc.numVertices = chassisGeometry->getBufferLength(IGeometry::POSITION_BUFFER);
        meshDesc.numTriangles = chassisGeometry->getBufferLength(IGeometry::INDEX_BUFFER) / 3;
        meshDesc.pointStrideBytes = 3 * sizeof(float);
        meshDesc.triangleStrideBytes = 3 * sizeof(uint32_t);
        meshDesc.points = positions;
        meshDesc.triangles = indices;
        meshDesc.flags = NX_CF_COMPUTE_CONVEX;
        KASSERT(MODULE_PHYSICS, CREATE, meshDesc.isValid());
        cMemoryWriteBuffer buffer;
        bool b = meshDesc.isValid() && cooking->NxCookConvexMesh(meshDesc, buffer);
        KASSERT(MODULE_PHYSICS, CREATE, b);
        cooking->NxCloseCooking();
        if (b) {
            cMemoryReadBuffer reader(buffer.getData(), buffer.getSize());
            convexDesc.meshData = physics->getSDK()->createConvexMesh(reader);
        }
        KASSERT(MODULE_PHYSICS, CREATE, convexDesc.meshData != NULL);
        chassisDesc = &convexDesc;
    } else {
        boxDesc.dimensions = NxVec3(bodyDimension[0], bodyDimension[1], bodyDimension[2]);
    }
    chassisDesc->group = group;
    chassisDesc->materialIndex = chassisIndex;
    chassisDesc->localPose.t = NxVec3(bodyLocalPose[0], bodyLocalPose[1], bodyLocalPose[2]);
    carDesc.shapes.push_back(chassisDesc);

    KASSERT(MODULE_PHYSICS, CREATE, carDesc.isValid());
    chassis = physics->registerActor(carDesc, this);
    if (!chassis) {
        KLOG_ERR(MODULE_PHYSICS, CREATE, "the chassis actor could not be made");
        return;
    }
    chassis->setCMassOffsetLocalPosition(NxVec3(centreOfMass[0], centreOfMass[1], centreOfMass[2]));
    chassis->setMass(mass);
    collisionGroup = uint8_t(group);

    cNPhysicsMaterial* wheelMaterial = physics->getMaterial("wheelMaterial");
    if (!wheelContactModify) wheelContactModify = new cNCarWheelContactModify(this);

    // These starting curves replace what the descriptors held, so a tire curve set before create
    // is lost and the tire setters have to be called after it.
    for (uint32_t i = 0; i < NUM_WHEELS; ++i) {
        if (i % 2 == 0) {
            longitudalDesc[i] = tire(0.01f, 2.1f, 0.13f, 0.3f, 10030.0f);
            lateralDesc[i] = tire(0.3f, 0.03f, 1.0f, 0.01f, 5300000.0f);
        } else {
            longitudalDesc[i] = tire(3.2f, 2.1f, 8.9f, 0.3f, 100300.0f);
            lateralDesc[i] = tire(0.19f, 0.03f, 0.49f, 0.01f, 5300000.0f);
        }
        records[i].longitudal = longitudalDesc[i];
        records[i].lateral = lateralDesc[i];
    }

    // The wheel frame rolls along +z: a quarter turn about y points it along
    // the car's x.
    NxMat33 quarterTurn;
    // Row 0 picks out the z component, so the wheel's (0, 0, 1) becomes (1, 0, 0) in the car's
    // frame, and its (1, 0, 0) becomes (0, 0, -1).
    quarterTurn.setRow(0, NxVec3(0.0f, 0.0f, 1.0f));
    quarterTurn.setRow(1, NxVec3(0.0f, 1.0f, 0.0f));
    quarterTurn.setRow(2, NxVec3(-1.0f, 0.0f, 0.0f));
    for (uint32_t i = 0; i < NUM_WHEELS; ++i) {
        const tSuspension& s = i < 2 ? suspensionFront : suspensionRear;
        NxWheelShapeDesc wheelDesc;
        wheelDesc.radius = wheelRadius;
        wheelDesc.inverseWheelMass = 1.0f / wheelMass;
        wheelDesc.suspensionTravel = s.travel;
        wheelDesc.suspension = NxSpringDesc(s.spring, s.damper, s.targetValue);
        wheelDesc.longitudalTireForceFunction = longitudalDesc[i];
        wheelDesc.lateralTireForceFunction = lateralDesc[i];
        // Both flags make the tire curves take slip velocities, so extremumSlip and asymptoteSlip
        // are speeds here, not an angle or a ratio.
        wheelDesc.wheelFlags = NX_WF_INPUT_LAT_SLIPVELOCITY | NX_WF_INPUT_LNG_SLIPVELOCITY;
        wheelDesc.group = WHEEL_GROUP;
        wheelDesc.materialIndex = wheelMaterial ? wheelMaterial->getMaterialIndex() : 0;
        wheelDesc.wheelContactModify = wheelContactModify;
        wheelDesc.userData = wheelObjects[i];
        wheelDesc.localPose.M = quarterTurn;
        wheelDesc.localPose.t = wheelPosition(i);
        // An invalid description skips just this wheel; its entry stays null and the loops over
        // the wheels pass it by.
        if (!KCHECK(MODULE_PHYSICS, CREATE, wheelDesc.isValid())) continue;
        NxShape* shape = chassis->createShape(wheelDesc);
        wheels[i] = shape ? static_cast<NxWheelShape*>(shape->is(NX_SHAPE_WHEEL)) : nullptr;
        if (wheels[i]) {
            wheels[i]->setFlag(NX_SF_VISUALIZATION, true);
            NxGroupsMask mask{groupsMask[0], groupsMask[1], groupsMask[2], groupsMask[3]};
            wheels[i]->setGroupsMask(mask);
        }
    }
    chassis->setGlobalPosition(NxVec3(1153.189f, 10.2f, 154.0119f));
    forEachShape([](NxShape* shape) { shape->setFlag(NX_SF_VISUALIZATION, true); });
}

void cNCarPhysicsComponent::setStartPose(const Vector4& position, const Vector4 rows[3])
{
    startPosition = toNx(position);
    if (rows) startRotation = fromRows(rows);
    resetPose();
}

// Reads the records, which step and the contact callback fill, not the shapes. On a wheel number
// of 4 or more the outputs are left as they were.
void cNCarPhysicsComponent::getWheelState(float& rotationSpeed, float& lateralSlip, float& longitudinalSlip,
                                          float& wheelSlip, float& contactForce, uint32_t wheel)
{
    const uint32_t wheelId = wheel;
    if (!KCHECK(MODULE_PHYSICS, "cNCarPhysicsComponent::getWheelState", wheelId < 4)) return;
    const tWheel& r = records[wheel];
    rotationSpeed = r.rotationSpeed;
    lateralSlip = r.lateralSlip;
    longitudinalSlip = r.longitudalSlip;
    wheelSlip = r.wheelSlip;
    contactForce = r.contactForce;
}

// The flag covers one simulation step: step clears it at its end and a wheel contact sets it
// again.
void cNCarPhysicsComponent::getWheelHasContact(int32_t& hasContact, uint32_t wheel)
{
    const uint32_t wheelId = wheel;
    if (!KCHECK(MODULE_PHYSICS, "cNCarPhysicsComponent::getWheelHasContact", wheelId < 4)) return;
    hasContact = records[wheel].hasContact;
}

void cNCarPhysicsComponent::getSteerAngle(float& angle, uint32_t wheel)
{
    const uint32_t wheelId = wheel;
    if (!KCHECK(MODULE_PHYSICS, "cNCarPhysicsComponent::getSteerAngle", wheelId < 4)) return;
    angle = wheels[wheel] ? wheels[wheel]->getSteerAngle() : 0.0f;
}

// Gives the last point touched, which stays when the wheel leaves the ground; getWheelHasContact
// tells whether it is current. The fourth component is 0.
void cNCarPhysicsComponent::getWheelContactPoint(Vector4& point, uint32_t wheel)
{
    const uint32_t wheelId = wheel;
    if (!KCHECK(MODULE_PHYSICS, "cNCarPhysicsComponent::getWheelContactPoint", wheelId < 4)) return;
    const float* p = records[wheel].contactPoint;
    point = Vector4(p[0], p[1], p[2], 0.0f);
}

// Only stores the values; step passes them to the shape. While a script is bound and the car is
// not driven externally, step calls this with the script's values and so replaces those of another
// caller.
void cNCarPhysicsComponent::updateWheel(float motorTorque, float brakeTorque, float steerAngle,
                                        float lateralStiffnessDivider, float longitudinalStiffnessDivider,
                                        float slipMultiplier, uint32_t wheel)
{
    const uint32_t wheelId = wheel;
    if (!KCHECK(MODULE_PHYSICS, "cNCarPhysicsComponent::updateWheel", wheelId < 4)) return;
    tWheel& r = records[wheel];
    r.motorTorque = motorTorque;
    r.brakeTorque = brakeTorque;
    r.steerAngle = steerAngle;
    r.lateralStiffnessDivider = lateralStiffnessDivider;
    r.longitudalStiffnessDivider = longitudinalStiffnessDivider;
    r.slipMultiplier = slipMultiplier;
}

// Makes the wheel turn at a given speed instead of by torque. Setting externallyDriven stops step
// from taking wheel values from the script. step removes the wheel flag again when an angular
// velocity override runs out.
void cNCarPhysicsComponent::setAxleSpeed(float value, uint32_t wheel)
{
    const uint32_t wheelId = wheel;
    if (!KCHECK(MODULE_PHYSICS, "cNCarPhysicsComponent::setAxleSpeed", wheelId < 4) || !wheels[wheel]) return;
    wheels[wheel]->setWheelFlags(wheels[wheel]->getWheelFlags() | NX_WF_AXLE_SPEED_OVERRIDE);
    wheels[wheel]->setAxleSpeed(value);
    externallyDriven = 1;
}

// The record has to change too, because step writes its angle to the shape and would undo a change
// made to the shape alone.
void cNCarPhysicsComponent::setSteerAngle(float angle, uint32_t wheel)
{
    const uint32_t wheelId = wheel;
    if (!KCHECK(MODULE_PHYSICS, "cNCarPhysicsComponent::setSteerAngle", wheelId < 4)) return;
    records[wheel].steerAngle = angle;
    if (wheels[wheel]) wheels[wheel]->setSteerAngle(angle);
}

void cNCarPhysicsComponent::getLinearVelocity(Vector4& velocity)
{
    velocity = chassis ? toVector(chassis->getLinearVelocity()) : Vector4();
}

void cNCarPhysicsComponent::getForward(Vector4& forward)
{
    forward = chassis ? toVector(chassis->getGlobalOrientation().getColumn(0)) : Vector4(1.0f, 0.0f, 0.0f, 0.0f);
}

void cNCarPhysicsComponent::getPosition(Vector4& position)
{
    position = chassis ? toVector(chassis->getGlobalPosition()) : Vector4();
}

// Writes the body axes as rows, the reverse of fromRows, so the result can be passed straight to
// setPose or setOrientation.
void cNCarPhysicsComponent::getRotation(Vector4 rows[3])
{
    if (!rows) return;
    NxMat33 r = chassis ? chassis->getGlobalOrientation() : NxMat33();
    for (int i = 0; i < 3; ++i) rows[i] = toVector(r.getColumn(i));
}

// Puts the car at its start pose, at rest. The body is frozen and disabled is set, so step does
// nothing, not even run the script, until resolve has cleared both. The torques on the wheel
// shapes and the recorded spin and slip go to zero with the velocities, so no earlier motion
// carries over.
void cNCarPhysicsComponent::resetPose()
{
    if (!chassis) return;
    clearDebugLines();
    chassis->raiseBodyFlag(NX_BF_FROZEN);
    NxMat34 pose;
    pose.M = startRotation;
    pose.t = startPosition;
    chassis->setGlobalPose(pose);
    chassis->setLinearVelocity(NxVec3());
    chassis->setLinearMomentum(NxVec3());
    chassis->setAngularVelocity(NxVec3());
    chassis->setAngularMomentum(NxVec3());
    for (uint32_t i = 0; i < NUM_WHEELS; ++i) {
        if (wheels[i]) {
            wheels[i]->setBrakeTorque(0.0f);
            wheels[i]->setMotorTorque(0.0f);
        }
        records[i].spinAngle = 0.0f;
        records[i].rotationSpeed = 0.0f;
        records[i].lateralSlip = 0.0f;
        records[i].longitudalSlip = 0.0f;
    }
    disabled = 1;
}

void cNCarPhysicsComponent::getAngularVelocity(Vector4& velocity)
{
    velocity = chassis ? toVector(chassis->getAngularVelocity()) : Vector4();
}

// An unset position or missing rows end external control instead of moving the car. A full pose
// starts it, even when there is no actor yet, and step then stops copying wheel values from the
// script.
void cNCarPhysicsComponent::setPose(const Vector4& position, const Vector4 rows[3])
{
    if (anyUnset(position) || !rows) {
        externallyDriven = 0;
        return;
    }
    externallyDriven = 1;
    if (!chassis) return;
    NxMat34 pose;
    pose.M = fromRows(rows);
    pose.t = toNx(position);
    chassis->setGlobalPose(pose);
}

void cNCarPhysicsComponent::setCenterOfMass(float x, float y, float z)
{
    centreOfMass[0] = x;
    centreOfMass[1] = y;
    centreOfMass[2] = z;
    if (chassis) chassis->setCMassOffsetLocalPosition(NxVec3(x, y, z));
}

// Only create reads these, so a change after it has no effect on the existing shape.
void cNCarPhysicsComponent::setBodyDimension(float x, float y, float z)
{
    bodyDimension[0] = x;
    bodyDimension[1] = y;
    bodyDimension[2] = z;
}

void cNCarPhysicsComponent::setBodyLocalPose(float x, float y, float z)
{
    bodyLocalPose[0] = x;
    bodyLocalPose[1] = y;
    bodyLocalPose[2] = z;
    if (chassis && chassis->getNbShapes() > 0) chassis->getShapes()[0]->setLocalPosition(NxVec3(x, y, z));
}

// The test is written as a negation so that NaN is refused along with zero and negative values.
void cNCarPhysicsComponent::setWheelMass(float value)
{
    // A wheel without mass has no inverse.
    if (!(value > 0.0f)) {
        KLOG_ERR(MODULE_PHYSICS, "cNCarPhysicsComponent::setWheelMass", "wheel mass %f refused", double(value));
        return;
    }
    if (!chassis || !differs(value, wheelMass)) {
        wheelMass = value;
        return;
    }
    wheelMass = value;
    for (NxWheelShape* wheel : wheels)
        if (wheel) wheel->setInverseWheelMass(1.0f / value);
}

void cNCarPhysicsComponent::setWheelRadius(float value)
{
    if (!differs(value, wheelRadius)) return;
    wheelRadius = value;
    for (NxWheelShape* wheel : wheels)
        if (wheel) wheel->setRadius(value);
}

void cNCarPhysicsComponent::setWheelbase(float value)
{
    if (!differs(value, wheelbase)) return;
    wheelbase = value;
    positionWheels(0, 3);
}

void cNCarPhysicsComponent::setTrackFront(float value)
{
    if (!differs(value, trackFront)) return;
    trackFront = value;
    positionWheels(0, 1);
}

void cNCarPhysicsComponent::setTrackRear(float value)
{
    if (!differs(value, trackRear)) return;
    trackRear = value;
    positionWheels(2, 3);
}

// Serves one axle: first is 0 for the front pair or 2 for the rear pair. The spring comes before
// the damper in NxSpringDesc, the other way round than in tSuspension.
void cNCarPhysicsComponent::applySuspension(uint32_t first, const tSuspension& s)
{
    for (uint32_t i = first; i < first + 2; ++i) {
        if (!wheels[i]) continue;
        wheels[i]->setSuspension(NxSpringDesc(s.spring, s.damper, s.targetValue));
        wheels[i]->setSuspensionTravel(s.travel);
    }
}

void cNCarPhysicsComponent::setSuspensionFront(float damper, float spring, float targetValue, float travel)
{
    // The fields are not in the order of the arguments: travel comes before targetValue in the
    // struct. The shapes are touched only when a value differs; before create the values are just
    // kept for it.
    tSuspension s = {damper, spring, travel, targetValue};
    bool changed = differs(s.damper, suspensionFront.damper) || differs(s.spring, suspensionFront.spring) ||
                   differs(s.travel, suspensionFront.travel) || differs(s.targetValue, suspensionFront.targetValue);
    suspensionFront = s;
    if (chassis && changed) applySuspension(0, s);
}

void cNCarPhysicsComponent::setSuspensionRear(float damper, float spring, float targetValue, float travel)
{
    tSuspension s = {damper, spring, travel, targetValue};
    bool changed = differs(s.damper, suspensionRear.damper) || differs(s.spring, suspensionRear.spring) ||
                   differs(s.travel, suspensionRear.travel) || differs(s.targetValue, suspensionRear.targetValue);
    suspensionRear = s;
    if (chassis && changed) applySuspension(2, s);
}

// The four tire setters share one path: a curve that PhysX finds invalid is logged and dropped,
// leaving the old one in force. A valid one goes into the descriptors and the records of both
// wheels of the axle and reaches the shapes in the next step, after division by the stiffness
// divider.
void cNCarPhysicsComponent::setLateralTireFunctionFront(float extremumSlip, float extremumValue, float asymptoteSlip,
                                                        float asymptoteValue, float stiffness)
{
    NxTireFunctionDesc f = tire(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, stiffness);
    if (!checkTire(f, "cNCarPhysicsComponent::setLateralTireFunctionFront")) return;
    for (uint32_t i = 0; i < 2; ++i) records[i].lateral = lateralDesc[i] = f;
    drawTireCurves(0, true);
}

void cNCarPhysicsComponent::setLateralTireFunctionRear(float extremumSlip, float extremumValue, float asymptoteSlip,
                                                       float asymptoteValue, float stiffness)
{
    NxTireFunctionDesc f = tire(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, stiffness);
    if (!checkTire(f, "cNCarPhysicsComponent::setLateralTireFunctionRear")) return;
    for (uint32_t i = 2; i < 4; ++i) records[i].lateral = lateralDesc[i] = f;
    drawTireCurves(2, true);
}

void cNCarPhysicsComponent::setLongitudalTireFunctionFront(float extremumSlip, float extremumValue, float asymptoteSlip,
                                                           float asymptoteValue, float stiffness)
{
    NxTireFunctionDesc f = tire(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, stiffness);
    if (!checkTire(f, "cNCarPhysicsComponent::setLongitudalTireFunctionFront")) return;
    for (uint32_t i = 0; i < 2; ++i) records[i].longitudal = longitudalDesc[i] = f;
    drawTireCurves(0, false);
}

void cNCarPhysicsComponent::setLongitudalTireFunctionRear(float extremumSlip, float extremumValue, float asymptoteSlip,
                                                          float asymptoteValue, float stiffness)
{
    NxTireFunctionDesc f = tire(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, stiffness);
    if (!checkTire(f, "cNCarPhysicsComponent::setLongitudalTireFunctionRear")) return;
    for (uint32_t i = 2; i < 4; ++i) records[i].longitudal = longitudalDesc[i] = f;
    drawTireCurves(2, false);
}

void cNCarPhysicsComponent::setLateralTireChangeFront(uint8_t changingParameter, float multiplier, float maxSpeed)
{
    lateralTireChangeFront = {multiplier, maxSpeed, changingParameter};
}

void cNCarPhysicsComponent::setLateralTireChangeRear(uint8_t changingParameter, float multiplier, float maxSpeed)
{
    lateralTireChangeRear = {multiplier, maxSpeed, changingParameter};
}

void cNCarPhysicsComponent::setLinearVelocity(const Vector4& velocity)
{
    if (!chassis) return;
    chassis->setLinearVelocity(toNx(velocity));
    if (chassis->getNbShapes() > 0) chassis->getShapes()[0]->setSkinWidth(0.16f);
}

// Starts a period in which step sets this velocity again and again until OVERRIDE_TIME has passed.
// The actor's limit is set to the vector's length, since a lower limit would cut the speed: (0, 3,
// 4) needs 5.
void cNCarPhysicsComponent::setAngularVelocityOverride(const Vector4& velocity)
{
    angularOverride[0] = velocity.x;
    angularOverride[1] = velocity.y;
    angularOverride[2] = velocity.z;
    overrideStart = kernelTime();
    if (chassis) chassis->setMaxAngularVelocity(toNx(velocity).magnitude());
}

void cNCarPhysicsComponent::setDominanceGroup(uint8_t group)
{
    if (chassis) chassis->setDominanceGroup(group);
}

void cNCarPhysicsComponent::setOrientation(const Vector4 rows[3])
{
    if (chassis && rows) chassis->setGlobalOrientation(fromRows(rows));
}

void cNCarPhysicsComponent::setWheelContactPosition(NxWheelShape* wheelShape, const NxVec3& point, const NxVec3& normal,
                                                    float force, float lateralSlip, float longitudinalSlip)
{
    uint32_t wheel = 0;
    while (wheel < NUM_WHEELS && wheels[wheel] != wheelShape) ++wheel;
    const uint32_t wheelID = wheel;
    if (!KCHECK(MODULE_PHYSICS, "cNCarPhysicsComponent::setWheelContactPosition", wheelID < 4)) return;
    tWheel& r = records[wheel];
    r.contactPoint[0] = point.x;
    r.contactPoint[1] = point.y;
    r.contactPoint[2] = point.z;
    r.lateralSlip = lateralSlip;
    r.longitudalSlip = longitudinalSlip;
    r.contactForce = force;
    r.hasContact = 1;
    if (IIntermediateLineObject* lines = debugRender.get() ? debugLines[wheel][0] : nullptr) {
        const float length = std::isnan(force) ? 0.1f : std::clamp(force * 0.001f, 0.1f, 1000.0f);
        lines->addLine(
            Vector4(point.x, point.y, point.z, 0.0f),
            Vector4(point.x + normal.x * length, point.y + normal.y * length, point.z + normal.z * length, 0.0f));
    }
}

void cNCarPhysicsComponent::drawTireCurves(uint32_t firstWheel, bool lateral)
{
    if (!tireRender.get()) return;
    for (uint32_t w = firstWheel; w < firstWheel + 2 && w < NUM_WHEELS; ++w) {
        IIntermediateLineObject* curve = tireCurves[w][lateral ? 1 : 0];
        if (!curve) continue;
        curve->clear();
        const NxTireFunctionDesc& f = lateral ? records[w].lateral : records[w].longitudal;
        // The curve runs in three parts. Up to the extremum t + t*t - t*t*t rises from 0 to 1 and
        // arrives with zero slope, so t = 0.5 gives 0.625 of extremumValue. From there 3*t*t -
        // 2*t*t*t blends smoothly to asymptoteValue, and beyond asymptoteSlip the value is
        // constant.
        const auto value = [&f](float slip) {
            if (slip < f.extremumSlip) {
                const float t = slip / f.extremumSlip;
                return (t + t * t - t * t * t) * f.extremumValue;
            }
            if (slip < f.asymptoteSlip) {
                const float t = (slip - f.extremumSlip) / (f.asymptoteSlip - f.extremumSlip);
                return (3.0f * t * t - 2.0f * t * t * t) * (f.asymptoteValue - f.extremumValue) + f.extremumValue;
            }
            return f.asymptoteValue;
        };
        Vector4 last(0.0f, value(0.0f), 0.0f, 0.0f);
        for (uint32_t i = 1; i < 250; ++i) {
            const float slip = float(i) * 0.008f * f.asymptoteSlip;
            const Vector4 next(slip, value(slip), 0.0f, 0.0f);
            curve->addLine(last, next);
            last = next;
        }
    }
}

void cNCarPhysicsComponent::makeDebugLines()
{
    if (IIntermediateRender* tires = tireRender.acquire("TireFunctionIntermediateRender"); tireRender.takeMade()) {
        static const float colours[2][3] = {{1, 1, 0}, {1, 0, 1}};
        for (auto& wheel : tireCurves)
            for (uint32_t k = 0; k < 2; ++k)
                if ((wheel[k] = tires->addLineObject()) != nullptr)
                    wheel[k]->setColor(colours[k][0], colours[k][1], colours[k][2], 1.0f);
        for (uint32_t first : {0u, 2u})
            for (bool lateral : {false, true}) drawTireCurves(first, lateral);
    }
    IIntermediateRender* render = debugRender.acquire("CarPhysicsIntermediateRender");
    if (!debugRender.takeMade()) return;
    static const float colours[DEBUG_LISTS_PER_WHEEL][3] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 0}, {0, 1, 0}};
    for (auto& wheel : debugLines)
        for (uint32_t k = 0; k < DEBUG_LISTS_PER_WHEEL; ++k)
            if ((wheel[k] = render->addLineObject()) != nullptr)
                wheel[k]->setColor(colours[k][0], colours[k][1], colours[k][2], 1.0f);
}

void cNCarPhysicsComponent::clearDebugLines()
{
    if (!debugRender.get()) return;
    for (auto& wheel : debugLines)
        for (IIntermediateLineObject* lines : wheel)
            if (lines) lines->clear();
}

// Has to run before the steps of a pass: it resets what onContact then collects, namely the
// car-touch flag and the script's contact counts, and drops car contacts that have grown too old.
void cNCarPhysicsComponent::preStep()
{
    // A pass shows the contacts of its own steps.
    clearDebugLines();
    // The flag tells of this pass's touches, bound to a script or not.
    touchedCar = 0;
    if (bound) {
        *named.nContactPosition = 0;
        if (int32_t* n = intValue("nContactObjets")) *n = 0;
        if (int32_t* n = intValue("nDynamicContactObjets")) *n = 0;
    }
    expireContactData();
}

// Runs one physics step for the car in a fixed order: derive wheel values from the last contacts,
// publish them, run the script, take its orders back, then load the actor and the wheels. The
// contact flags are cleared last, ready for the simulation that follows. The float argument is not
// used; the length of a step is STEP.
void cNCarPhysicsComponent::step(float)
{
    if (disabled || !chassis) return;
    const NxMat33 rotation = chassis->getGlobalOrientation();
    const NxVec3 velocity = chassis->getLinearVelocity();
    // The velocity in body space: the rotation's columns are the body axes.
    const NxVec3 bodyVelocity(rotation.getColumn(0).dot(velocity), rotation.getColumn(1).dot(velocity),
                              rotation.getColumn(2).dot(velocity));
    // Only x and z count, so motion along the body's own y axis does not add to the speed: a body
    // velocity of (3, 1, 4) gives 5.
    if (bound) *named.velocity = std::sqrt(bodyVelocity.x * bodyVelocity.x + bodyVelocity.z * bodyVelocity.z);

    for (uint32_t i = 0; i < NUM_WHEELS; ++i) {
        if (!wheels[i]) continue;
        tWheel& r = records[i];
        float boost = std::fabs(r.lateralSlip);
        // NaN fails both comparisons below and would enter spinAngle, which is a running sum and
        // would not recover until resetPose.
        if (std::isnan(boost)) boost = 0.0f;
        boost = boost < 0.0f ? 0.0f : (boost > r.lateral.asymptoteSlip ? r.lateral.asymptoteSlip : boost);
        // Sideways slip adds to the axle's speed by way of slipMultiplier. A slip of -0.6 with
        // asymptoteSlip 0.49 is limited to 0.49; with a multiplier of 2 and an axle speed of 30
        // the result is 30.98.
        r.rotationSpeed = wheels[i]->getAxleSpeed() + r.slipMultiplier * boost;
        r.spinAngle += r.rotationSpeed * STEP;
        if (r.rotationSpeed > 0.2f && r.longitudalSlip < -0.1f) r.spinAngle -= r.longitudalSlip;
        if (r.rotationSpeed < -0.2f && r.longitudalSlip > 0.1f) r.spinAngle += r.longitudalSlip;
        // Negative while the tire is below its lateral peak and positive past it: a slip of 0.4
        // with extremumSlip 0.3 and asymptoteSlip 1 gives 0.1.
        r.wheelSlip = (std::fabs(r.lateralSlip) - r.lateral.extremumSlip) / r.lateral.asymptoteSlip;
        // Sideways the tire is still below its peak, but its longitudinal slip is past the
        // asymptote; 0 then reports it as being at the limit instead of below.
        if (r.wheelSlip < 0.0f &&
            (std::fabs(r.longitudalSlip) - r.longitudal.asymptoteSlip) / r.longitudal.asymptoteSlip > 0.0f)
            r.wheelSlip = 0.0f;
    }

    if (bound) {
        for (uint32_t i = 0; i < NUM_WHEELS; ++i) {
            const tWheel& r = records[i];
            *named.rotationSpeed[i] = r.rotationSpeed;
            *named.lateralSlip[i] = r.lateralSlip;
            *named.longitudalSlip[i] = r.longitudalSlip;
            *named.wheelSlip[i] = r.wheelSlip;
            *named.contactForce[i] = r.contactForce;
            *named.haveContact[i] = r.hasContact ? 1 : 0;
        }
        NxVec3 p = chassis->getGlobalPosition();
        named.worldPosition[0] = p.x;
        named.worldPosition[1] = p.y;
        named.worldPosition[2] = p.z;
        for (int row = 0; row < 3; ++row) {
            NxVec3 axis = rotation.getColumn(row);
            named.worldRotation[row * 3 + 0] = axis.x;
            named.worldRotation[row * 3 + 1] = axis.y;
            named.worldRotation[row * 3 + 2] = axis.z;
        }
    }
    // The car's script runs once per physics step, between what it reads
    // and what it writes.
    if (environment) {
        environment->commitChanges();
        if (scriptSystem && scriptComponent) scriptSystem->execute(scriptComponent);
    }
    // Read after the script has run, so its new torques act in this same step. Rear wheels take a
    // steer angle of 0, since the script names one only for the front. Under external control the
    // records keep what updateWheel or setSteerAngle gave them.
    if (bound && !externallyDriven) {
        for (uint32_t i = 0; i < NUM_WHEELS; ++i)
            updateWheel(*named.torque[i], *named.brakeForce[i], i < 2 ? *named.steer[i] : 0.0f,
                        *named.lateralStiffnessDivider[i], *named.longitudalStiffnessDivider[i],
                        *named.slipMultiplier[i], i);
    }
    if (bound)
        for (int k = 0; k < 3; ++k) bodyForce[k] = named.additionalForce[k];

    // PhysX does not move a sleeping body, so a car at rest would not answer to its wheels.
    if (chassis->isSleeping()) chassis->wakeUp(10000.0f);

    if (!anyUnset(angularOverride)) {
        chassis->setAngularVelocity(NxVec3(angularOverride[0], angularOverride[1], angularOverride[2]));
        // When the time is up the wheels lose their speed override, the angular override is marked
        // as unset and the script gets control again.
        if (kernelTime() - overrideStart > OVERRIDE_TIME) {
            for (NxWheelShape* wheel : wheels)
                if (wheel) wheel->setWheelFlags(wheel->getWheelFlags() & ~NxU32(NX_WF_AXLE_SPEED_OVERRIDE));
            for (float& v : angularOverride) v = FLT_MAX;
            externallyDriven = 0;
        }
    } else {
        NxVec3 local(bodyForce[0], bodyForce[1], bodyForce[2]);
        // The force is given in the body's frame and has to turn with the car: if the car's x axis
        // points along world z, (100, 0, 0) becomes (0, 0, 100).
        NxVec3 world = rotation * local;
        // The body origin in world space; the layer takes world positions.
        chassis->addForceAtPos(world, chassis->getGlobalPosition(), NX_FORCE, true);
    }

    for (uint32_t i = 0; i < NUM_WHEELS; ++i) {
        if (!wheels[i]) continue;
        tWheel& r = records[i];
        wheels[i]->setMotorTorque(r.motorTorque);
        // A negative brake would drive the wheel: it is taken as none.
        wheels[i]->setBrakeTorque(r.brakeTorque > 0.0f ? r.brakeTorque : 0.0f);
        wheels[i]->setSteerAngle(r.steerAngle);
        // The division works on copies: dividing the records themselves would shrink the stiffness
        // further at each step. A divider of 2 makes 5300000 into 2650000.
        NxTireFunctionDesc lateral = r.lateral, longitudal = r.longitudal;
        lateral.stiffnessFactor /= divider(r.lateralStiffnessDivider);
        longitudal.stiffnessFactor /= divider(r.longitudalStiffnessDivider);
        wheels[i]->setLateralTireForceFunction(lateral);
        wheels[i]->setLongitudalTireForceFunction(longitudal);
        // Cleared only after the script has seen it; the coming simulation sets it again for
        // wheels that touch, and resolve then reads it.
        r.hasContact = 0;
    }
}

// Keeps one record per other car: a repeated touch overwrites the earlier one and renews its time,
// so only the latest contact counts. Poses and velocities of both cars are stored as copies, so
// later motion does not change a record.
void cNCarPhysicsComponent::recordCarContact(cNCarPhysicsComponent* other, const Vector3& point)
{
    tContactData* record = nullptr;
    for (uint8_t i = 0; i < contacts.count; ++i)
        if (contacts[i].other == other) record = &contacts[i];
    if (!record) {
        // At most 255 cars between expiries: a further one is not recorded.
        tContactData blank = {};
        if (!contacts.append(blank)) return;
        record = &contacts[uint8_t(contacts.count - 1)];
    }
    auto put = [](float* out, const NxVec3& v) {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
    };
    auto putRotation = [&](float* out, const NxMat33& m) {
        for (int c = 0; c < 3; ++c) put(out + c * 3, m.getColumn(c));
    };
    NxActor* otherChassis = other->getActor();
    record->other = other;
    put(record->point, NxVec3(point.x, point.y, point.z) - chassis->getCMassLocalPosition());
    put(record->ownPosition, chassis->getGlobalPosition());
    putRotation(record->ownOrientation, chassis->getGlobalOrientation());
    put(record->otherPosition, otherChassis ? otherChassis->getGlobalPosition() : NxVec3());
    putRotation(record->otherOrientation, otherChassis ? otherChassis->getGlobalOrientation() : NxMat33());
    put(record->ownLinearVelocity, chassis->getLinearVelocity());
    put(record->ownAngularVelocity, chassis->getAngularVelocity());
    put(record->otherLinearVelocity, otherChassis ? otherChassis->getLinearVelocity() : NxVec3());
    put(record->otherAngularVelocity, otherChassis ? otherChassis->getAngularVelocity() : NxVec3());
    record->time = (physics ? physics->getPhysicsTime() : kernelTime()) - contactClockBase;
}

// Puts the object at the front of an array that the script's values point to, and leaves out one
// already there. With count 2, allocated 2 and {A, B}, a new C grows the array to 3 and gives {C,
// A, B} with count 3. If one of the names is missing, nothing changes.
void cNCarPhysicsComponent::addContactObject(IObject* object)
{
    int32_t* count = intValue("nContactObjets");
    int32_t* allocated = intValue("nAllocatedContactObjects");
    if (!count || !allocated || !environment->hasParameter("contactObjects")) return;
    void* arraySlot = environment->fieldAddress<IObject**>("contactObjects", "cNCarPhysicsComponent::onContact");
    if (!arraySlot) return;
    IObject** array = nullptr;
    std::memcpy(&array, arraySlot, sizeof(array));
    // Counts the script may have left inconsistent are read within the array.
    int32_t capacity = array ? (*allocated > 0 ? *allocated : 0) : 0;
    int32_t n = *count < 0 ? 0 : (*count > capacity ? capacity : *count);
    for (int32_t i = 0; i < n; ++i)
        if (array[i] == object) return;
    ++n;
    // n is at most capacity + 1, so growing by one is enough. realloc means the array must come
    // from the malloc family; on failure the old block stays valid and both counts are unchanged.
    if (n > capacity) {
        int32_t grown = capacity == 0 ? 1 : capacity + 1;
        auto* bigger = static_cast<IObject**>(std::realloc(array, sizeof(IObject*) * size_t(grown)));
        if (!bigger) {
            KLOG_ERR(MODULE_PHYSICS, "cNCarPhysicsComponent::onContact", "out of memory for the contact objects");
            return;
        }
        array = bigger;
        *allocated = grown;
        std::memcpy(arraySlot, &array, sizeof(array));
    }
    std::memmove(array + 1, array, sizeof(IObject*) * size_t(n - 1));
    array[0] = object;
    *count = n;
}

// Takes one contact report. Another car is recorded whether or not a script is bound; everything
// after the bound test only feeds the script. Slot 0 holds the newest contact.
void cNCarPhysicsComponent::onContact(IPhysicsComponent* other, uint32_t, const Vector3& point,
                                      const Vector3& normal, float force)
{
    if (!chassis) return;
    bool otherIsCar = other && other->classId == ClassID::PHYSICS_CAR_COMPONENT;
    if (otherIsCar) {
        touchedCar = 1;
        recordCarContact(static_cast<cNCarPhysicsComponent*>(other), point);
    }
    if (!bound) return;

    int32_t n = *named.nContactPosition;
    // The count lives in script memory, so it is brought into 0 to 4 before use. The slots then
    // move up by one, starting from the back, because starting at slot 1 would copy slot 0 into
    // all of them; the content of slot 3 is dropped.
    n = n < 0 ? 0 : (n > 4 ? 4 : n);
    for (int slot = 3; slot > 0; --slot) {
        std::memcpy(named.contactPosition[slot], named.contactPosition[slot - 1], 3 * sizeof(float));
        std::memcpy(named.contactNormal[slot], named.contactNormal[slot - 1], 3 * sizeof(float));
        std::memcpy(named.contactForces[slot], named.contactForces[slot - 1], 3 * sizeof(float));
    }
    if (n < 4) ++n;
    *named.nContactPosition = n;
    NxVec3 velocity = chassis->getLinearVelocity();
    NxVec3 direction = velocity;
    direction.normalize();
    named.contactPosition[0][0] = point.x;
    named.contactPosition[0][1] = point.y;
    named.contactPosition[0][2] = point.z;
    named.contactNormal[0][0] = -direction.x;
    named.contactNormal[0][1] = -direction.y;
    named.contactNormal[0][2] = -direction.z;
    // The report gives the force's size, which acts along the contact's
    // normal; without one the slot takes the car's momentum.
    NxVec3 pushed = force != 0.0f ? NxVec3(normal.x, normal.y, normal.z) * force : velocity * chassis->getMass();
    // A force of 500 along (0, 1, 0) gives (0, 500, 0); a report with force 0 from a car of mass
    // 1200 moving at (10, 0, 0) gives (12000, 0, 0).
    named.contactForces[0][0] = pushed.x;
    named.contactForces[0][1] = pushed.y;
    named.contactForces[0][2] = pushed.z;

    if (!environment) return;
    // The classId test has to come before the cast, which checks nothing itself. The counter
    // counts reports, not objects: the same object touched twice adds 2 here but appears once in
    // contactObjects.
    if (!otherIsCar && other && other->classId == ClassID::PHYSICS_GEOMETRY_COMPONENT &&
        static_cast<cNGeometryPysicsComponent*>(other)->isDynamic()) {
        if (int32_t* nDynamic = intValue("nDynamicContactObjets")) ++*nDynamic;
    }
    IObject* object = other ? other->getObject() : nullptr;
    if (object) addContactObject(object);
}

// Moves the drawn objects to the simulated pose. The actor is only read, apart from lifting the
// freeze that resetPose put on, after which the car takes part again from the next step. Without
// an actor there is nothing to place, and the result still counts as valid.
bool cNCarPhysicsComponent::resolve()
{
    if (!chassis) {
        valid = 1;
        return true;
    }
    if (disabled) {
        for (tWheel& r : records) r.lateralSlip = r.longitudalSlip = 0.0f;
        if (chassis->readBodyFlag(NX_BF_FROZEN)) {
            chassis->clearBodyFlag(NX_BF_FROZEN);
            disabled = 0;
        }
    }
    const NxVec3 p = chassis->getGlobalPosition();
    const NxMat33 R = chassis->getGlobalOrientation();
    speed = chassis->getLinearVelocity().magnitude();
    const NxVec3 bodyY = R.getColumn(1);
    NxVec3 c = p + bodyY * bodyLocalPose[1];
    const bool overriding = kernelTime() - overrideStart <= OVERRIDE_TIME;

    for (uint32_t i = 0; i < NUM_WHEELS; ++i) {
        if (!wheels[i]) continue;
        const tWheel& r = records[i];
        NxMat34 pose = wheels[i]->getGlobalPose();
        const NxVec3 w = pose.t;
        const NxVec3 wheelY = pose.M.getColumn(1);
        // On the ground the wheel is moved along its y axis until it stands on the contact point:
        // shape at 1.0, ground at 0.5 and radius 0.35 give -0.15, so the centre is at 0.85 when
        // upright. In the air it hangs down by the full suspension travel.
        NxVec3 centre = r.hasContact ? w + wheelY * (r.contactPoint[1] - w.y + wheelRadius)
                                     : w - wheelY * wheels[i]->getSuspensionTravel();
        const float steer = overriding ? wheels[i]->getSteerAngle() : r.steerAngle;
        const Matrix3 W(toVector3(pose.M.getColumn(0)), toVector3(pose.M.getColumn(1)),
                        toVector3(pose.M.getColumn(2)));
        // The brake takes the steering but not the spin, so it turns with the wheel and does not
        // roll.
        Matrix3 brake = W * Matrix3::rotationY(1.5707963f) * Matrix3::rotationY(steer);
        Matrix3 wheelRotation = brake * Matrix3::rotationZ(r.spinAngle);
        // Scales to the diameter, 0.7 for a radius of 0.35, which suits objects modelled with size
        // 1. This must follow the products above; scaling brake first would scale the wheel twice.
        const float size = 2.0f * wheelRadius;
        for (Vector3& column : wheelRotation.col) column = column * size;
        for (Vector3& column : brake.col) column = column * size;

        float limit = 0.0f;
        if (bound) limit = i < 2 ? *named.wheelLimitYFront : *named.wheelLimitYRear;
        // Height of the wheel centre over the drawn body's centre, along the body's y axis. With a
        // limit of 0.1 and a height of 0.25 the drawn body is raised by 0.15, and the following
        // wheels are measured against the raised body, while the actor stays where it is. Without
        // a bound script the limit is 0.
        const float height = bodyY.dot(centre - c);
        if (height > limit) c += bodyY * (height - limit);

        const Vector3 at = toVector3(centre);
        // A parent takes the position and its children only their rotations; a wheel without a
        // parent gets both.
        if (!wheelParents[i]) {
            setTransform(wheelObjects[i], &at, &wheelRotation);
        } else {
            setTransform(wheelParents[i], &at, nullptr);
            setTransform(wheelObjects[i], nullptr, &wheelRotation);
            setTransform(brakeObjects[i], nullptr, &brake);
        }
        // These objects lie under the wheel at the height of the last contact, even while the
        // wheel is in the air.
        const Vector3 ground(centre.x, r.contactPoint[1], centre.z);
        for (uint32_t k = 0; k < wheelContactObjects[i].count; ++k)
            setTransform(wheelContactObjects[i][k], &ground, nullptr);
    }
    const Vector3 at = toVector3(c);
    const Matrix3 rotation(toVector3(R.getColumn(0)), toVector3(R.getColumn(1)), toVector3(R.getColumn(2)));
    setTransform(chassisObject, &at, &rotation);
    valid = 1;
    return true;
}

cBase* createCarPhysicsComponent()
{
    return new cNCarPhysicsComponent;
}
