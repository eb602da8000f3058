/*
 * Changes contacts between listed shapes while the SDK solves them. Two parallel lists hold the
 * shapes and their flag words; components and actors enter or leave them through the shapes of
 * their actor. For a contact, onContactConstraint looks up both shapes and hands each match to
 * modifySide, which can push the actors, move the contact point or have the contact dropped. An
 * index must mean the same shape in both lists, so whatever adds or erases an entry touches both.
 */
#include "physics/physx/nphysicscontactmodify.h"

#include <cmath>

#include "implementation/kernel/classid.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/iphysicscomponent.h"
#include "physics/physx/ncarphysicscomponent.h"
#include "physics/physx/ngeometryphysicscomponent.h"

// Null means nothing can be listed: a null component, or one of another class, fails the
// assertion. The class id check is what makes the static_cast at the end valid.
NxActor* cNPhysicsContactModify::actorOf(IPhysicsComponent* component, const char* method)
{
    // A car is listed by its chassis actor.
    if (component && component->classId == ClassID::PHYSICS_CAR_COMPONENT)
        if (auto* car = dynamic_cast<cNCarPhysicsComponent*>(component)) return car->getActor();
    if (!component || component->classId != ClassID::PHYSICS_GEOMETRY_COMPONENT) {
        KASSERT_FAILED(MODULE_PHYSICS, method);
        return nullptr;
    }
    return static_cast<cNGeometryPysicsComponent*>(component)->getActor();
}

uint32_t cNPhysicsContactModify::getFlags(const NxShape* shape) const
{
    int64_t i = shapes.find(shape);
    return i < 0 ? 0u : flagWords[uint32_t(i)];
}

void cNPhysicsContactModify::addPhysicsComponent(uint32_t flags, IPhysicsComponent* component)
{
    NxActor* actor = actorOf(component, "cNPhysicsContactModify::addPhysicsComponent");
    if (!actor) return;
    NxShape* const* actorShapes = actor->getShapes();
    for (NxU32 s = 0; s < actor->getNbShapes(); ++s) {
        int64_t i = shapes.find(actorShapes[s]);
        if (i >= 0) {
            // A shape has one entry at most: adding 0x04 and later 0x08 leaves a single flag word
            // of 0x0C.
            flagWords[uint32_t(i)] |= flags;
        } else if (!shapes.append(actorShapes[s]) || !flagWords.append(flags)) {
            // When the shape went in but its flags did not, the shape is taken out again to keep
            // both lists equally long.
            if (shapes.count > flagWords.count) shapes.eraseKeepingOrder(shapes.count - 1);
            KLOG_ERR(MODULE_PHYSICS, "cNPhysicsContactModify::addPhysicsComponent", "shape list is full");
        }
    }
}

// An entry lives as long as a flag is left: clearing 0x08 from 0x0C keeps it with 0x04, and
// clearing 0x04 as well erases it.
void cNPhysicsContactModify::clearFlags(const NxShape* shape, uint32_t flags)
{
    for (uint32_t i = 0; i < shapes.count;) {
        if (shapes[i] != shape) {
            ++i;
            continue;
        }
        flagWords[i] &= ~flags;
        if (flagWords[i] != 0) {
            ++i;
            continue;
        }
        // The last entry takes the place; the same index is looked at again.
        shapes.eraseSwappingLast(i);
        flagWords.eraseSwappingLast(i);
    }
}

void cNPhysicsContactModify::removeComponent(uint32_t flags, IPhysicsComponent* component)
{
    NxActor* actor = actorOf(component, "cNPhysicsContactModify::removeComponent");
    if (!actor) return;
    NxShape* const* actorShapes = actor->getShapes();
    for (NxU32 s = 0; s < actor->getNbShapes(); ++s) clearFlags(actorShapes[s], flags);
}

void cNPhysicsContactModify::removeActor(const NxActor& actor)
{
    NxShape* const* actorShapes = actor.getShapes();
    // With all bits cleared the flag word becomes 0, which is what makes clearFlags erase the
    // entry.
    for (NxU32 s = 0; s < actor.getNbShapes(); ++s) clearFlags(actorShapes[s], 0xFFFFFFFF);
}

// Applies the flags of one listed shape, where side is its place in the pair, 0 or 1. False asks
// the SDK to drop the contact, which PUSH_OTHER does even when the other actor is static and gets
// no force.
bool cNPhysicsContactModify::modifySide(const NxShape* own, const NxShape* other, uint32_t flags, int side,
                                        NxU32& changeFlags, NxContactCallbackData& data)
{
    bool keep = true;
    NxActor& ownActor = own->getActor();
    NxActor& otherActor = other->getActor();
    if (flags & (PUSH_OTHER | PUSH_SELF)) {
        NxVec3 a = ownActor.getGlobalPosition();
        NxVec3 b = otherActor.getGlobalPosition();
        // Points horizontally from the other actor to own, so the negative PUSH_OTHER_FACTOR
        // drives the other away and the positive PUSH_SELF_FACTOR drives own away.
        NxVec3 direction(a.x - b.x, 0.0f, a.z - b.z);
        direction.normalize();
        float magnitude = data.error.magnitude();
        // NaN would pass both comparisons below and end up in the force. Capped at 0.15, the push
        // on the other actor is at most 82500 strong.
        if (std::isnan(magnitude)) magnitude = 0.0f;
        if (magnitude > MAX_PUSH_ERROR) magnitude = MAX_PUSH_ERROR;
        if (magnitude < 0.0f) magnitude = 0.0f;
        if (flags & PUSH_OTHER) {
            if (otherActor.isDynamic()) otherActor.addForce(direction * (magnitude * PUSH_OTHER_FACTOR), NX_FORCE, true);
            keep = false;
        }
        if ((flags & PUSH_SELF) && otherActor.getDominanceGroup() == 2 && ownActor.isDynamic())
            ownActor.addForce(direction * (magnitude * PUSH_SELF_FACTOR), NX_FORCE, true);
    }
    // Lifting and flattening are meant for a car against another car. Against
    // the static world (road, kerbs, barriers) a lifted contact changes how a
    // chassis scraping a barrier slides along it, and on the sample tracks it
    // leaves AI cars caught on the barriers' seams: those contacts stay as they are.
    const bool againstMoving = otherActor.isDynamic();
    if ((flags & LIFT_CONTACT) && againstMoving) {
        NxVec3& local = side == 0 ? data.localpos0 : data.localpos1;
        // The sign depends on which end is touched: with a matrix element of 0.1, a contact at z =
        // -2 gets y = 0.14 and one at z = 2 gets -0.14.
        float factor = local.z < 0.0f ? 1.4f : -1.4f;
        local.y = factor * own->getGlobalPose().M.m[1][2];
        // The SDK takes over only the fields marked here.
        changeFlags |= side == 0 ? NX_CCC_LOCALPOS0 : NX_CCC_LOCALPOS1;
    }
    if ((flags & ZERO_TARGET_Y) && againstMoving) {
        data.target.y = 0.0f;
        changeFlags |= NX_CCC_TARGET;
    }
    return keep;
}

bool cNPhysicsContactModify::onContactConstraint(NxU32& changeFlags, const NxShape* shape0, const NxShape* shape1,
                                                 NxU32, NxU32, NxContactCallbackData& data)
{
    if (!shape0 || !shape1) return true;
    bool result = true;
    bool clear0 = false, clear1 = false;
    for (uint32_t i = 0; i < shapes.count; ++i) {
        const uint32_t flags = flagWords[i];
        if (shapes[i] == shape0) {
            // Either side can drop the contact, and &= still runs the second side after the first
            // returned false.
            result &= modifySide(shape0, shape1, flags, 0, changeFlags, data);
            if (flags & PUSH_OTHER_ONCE) clear0 = true;
        }
        if (shapes[i] == shape1) {
            result &= modifySide(shape1, shape0, flags, 1, changeFlags, data);
            if (flags & PUSH_OTHER_ONCE) clear1 = true;
        }
    }
    // PUSH_OTHER lasts for one call here: 0x18 becomes 0x10, so the entry stays listed without the
    // push.
    if (clear0) clearFlags(shape0, PUSH_OTHER);
    if (clear1) clearFlags(shape1, PUSH_OTHER);
    return result;
}
