/*
 * Follows Bullet's contact manifolds through a step: the user may change contacts before the
 * solve, dominance is applied after it, and touching actor pairs are then reported. Forces are
 * deferred from solveConstraints until stepFinished has run reportContacts. Reporting groups
 * manifolds by actor pair in cBtPairTable and compares the pairs with the last step's to tell
 * touches that start, continue or end. A pair's contact stream is built into the scene's shared
 * arrays when NxContactStreamIterator first reads it, and the iterator walks those arrays by
 * index.
 */
#include <algorithm>

#include "platform/physx/btphysx.h"

namespace {

// Two indices of 24 bits and the order bit take 49 bits, so the packed value needs a 64-bit
// pointer to travel in.
constexpr uintptr_t INDEX_BITS = 24;
constexpr uintptr_t INDEX_MASK = (uintptr_t(1) << INDEX_BITS) - 1;

// A shape missing from its actor's list gives the list's size, one past the last valid index.
NxU32 shapeIndex(const cBtShape& shape)
{
    const std::vector<NxShape*>& shapes = shape.actor.shapes;
    auto it = std::find(shapes.begin(), shapes.end(), &shape);
    return NxU32(it - shapes.begin());
}

bool sameNormal(const NxVec3& a, const NxVec3& b)
{
    // The limit is on the squared length, so normals match when their difference is shorter than
    // 0.001.
    return (a - b).magnitudeSquared() < 1e-6f;
}

const cBtContactStream& streamOf(const void* stream)
{
    return *static_cast<const cBtContactStream*>(stream);
}

} // namespace

// Packs both shape indices with a bit for the address order of the bodies. Indices 2 and 3, with
// shape0's body at the lower address, give (2 << 25) | (3 << 1) | 1 = 67108871. An index, unlike a
// pointer, can be checked against the shape list when it is read back.
uintptr_t packContactShapes(const cBtShape& shape0, const cBtShape& shape1)
{
    uintptr_t lowerFirst = shape0.actor.body < shape1.actor.body ? 1 : 0;
    return (uintptr_t(shapeIndex(shape0) & INDEX_MASK) << (INDEX_BITS + 1)) |
           (uintptr_t(shapeIndex(shape1) & INDEX_MASK) << 1) | lowerFirst;
}

namespace {

// The shape indices of a contact point on the sides of its manifold's
// bodies; false when the point names no shapes of theirs.
bool contactIndices(const btPersistentManifold& manifold, const btManifoldPoint& point, const cBtActor* actor0,
                    const cBtActor* actor1, NxU32& i0, NxU32& i1)
{
    auto packed = reinterpret_cast<uintptr_t>(point.m_userPersistentData);
    i0 = NxU32((packed >> (INDEX_BITS + 1)) & INDEX_MASK);
    i1 = NxU32((packed >> 1) & INDEX_MASK);
    bool lowerFirst = (packed & 1) != 0;
    // The manifold may hold the bodies in the opposite order to the one they were packed in.
    // Comparing the address order of both shows this, and the indices then change sides.
    if (lowerFirst != (manifold.getBody0() < manifold.getBody1())) std::swap(i0, i1);
    // Zero is a point with nothing packed, or two first shapes; both read as shape 0 on either
    // side.
    if (!packed) i0 = i1 = 0;
    return i0 < actor0->shapes.size() && i1 < actor1->shapes.size();
}

} // namespace

// Gives the shapes in the manifold's body order. On false, because a body has no actor or an index
// is out of range, the outputs are left untouched.
bool contactShapes(const btPersistentManifold& manifold, const btManifoldPoint& point, NxShape*& shape0,
                   NxShape*& shape1)
{
    const btCollisionObject* body0 = manifold.getBody0();
    const btCollisionObject* body1 = manifold.getBody1();
    auto* actor0 = static_cast<cBtActor*>(body0->getUserPointer());
    auto* actor1 = static_cast<cBtActor*>(body1->getUserPointer());
    if (!actor0 || !actor1) return false;
    NxU32 i0, i1;
    if (!contactIndices(manifold, point, actor0, actor1, i0, i1)) return false;
    shape0 = actor0->shapes[i0];
    shape1 = actor1->shapes[i1];
    return true;
}

// The mask acts as a modulo just because the slot count is a power of two, which reserve
// maintains; the table must not be empty. The shift brings high bits down into those that pick the
// slot.
size_t cBtPairTable::slotOf(const void* low, const void* high) const
{
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(low)) * 0x9E3779B97F4A7C15ull ^
                 uint64_t(reinterpret_cast<uintptr_t>(high)) * 0xC2B2AE3D27D4EB4Full;
    return size_t(h ^ (h >> 29)) & (slots.size() - 1);
}

// Finds the pair in either order or adds it, stepping on to the next slot after a collision. It
// does not grow the table: reserve must have made room, or a search in a full table would not end.
// The returned index holds until reserve grows the table or clear empties it.
NxU32 cBtPairTable::at(const void* a, const void* b)
{
    const void* low = a < b ? a : b;
    const void* high = a < b ? b : a;
    for (size_t i = slotOf(low, high);; i = (i + 1) & (slots.size() - 1)) {
        tEntry& entry = slots[i];
        if (entry.low == low && entry.high == high) return NxU32(i);
        // A null low marks a free slot, so neither pointer of a pair may be null.
        if (!entry.low) {
            entry = tEntry();
            entry.low = low;
            entry.high = high;
            ++count;
            return NxU32(i);
        }
    }
}

void cBtPairTable::reserve(size_t more)
{
    // At most half full, so that a miss ends soon.
    size_t needed = 2 * (count + more);
    if (needed <= slots.size()) return;
    // With 40 entries and 30 more to come, 140 slots are needed, and 64 doubles up to 256.
    size_t size = slots.empty() ? 64 : slots.size();
    while (size < needed) size *= 2;
    std::vector<tEntry> old(size);
    old.swap(slots);
    for (const tEntry& entry : old)
        if (entry.low) {
            // An entry's slot depends on the table's size, so it is hashed again. The entries are
            // distinct, so the first free slot will do.
            size_t i = slotOf(entry.low, entry.high);
            while (slots[i].low) i = (i + 1) & (slots.size() - 1);
            slots[i] = entry;
        }
}

void cBtPairTable::clear()
{
    std::fill(slots.begin(), slots.end(), tEntry());
    count = 0;
}

void cBtWorld::solveConstraints(btContactSolverInfo& solverInfo)
{
    // Until the step's contacts are reported.
    scene.deferringForces = true;
    // The solver must see the modified points. applyDominance needs the solver's impulses and the
    // positions they acted at, so the points are put back after it.
    scene.modifyContacts();
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
    scene.applyDominance();
    scene.restoreModifiedContacts();
    scene.drivenPoints.clear();
}

// Drives contacts through Bullet's friction direction caching, which makes the solver use the
// directions and speeds stored in a point instead of working out its own. Manifolds without driven
// points keep the caller's settings.
void cBtSolver::convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info)
{
    if (driven.empty()) {
        btSequentialImpulseConstraintSolver::convertContacts(manifolds, count, info);
        return;
    }
    btContactSolverInfo drivenInfo = info;
    drivenInfo.m_solverMode |= SOLVER_ENABLE_FRICTION_DIRECTION_CACHING | SOLVER_USE_2_FRICTION_DIRECTIONS;
    for (int m = 0; m < count; ++m) {
        btPersistentManifold* manifold = manifolds[m];
        bool isDriven = false;
        for (const tDrivenPoint& d : driven) {
            if (d.manifold != manifold) continue;
            // Done once, at the manifold's first driven point: points without a target then get
            // fresh directions, while a second clearing would undo driven points already set.
            if (!isDriven)
                for (int p = 0; p < manifold->getNumContacts(); ++p)
                    manifold->getContactPoint(p).m_contactPointFlags &= ~BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
            isDriven = true;
            btManifoldPoint& point = manifold->getContactPoint(d.index);
            point.m_lateralFrictionDir1 = d.direction1;
            point.m_lateralFrictionDir2 = d.direction2;
            point.m_contactMotion1 = d.speed1;
            point.m_contactMotion2 = d.speed2;
            point.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
        }
        convertContact(manifold, isDriven ? drivenInfo : info);
        if (!isDriven) continue;
        // The directions hold for this step only, as the change does.
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            btManifoldPoint& point = manifold->getContactPoint(p);
            point.m_contactPointFlags &= ~BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
            point.m_contactMotion1 = point.m_contactMotion2 = 0.0f;
        }
    }
}

namespace {

// Takes back from one body what a contact point's solved impulses gave it:
// `impulse` is what the body received at `at`.
void takeBackImpulse(btRigidBody& body, const btVector3& impulse, const btVector3& at)
{
    if (body.getInvMass() == btScalar(0)) return;
    // An impulse of 6 on a mass of 2 had added a speed of 3, which is subtracted again.
    body.setLinearVelocity(body.getLinearVelocity() - impulse * body.getInvMass() * body.getLinearFactor());
    // Poses are integrated after the solve, so the arm is still the one the impulse acted on.
    const btVector3 arm = at - body.getCenterOfMassPosition();
    body.setAngularVelocity(body.getAngularVelocity() -
                            body.getInvInertiaTensorWorld() * arm.cross(impulse) * body.getAngularFactor());
}

} // namespace

// Such a pair is solved as an ordinary contact; afterwards the side with dominance 0 gives back
// the velocity it received and the other keeps its own. Dominance (0, 1) thus holds body 0.
void cBtScene::applyDominance()
{
    const int nManifold = dispatcher.getNumManifolds();
    for (int m = 0; m < nManifold; ++m) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        auto* actor0 = static_cast<cBtActor*>(manifold->getBody0()->getUserPointer());
        auto* actor1 = static_cast<cBtActor*>(manifold->getBody1()->getUserPointer());
        if (!actor0 || !actor1) continue;
        const NxConstraintDominance d = dominancePairs[actor0->getDominanceGroup()][actor1->getDominanceGroup()];
        // Only a pair where one side gives way and the other does not: two
        // ones is the ordinary contact, two zeros leaves it to the solver.
        const bool hold0 = d.dominance0 == 0.0f && d.dominance1 != 0.0f;
        const bool hold1 = d.dominance1 == 0.0f && d.dominance0 != 0.0f;
        if (!hold0 && !hold1) continue;
        btRigidBody* body =
            btRigidBody::upcast(const_cast<btCollisionObject*>(hold0 ? manifold->getBody0() : manifold->getBody1()));
        // An object that is not a rigid body has no velocity to correct.
        if (!body) continue;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // The solver pushes body 0 along the normal and its friction directions, body 1 the other way.
            const btVector3 onBody0 = point.m_normalWorldOnB * point.m_appliedImpulse +
                                      point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                      point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
            if (hold0)
                takeBackImpulse(*body, onBody0, point.getPositionWorldOnA());
            else
                takeBackImpulse(*body, -onBody0, point.getPositionWorldOnB());
        }
    }
}

// Offers the contacts of a pair to the user when either actor has NX_AF_CONTACT_MODIFICATION, then
// writes back the fields marked in changes. Original positions are kept for
// restoreModifiedContacts, and targets become driven points.
void cBtScene::modifyContacts()
{
    // Comes before the early return, so that restoreModifiedContacts finds no old entries when
    // there is no callback.
    movedPoints.clear();
    if (!contactModify) return;
    const int nManifold = dispatcher.getNumManifolds();
    for (int m = 0; m < nManifold; ++m) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        auto* actor0 = static_cast<cBtActor*>(manifold->getBody0()->getUserPointer());
        auto* actor1 = static_cast<cBtActor*>(manifold->getBody1()->getUserPointer());
        if (!actor0 || !actor1) continue;
        if (!actor0->readActorFlag(NX_AF_CONTACT_MODIFICATION) && !actor1->readActorFlag(NX_AF_CONTACT_MODIFICATION))
            continue;
        const btTransform frame0 = actor0->actorFrame();
        const btTransform frame1 = actor1->actorFrame();
        const btTransform& body0 = manifold->getBody0()->getWorldTransform();
        const btTransform& body1 = manifold->getBody1()->getWorldTransform();
        // Backwards, so a dropped point does not move one still to be seen.
        for (int p = manifold->getNumContacts() - 1; p >= 0; --p) {
            btManifoldPoint& point = manifold->getContactPoint(p);
            NxShape* s0;
            NxShape* s1;
            if (!contactShapes(*manifold, point, s0, s1)) continue;
            NxContactCallbackData data;
            // A distance of -0.02 is a depth of 0.02; shapes still apart count as depth 0.
            btScalar depth = point.getDistance() < 0.0f ? -point.getDistance() : 0.0f;
            data.error = fromBt(point.m_normalWorldOnB * depth);
            data.localpos0 = fromBt(frame0.invXform(point.getPositionWorldOnA()));
            data.localpos1 = fromBt(frame1.invXform(point.getPositionWorldOnB()));
            // Both sides start from Bullet's combined value and are averaged on the way back, so
            // 0.5 with one side set to 0.9 becomes 0.7.
            data.dynamicFriction0 = data.dynamicFriction1 = point.m_combinedFriction;
            data.staticFriction0 = data.staticFriction1 = point.m_combinedFriction;
            data.restitution = point.m_combinedRestitution;
            NxU32 changes = NX_CCC_NONE;
            if (!contactModify->onContactConstraint(changes, s0, s1, 0, 0, data)) {
                // The last point takes the dropped one's place.
                const int last = manifold->getNumContacts() - 1;
                // Records made earlier in the loop refer to points by index, so a record of the
                // last point must follow it to p.
                for (tMovedPoint& moved : movedPoints)
                    if (moved.manifold == manifold && moved.index == last) moved.index = p;
                for (tDrivenPoint& d : drivenPoints)
                    if (d.manifold == manifold && d.index == last) d.index = p;
                manifold->removeContactPoint(p);
                continue;
            }
            // Both sides are saved before either is overwritten, even if just one moves.
            if (changes & (NX_CCC_LOCALPOS0 | NX_CCC_LOCALPOS1))
                movedPoints.push_back({manifold, p, point.m_localPointA, point.m_localPointB, point.m_positionWorldOnA,
                                       point.m_positionWorldOnB});
            // The local positions are in the actor's frame, Bullet's in the
            // body's (at the mass centre). Moving a point moves where the
            // solver pushes, not how deep the shapes are in one another: the
            // separation stays unless the error is changed.
            if (changes & NX_CCC_LOCALPOS0) {
                point.m_positionWorldOnA = frame0(toBt(data.localpos0));
                // Bullet keeps a position in world and in body coordinates, and the two have to
                // agree.
                point.m_localPointA = body0.invXform(point.m_positionWorldOnA);
            }
            if (changes & NX_CCC_LOCALPOS1) {
                point.m_positionWorldOnB = frame1(toBt(data.localpos1));
                point.m_localPointB = body1.invXform(point.m_positionWorldOnB);
            }
            // The error's length becomes the depth and its direction is not used: (0, 0.03, 0)
            // sets the distance to -0.03.
            if (changes & NX_CCC_ERROR) point.m_distance1 = -data.error.magnitude();
            if (changes & (NX_CCC_DYNAMICFRICTION0 | NX_CCC_DYNAMICFRICTION1))
                point.m_combinedFriction = 0.5f * (data.dynamicFriction0 + data.dynamicFriction1);
            if (changes & NX_CCC_RESTITUTION) point.m_combinedRestitution = data.restitution;
            // The target is actor 0's velocity relative to actor 1 at the
            // contact. Its part in the contact plane drives the contact's
            // friction, within the friction's limit; Bullet's contacts have
            // no target along the normal, so that part is not carried over.
            if (changes & NX_CCC_TARGET) {
                const btVector3& normal = point.m_normalWorldOnB;
                const btVector3 target = toBt(data.target);
                // With normal (0, 1, 0) and target (3, 2, 0) the part in the plane is (3, 0, 0):
                // speed 3 along (1, 0, 0) and speed 0 along the second direction, (0, 0, -1).
                const btVector3 across = target - normal * normal.dot(target);
                const btScalar speed = across.length();
                // A target along the normal alone leaves no direction to normalise, so nothing is
                // recorded and friction stays as usual.
                if (speed > SIMD_EPSILON) {
                    const btVector3 direction1 = across / speed;
                    drivenPoints.push_back({manifold, p, direction1, normal.cross(direction1), speed, 0.0f});
                }
            }
        }
    }
}

// Manifolds live on between steps and Bullet refreshes their points from the local positions, so a
// moved point left in place would distort later steps. The indices still fit because no point is
// added or removed since modifyContacts.
void cBtScene::restoreModifiedContacts()
{
    for (const tMovedPoint& moved : movedPoints) {
        btManifoldPoint& point = moved.manifold->getContactPoint(moved.index);
        point.m_localPointA = moved.localA;
        point.m_localPointB = moved.localB;
        point.m_positionWorldOnA = moved.worldA;
        point.m_positionWorldOnB = moved.worldB;
    }
    movedPoints.clear();
}

void cBtWorld::integrateTransforms(btScalar timeStep)
{
    // The cap holds for the step's own motion: the poses turn no faster.
    limitAngularVelocities(this, timeStep);
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
}

void stepFinished(btDynamicsWorld* world, btScalar timeStep)
{
    auto* scene = static_cast<cBtScene*>(world->getWorldUserInfo());
    // Runs while forces are still deferred, so a force added inside a contact callback is queued
    // for applyDeferredForces.
    scene->reportContacts(timeStep);
    scene->deferringForces = false;
}

// The entries hold plain actor pointers, so their actors must still exist when this runs.
void cBtScene::applyDeferredForces(btScalar timeStep)
{
    // Bullet sums forces over all steps of one call and clears them after
    // the last: as impulses of this one step they act exactly once.
    for (const tDeferredForce& d : deferredForces) {
        btRigidBody& body = *d.actor->body;
        // A force of 100 over a step of 0.02 acts as an impulse of 2.
        body.applyCentralImpulse(d.force * timeStep);
        body.applyTorqueImpulse(d.torque * timeStep);
    }
    deferredForces.clear();
}

// Switching on and switching off both empty the list, so the answers of releasedBy cover one
// period of watching.
void cBtScene::watchReleases(bool on)
{
    watchingReleases = on;
    releasedWhileWatched.clear();
}

// Compares addresses without reading the actor, so it can be asked about one already deleted.
bool cBtScene::releasedBy(const cBtActor* actor) const
{
    return std::find(releasedWhileWatched.begin(), releasedWhileWatched.end(), actor) != releasedWhileWatched.end();
}

// The stream of one actor pair from its manifolds: shape pairs in the order
// they first appear, each shape pair's patches likewise, each patch's points
// in the order of the manifolds.
void cBtScene::buildStream(tPairReport& report)
{
    report.built = true;
    buildPairs.clear();
    buildPatches.clear();
    buildPoints.clear();
    NxU32 lastPair = 0;
    for (NxU32 m = report.firstManifold; m != cBtPairTable::NONE; m = reportManifolds[m].next) {
        const btPersistentManifold& manifold = *reportManifolds[m].manifold;
        const bool flipped = reportManifolds[m].flipped;
        for (int p = 0; p < manifold.getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            NxShape* s0;
            NxShape* s1;
            if (!contactShapes(manifold, point, s0, s1)) continue;
            btVector3 normal = point.m_normalWorldOnB;
            // Turns the shapes and the normal to the report's actor order, which the pair's first
            // manifold set.
            if (flipped) {
                std::swap(s0, s1);
                normal = -normal;
            }
            // Points of a manifold mostly join the shapes the previous one did.
            if (lastPair >= buildPairs.size() || buildPairs[lastPair].shapes[0] != s0 ||
                buildPairs[lastPair].shapes[1] != s1) {
                lastPair = 0;
                while (lastPair < buildPairs.size() &&
                       (buildPairs[lastPair].shapes[0] != s0 || buildPairs[lastPair].shapes[1] != s1))
                    ++lastPair;
                if (lastPair == buildPairs.size())
                    buildPairs.push_back({{s0, s1}, cBtPairTable::NONE, cBtPairTable::NONE, 0});
            }
            tBuildPair& pair = buildPairs[lastPair];
            const NxVec3 n = fromBt(normal);
            // Of several patches close enough to the normal, the latest takes it.
            NxU32 patch = cBtPairTable::NONE;
            for (NxU32 c = pair.firstPatch; c != cBtPairTable::NONE; c = buildPatches[c].next)
                if (sameNormal(buildPatches[c].normal, n)) patch = c;
            if (patch == cBtPairTable::NONE) {
                patch = NxU32(buildPatches.size());
                buildPatches.push_back({n, cBtPairTable::NONE, 0, 0});
                if (pair.lastPatch == cBtPairTable::NONE)
                    pair.firstPatch = patch;
                else
                    buildPatches[pair.lastPatch].next = patch;
                pair.lastPatch = patch;
                ++pair.nPatches;
            }
            ++buildPatches[patch].nPoints;
            // An impulse of 0.5 over a step of 0.02 is a force of 25.
            const NxReal force = point.getAppliedImpulse() / reportStep;
            buildPoints.push_back({patch, {fromBt(point.getPositionWorldOnB()), force, point.getDistance()}});
        }
    }

    report.firstPair = NxU32(streamPairs.size());
    report.nPairs = NxU32(buildPairs.size());
    // If 10 points are stored already, patches of 2 and 3 points start at 10 and 12, and nextPoint
    // ends at 15.
    NxU32 nextPoint = NxU32(streamPoints.size());
    for (const tBuildPair& pair : buildPairs) {
        streamPairs.push_back({{pair.shapes[0], pair.shapes[1]}, NxU32(streamPatches.size()), pair.nPatches});
        for (NxU32 c = pair.firstPatch; c != cBtPairTable::NONE; c = buildPatches[c].next) {
            tBuildPatch& patch = buildPatches[c];
            streamPatches.push_back({patch.normal, nextPoint, patch.nPoints});
            patch.fill = nextPoint;
            nextPoint += patch.nPoints;
        }
    }
    streamPoints.resize(nextPoint);
    // fill starts at the patch's first place and advances with each point, so points gathered in
    // mixed order still land in their own patch's range.
    for (const tBuildPoint& point : buildPoints) streamPoints[buildPatches[point.patch].fill++] = point.point;
}

// Marks the report as touching when a point names two valid shapes and, if sums is set, adds the
// impulses with the sign they have for the report's first actor. NONE for only means the report's
// whole chain; another value means that one manifold.
void cBtScene::measureReport(tPairReport& report, bool sums, NxU32 only)
{
    for (NxU32 m = only == cBtPairTable::NONE ? report.firstManifold : only; m != cBtPairTable::NONE;
         m = only == cBtPairTable::NONE ? reportManifolds[m].next : cBtPairTable::NONE) {
        const btPersistentManifold& manifold = *reportManifolds[m].manifold;
        const bool flipped = reportManifolds[m].flipped;
        const cBtActor* actor0 = report.actors[flipped ? 1 : 0];
        const cBtActor* actor1 = report.actors[flipped ? 0 : 1];
        for (int p = 0; p < manifold.getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            NxU32 i0, i1;
            if (!contactIndices(manifold, point, actor0, actor1, i0, i1)) continue;
            report.touching = true;
            // Without sums, one valid point settles the question.
            if (!sums) return;
            report.summed = true;
            btVector3 normal = point.m_normalWorldOnB * point.getAppliedImpulse();
            btVector3 lateral = point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
            report.normalImpulse += flipped ? -normal : normal;
            report.frictionImpulse += flipped ? -lateral : lateral;
        }
    }
}

// Fills the table from touching alone, which drops pairs long apart. The stamp is the present
// serial, so once reportContacts raises it these entries count as touched in the step before.
void cBtScene::remakePairTable()
{
    pairTable.clear();
    pairTable.reserve(touching.size());
    for (NxU32 i = 0; i < touching.size(); ++i) {
        cBtPairTable::tEntry& entry = pairTable[pairTable.at(touching[i].actors[0], touching[i].actors[1])];
        entry.touched = reportSerial;
        entry.touchIndex = i;
    }
}

// Gathers one report per actor pair, updates the list of touching pairs, then calls the user for
// starting and lasting touches and after that for ended ones. The lists are complete before the
// first callback, because a callback may release actors or change group flags.
void cBtScene::reportContacts(btScalar timeStep)
{
    if (!contactReport || !(timeStep > 0.0f)) return;
    reportStep = timeStep;
    const int nManifold = dispatcher.getNumManifolds();
    // Entries of pairs long apart, a release that edited the touching list,
    // or a step count about to wrap: the table starts again from the list.
    if (touchingEdited || pairTable.size() > 4 * std::max<size_t>(size_t(nManifold), 64) ||
        reportSerial > 0xFFFFFFF0u) {
        if (reportSerial > 0xFFFFFFF0u) reportSerial = 1;
        remakePairTable();
        touchingEdited = false;
    }
    // A manifold adds at most one pair, so the table cannot grow in the loop below and the slots
    // kept in the reports stay valid.
    pairTable.reserve(size_t(nManifold));
    const NxU32 serial = ++reportSerial;
    reports.clear();
    reportManifolds.clear();
    streamPairs.clear();
    streamPatches.clear();
    streamPoints.clear();
    // Looked up anew at each use, since a callback may change the flags between reports. A group
    // outside the table asks for nothing.
    auto flagsOf = [&](const cBtActor* a, const cBtActor* b) -> NxU32 {
        if (a->actorGroup >= NX_NUM_COLLISION_GROUPS || b->actorGroup >= NX_NUM_COLLISION_GROUPS) return 0;
        return actorGroupPairs[a->actorGroup][b->actorGroup];
    };

    // One report per actor pair, in the order the pairs first appear. A pair
    // touches when one of its points names two of its shapes; the sums are
    // taken only for the pairs whose groups ask for a report.
    for (int m = 0; m < nManifold; ++m) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        if (manifold->getNumContacts() == 0) continue;
        auto* actor0 = static_cast<cBtActor*>(manifold->getBody0()->getUserPointer());
        auto* actor1 = static_cast<cBtActor*>(manifold->getBody1()->getUserPointer());
        if (!actor0 || !actor1) continue;
        const NxU32 slot = pairTable.at(actor0, actor1);
        cBtPairTable::tEntry& entry = pairTable[slot];
        // The pair's first manifold in this step opens its report. touched still names the last
        // step in which the pair touched: at serial 42, a 41 means the touch continues and a 40
        // that it starts anew.
        if (entry.seen != serial) {
            entry.seen = serial;
            entry.report = NxU32(reports.size());
            reports.push_back({{actor0, actor1}, cBtPairTable::NONE, cBtPairTable::NONE, false,
                               entry.touched == serial - 1, false, false, 0, 0, slot, btVector3(0.0f, 0.0f, 0.0f),
                               btVector3(0.0f, 0.0f, 0.0f)});
        }
        tPairReport& report = reports[entry.report];
        const NxU32 link = NxU32(reportManifolds.size());
        reportManifolds.push_back({manifold, report.actors[0] != actor0, cBtPairTable::NONE});
        if (report.lastManifold == cBtPairTable::NONE)
            report.firstManifold = link;
        else
            reportManifolds[report.lastManifold].next = link;
        report.lastManifold = link;
        const bool sums = flagsOf(report.actors[0], report.actors[1]) != 0;
        // A pair without flags needs just a yes or no, so its further manifolds are skipped once
        // it touches. No user callback runs in this loop, so a report is summed over its whole
        // chain or not at all.
        if (sums || !report.touching) measureReport(report, sums, link);
    }

    touchingBefore.swap(touching);
    touching.clear();
    continued.assign(touchingBefore.size(), 0);
    for (tPairReport& report : reports) {
        if (!report.touching) continue;
        cBtPairTable::tEntry& entry = pairTable[report.slot];
        // touchIndex still refers to the last step's list here, so it is used before the new place
        // overwrites it.
        if (report.wasTouching) continued[entry.touchIndex] = 1;
        entry.touched = serial;
        entry.touchIndex = NxU32(touching.size());
        touching.push_back({{report.actors[0], report.actors[1]}});
    }

    // The report may release actors; every pair is checked against the
    // releases before it is handed on.
    watchReleases(true);
    for (tPairReport& report : reports) {
        if (!report.touching || released(report.actors[0]) || released(report.actors[1])) continue;
        NxU32 events = NX_NOTIFY_ON_TOUCH;
        if (!report.wasTouching) events |= NX_NOTIFY_ON_START_TOUCH;
        // The groups' flags select from what happened; if nothing is left, the user is not called.
        events &= flagsOf(report.actors[0], report.actors[1]);
        if (!events) continue;
        // A callback before this one set the flags of this pair's groups.
        if (!report.summed) measureReport(report, true, cBtPairTable::NONE);
        // Carries an index and leaves the contacts to be built on first read. It lives for one
        // turn of the loop, so an iterator on it must not be kept beyond the callback.
        cBtContactStream stream;
        stream.scene = this;
        stream.report = NxU32(&report - reports.data());
        NxContactPair pair;
        pair.actors[0] = report.actors[0];
        pair.actors[1] = report.actors[1];
        pair.stream = &stream;
        pair.sumNormalForce = fromBt(report.normalImpulse / timeStep);
        pair.sumFrictionForce = fromBt(report.frictionImpulse / timeStep);
        contactReport->onContactNotify(pair, events);
    }
    // An ended pair has no contacts to show, so iterators find no pairs in this stream.
    const cBtContactStream empty;
    for (NxU32 i = 0; i < touchingBefore.size(); ++i) {
        const tTouch& t = touchingBefore[i];
        // What was touching in the last step and was not marked as continued has ended.
        if (continued[i] || released(t.actors[0]) || released(t.actors[1])) continue;
        if (!(flagsOf(t.actors[0], t.actors[1]) & NX_NOTIFY_ON_END_TOUCH)) continue;
        NxContactPair pair;
        pair.actors[0] = t.actors[0];
        pair.actors[1] = t.actors[1];
        pair.stream = &empty;
        contactReport->onContactNotify(pair, NX_NOTIFY_ON_END_TOUCH);
    }
    watchReleases(false);
}

NxContactStreamIterator::NxContactStreamIterator(const void* s) : stream(s) {}

namespace {

// The stream's report, made ready on its first read; null for a stream
// without contacts. A pair whose actor the callback released reads empty,
// since its manifolds went with the actor.
const cBtScene::tPairReport* reportOf(const void* stream)
{
    if (!stream) return nullptr;
    const cBtContactStream& s = streamOf(stream);
    if (!s.scene || s.report >= s.scene->reports.size()) return nullptr;
    cBtScene::tPairReport& report = s.scene->reports[s.report];
    // Later reads of the same stream, also by another iterator, reuse what the first one built.
    if (!report.built) {
        if (s.scene->released(report.actors[0]) || s.scene->released(report.actors[1])) return nullptr;
        s.scene->buildStream(report);
    }
    return &report;
}

// Expects a pair that goNextPair has accepted, since it neither checks the range nor builds the
// stream.
const cBtContactStream::tShapePair& pairOf(const void* stream, NxI32 pair)
{
    const cBtContactStream& s = streamOf(stream);
    return s.scene->streamPairs[s.scene->reports[s.report].firstPair + NxU32(pair)];
}

const cBtContactStream::tPatch& patchOf(const void* stream, NxI32 pair, NxI32 patch)
{
    return streamOf(stream).scene->streamPatches[pairOf(stream, pair).firstPatch + NxU32(patch)];
}

// The reference leads into a shared array that can move when another pair's stream is built, so it
// should not be held on to.
const cBtContactStream::tPoint& pointOf(const void* stream, NxI32 pair, NxI32 patch, NxI32 point)
{
    return streamOf(stream).scene->streamPoints[patchOf(stream, pair, patch).firstPoint + NxU32(point)];
}

} // namespace

// Puts patch and point before their first, so goNextPatch and goNextPoint must be called before a
// point is read. At the end it returns false and stays on the last pair.
bool NxContactStreamIterator::goNextPair()
{
    const cBtScene::tPairReport* report = reportOf(stream);
    if (!report || pair + 1 >= NxI32(report->nPairs)) return false;
    ++pair;
    patch = point = -1;
    return true;
}

NxShape* NxContactStreamIterator::getShape(NxU32 index) const
{
    if (!stream || pair < 0 || index > 1) return nullptr;
    return pairOf(stream, pair).shapes[index];
}

NxU32 NxContactStreamIterator::getNumPatches() const
{
    if (!stream || pair < 0) return 0;
    return pairOf(stream, pair).nPatches;
}

bool NxContactStreamIterator::goNextPatch()
{
    // Before a pair is chosen the count is 0, so -1 + 1 already reaches it and the answer is
    // false.
    if (patch + 1 >= NxI32(getNumPatches())) return false;
    ++patch;
    point = -1;
    return true;
}

const NxVec3& NxContactStreamIterator::getPatchNormal() const
{
    // The result is a reference, so the fallback has to outlive the call.
    static const NxVec3 none;
    if (!stream || pair < 0 || patch < 0) return none;
    return patchOf(stream, pair, patch).normal;
}

NxU32 NxContactStreamIterator::getNumPoints() const
{
    if (!stream || pair < 0 || patch < 0) return 0;
    return patchOf(stream, pair, patch).nPoints;
}

bool NxContactStreamIterator::goNextPoint()
{
    if (point + 1 >= NxI32(getNumPoints())) return false;
    ++point;
    return true;
}

const NxVec3& NxContactStreamIterator::getPoint() const
{
    static const NxVec3 none;
    // getNumPoints gives 0 for a null stream or an unchosen pair or patch, so this covers those
    // too; point is below 0 until goNextPoint succeeds.
    if (getNumPoints() == 0 || point < 0) return none;
    return pointOf(stream, pair, patch, point).point;
}

NxReal NxContactStreamIterator::getPointNormalForce() const
{
    if (getNumPoints() == 0 || point < 0) return 0.0f;
    return pointOf(stream, pair, patch, point).normalForce;
}

NxReal NxContactStreamIterator::getSeparation() const
{
    if (getNumPoints() == 0 || point < 0) return 0.0f;
    // Negative while the shapes overlap.
    return pointOf(stream, pair, patch, point).separation;
}
