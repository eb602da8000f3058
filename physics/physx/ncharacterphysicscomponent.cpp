/*
 * Drives a PhysX capsule controller from velocities gathered during the frame and writes the
 * outcome to the owner's transform. create() builds the controller from the stored dimensions,
 * move() and addVelocity() fill an accumulator, and resolve() spends it: it moves the controller,
 * probes the wall ahead, reports to the script environment, empties the accumulator and sets the
 * owner on the ground. The owner has to be given with setObject() before insert(), since the
 * dependency link runs between the two.
 */
#include "physics/physx/ncharacterphysicscomponent.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "physics/physx/nphysics.h"

namespace {

// Collision groups 0, 1 and 2 stop the wall probes; only group 2 is ground.
constexpr NxU32 WALL_GROUPS = 7;
// Bit n selects collision group n: 7 is 1 + 2 + 4 for groups 0, 1 and 2, and 4 is group 2 alone.
constexpr NxU32 GROUND_GROUPS = 4;
constexpr NxU32 ACTIVE_GROUPS = 0xFFFF;
constexpr NxF32 MIN_MOVE = 0.001f;
// The ray that finds the wall's top starts this far past its face, so that it lands on the top
// instead of grazing the front.
constexpr float WALL_PROBE_AHEAD = 0.1f;

} // namespace

cNCharacterPhysicsComponent::cNCharacterPhysicsComponent()
{
    classId = ClassID::PHYSICS_CHARACTER_COMPONENT;
}

cNCharacterPhysicsComponent::~cNCharacterPhysicsComponent()
{
    // The service steps and resolves what is registered with it; a deleted
    // character must not stay on its list.
    if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) physics->removeComponent(this);
}

void cNCharacterPhysicsComponent::insert(cDependencyGraph* graph, int32_t value)
{
    if (graph && object) graph->addLink(this, object, uint8_t(value), 0);
}

void cNCharacterPhysicsComponent::remove(cDependencyGraph* graph)
{
    if (graph && object) graph->removeLink(this, object);
}

void cNCharacterPhysicsComponent::setObject(IObject* owner)
{
    object = owner;
    // Cached once, so resolve() writes to the transform the owner had at this moment.
    transform = owner ? owner->getTransform() : nullptr;
}

void cNCharacterPhysicsComponent::bindEnvironment(cScriptSystem*, IScriptComponent* scriptComponent)
{
    environment = scriptComponent ? scriptComponent->getEnvironment() : nullptr;
}

void cNCharacterPhysicsComponent::getGroupsMask(uint32_t& bits0, uint32_t& bits1, uint32_t& bits2, uint32_t& bits3)
{
    bits0 = bits1 = bits2 = bits3 = 0xFFFFFFFF;
}

void cNCharacterPhysicsComponent::create(cNPhysics* physics, uint16_t)
{
    static const char* const METHOD = "cNCharacterPhysicsComponent::create";
    if (!physics) return;
    NxCapsuleControllerDesc desc;
    desc.position = NxExtendedVec3(0.0, 0.0, 0.0);
    desc.upDirection = NX_Y;
    // The setters only store the slope limit, step offset, radius and height, so they must run
    // before this point. Later only a step offset from the script reaches the controller, in
    // resolve().
    desc.slopeLimit = slopeLimit;
    desc.skinWidth = 0.1f;
    desc.stepOffset = stepOffset;
    desc.callback = nullptr;
    desc.interactionFlag = NX_INTERACTION_INCLUDE;
    desc.userData = nullptr;
    desc.radius = radius;
    desc.height = height;
    desc.climbingMode = CLIMB_CONSTRAINED;
    KASSERT(MODULE_PHYSICS, METHOD, desc.isValid());
    NxController* character = physics->createController(desc);
    KASSERT(MODULE_PHYSICS, METHOD, character != NULL);
    controller = character;
    if (controller && controller->getActor()) controller->getActor()->setGroup(ACTOR_GROUP);
    scene = physics->getScene();
}

void cNCharacterPhysicsComponent::move(const Vector3& v)
{
    // A zero vector keeps the last facing and avoids a division by zero. For example, (3, 0, 4)
    // has length 5 and gives the facing (0.6, 0, 0.8).
    if (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f) {
        float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        facing[0] = v.x / len;
        facing[1] = v.y / len;
        facing[2] = v.z / len;
    }
    addVelocity(v);
}

void cNCharacterPhysicsComponent::addVelocity(const Vector3& v)
{
    velocity[0] += v.x;
    // Gravity comes off in each call, even for a zero v. From rest, v = (0, 0, 2) leaves (0,
    // -9.81, 2), which over 0.02 s asks for a move of about (0, -0.196, 0.04).
    velocity[1] += v.y - GRAVITY;
    velocity[2] += v.z;
}

void cNCharacterPhysicsComponent::setPosition(const Vector3& p)
{
    // The owner's transform is not touched here; it follows in the next resolve().
    if (controller) controller->setPosition(NxExtendedVec3(double(p.x), double(p.y), double(p.z)));
}

bool cNCharacterPhysicsComponent::probe(const NxVec3& origin, const NxVec3& direction, NxU32 groups,
                                        NxVec3& point) const
{
    if (!scene) return false;
    NxRaycastHit hit;
    // The ray has no length limit and needs a unit direction. On a miss point keeps its old value,
    // so the callers supply their own fallback.
    if (!scene->raycastClosestShape(NxRay(origin, direction), NX_ALL_SHAPES, hit, groups, FLT_MAX, 0xFFFFFFFF,
                                    nullptr, nullptr))
        return false;
    point = hit.worldImpact;
    return true;
}

bool cNCharacterPhysicsComponent::resolve()
{
    // Without a controller there is nothing to move or to stand on.
    if (!controller) {
        valid = 1;
        return true;
    }
    auto* physics = kernelService<IPhysics>(ClassID::PHYSICS);
    // Without the service the time is zero: the controller gets no displacement, but the probes
    // and the placement below still run.
    const float dt = physics ? physics->getSimulatedTime() : 0.0f;
    const NxVec3 displacement(velocity[0] * dt, velocity[1] * dt, velocity[2] * dt);

    // The wall probe starts from this position, taken before the move, so the script hears the
    // distance as it was then.
    NxExtendedVec3 before = controller->getPosition();
    position[0] = float(before.x);
    position[1] = float(before.y);
    position[2] = float(before.z);

    if (environment) {
        float offset;
        if (environment->hasParameter("stepOffset") &&
            environment->readField("stepOffset", &offset, "cNCharacterPhysicsComponent::resolve")) {
            controller->setStepOffset(offset);
            controller->setInteraction(NX_INTERACTION_INCLUDE);
        }
    }

    NxU32 collisionFlags = 0;
    controller->move(displacement, ACTIVE_GROUPS, MIN_MOVE, collisionFlags, 1.0f, nullptr);

    // The wall in front, probed from below the centre, and its height.
    NxVec3 origin(position[0], position[1] - PROBE_HEIGHT, position[2]);
    NxVec3 ahead(facing[0], facing[1], facing[2]);
    ahead.normalize();
    // Zero also stands for no wall found; both values are written in every pass, so the script
    // keeps no stale reading.
    float distanceToWall = 0.0f, wallHeight = 0.0f;
    NxVec3 wall;
    if (probe(origin, ahead, WALL_GROUPS, wall)) {
        distanceToWall = (wall - origin).magnitude();
        // With a wall 2.0 ahead the point lies 2.1 ahead at the probe's level. The second ray
        // falls from 5 above it; a hit 1.2 above the point gives a height of 1.2, counted from
        // that level and not from the ground.
        NxVec3 probePoint = origin + ahead * (distanceToWall + WALL_PROBE_AHEAD);
        NxVec3 top;
        if (probe(probePoint + NxVec3(0.0f, PROBE_DROP, 0.0f), NxVec3(0.0f, -1.0f, 0.0f), WALL_GROUPS, top))
            wallHeight = (top - probePoint).magnitude();
    }
    if (environment) {
        if (environment->hasParameter("distanceToWall")) environment->setFloat("distanceToWall", distanceToWall);
        if (environment->hasParameter("wallHeight")) environment->setFloat("wallHeight", wallHeight);
    }

    // The velocities are spent; left in place, they would be added to those of the next pass.
    velocity[0] = velocity[1] = velocity[2] = 0.0f;

    NxExtendedVec3 after = controller->getPosition();
    position[0] = float(after.x);
    position[1] = float(after.y);
    position[2] = float(after.z);
    NxVec3 centre(position[0], position[1], position[2]);
    NxVec3 ground;
    if (!probe(centre + NxVec3(0.0f, PROBE_DROP, 0.0f), NxVec3(0.0f, -1.0f, 0.0f), GROUND_GROUPS, ground))
        ground = NxVec3(centre.x, centre.y - FALLBACK_GROUND, centre.z);
    if (transform) {
        transform->setPosition(Vector4(ground.x, ground.y, ground.z, 1.0f));
        // The axes of the placement: sideways, up, and the walking direction.
        const Vector3 up(0.0f, 1.0f, 0.0f), front(facing[0], facing[1], facing[2]);
        // The default facing (0, 0, 1) gives the sideways axis (1, 0, 0), and so an unrotated
        // owner.
        transform->setRotation(Matrix3(cross(up, front), up, front));
    }
    valid = 1;
    return true;
}

cBase* createCharacterPhysicsComponent()
{
    return new cNCharacterPhysicsComponent;
}
