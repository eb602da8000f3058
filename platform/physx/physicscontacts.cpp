#include <algorithm>

#include "platform/physx/btphysx.h"

namespace {

constexpr uintptr_t INDEX_BITS = 24;
constexpr uintptr_t INDEX_MASK = (uintptr_t(1) << INDEX_BITS) - 1;

NxU32 shapeIndex(const cBtShape& shape)
{
    const std::vector<NxShape*>& shapes = shape.actor.shapes;
    auto it = std::find(shapes.begin(), shapes.end(), &shape);
    return NxU32(it - shapes.begin());
}

bool sameNormal(const NxVec3& a, const NxVec3& b)
{
    return (a - b).magnitudeSquared() < 1e-6f;
}

cBtContactStream::tShapePair& shapePair(cBtContactStream& stream, NxShape* s0, NxShape* s1)
{
    for (cBtContactStream::tShapePair& pair : stream.pairs)
        if (pair.shapes[0] == s0 && pair.shapes[1] == s1) return pair;
    stream.pairs.push_back({{s0, s1}, {}});
    return stream.pairs.back();
}

struct tReport {
    cBtActor* actors[2];
    cBtContactStream stream;
    btVector3 normalImpulse{0.0f, 0.0f, 0.0f};
    btVector3 frictionImpulse{0.0f, 0.0f, 0.0f};
};

const cBtContactStream& streamOf(const void* stream)
{
    return *static_cast<const cBtContactStream*>(stream);
}

} // namespace

uintptr_t packContactShapes(const cBtShape& shape0, const cBtShape& shape1)
{
    uintptr_t lowerFirst = shape0.actor.body < shape1.actor.body ? 1 : 0;
    return (uintptr_t(shapeIndex(shape0) & INDEX_MASK) << (INDEX_BITS + 1)) |
           (uintptr_t(shapeIndex(shape1) & INDEX_MASK) << 1) | lowerFirst;
}

bool contactShapes(const btPersistentManifold& manifold, const btManifoldPoint& point, NxShape*& shape0,
                   NxShape*& shape1)
{
    const btCollisionObject* body0 = manifold.getBody0();
    const btCollisionObject* body1 = manifold.getBody1();
    auto* actor0 = static_cast<cBtActor*>(body0->getUserPointer());
    auto* actor1 = static_cast<cBtActor*>(body1->getUserPointer());
    if (!actor0 || !actor1) return false;
    auto packed = reinterpret_cast<uintptr_t>(point.m_userPersistentData);
    NxU32 i0 = NxU32((packed >> (INDEX_BITS + 1)) & INDEX_MASK);
    NxU32 i1 = NxU32((packed >> 1) & INDEX_MASK);
    bool lowerFirst = (packed & 1) != 0;
    if (lowerFirst != (body0 < body1)) std::swap(i0, i1);
    if (!packed) i0 = i1 = 0;
    if (i0 >= actor0->shapes.size() || i1 >= actor1->shapes.size()) return false;
    shape0 = actor0->shapes[i0];
    shape1 = actor1->shapes[i1];
    return true;
}

void cBtWorld::solveConstraints(btContactSolverInfo& solverInfo)
{
    scene.modifyContacts();
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

void cBtScene::modifyContacts()
{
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
        // Backwards, so a dropped point does not move one still to be seen.
        for (int p = manifold->getNumContacts() - 1; p >= 0; --p) {
            btManifoldPoint& point = manifold->getContactPoint(p);
            NxShape* s0;
            NxShape* s1;
            if (!contactShapes(*manifold, point, s0, s1)) continue;
            NxContactCallbackData data;
            btScalar depth = point.getDistance() < 0.0f ? -point.getDistance() : 0.0f;
            data.error = fromBt(point.m_normalWorldOnB * depth);
            data.localpos0 = fromBt(frame0.invXform(point.getPositionWorldOnA()));
            data.localpos1 = fromBt(frame1.invXform(point.getPositionWorldOnB()));
            data.dynamicFriction0 = data.dynamicFriction1 = point.m_combinedFriction;
            data.staticFriction0 = data.staticFriction1 = point.m_combinedFriction;
            data.restitution = point.m_combinedRestitution;
            NxU32 changes = NX_CCC_NONE;
            if (!contactModify->onContactConstraint(changes, s0, s1, 0, 0, data)) {
                manifold->removeContactPoint(p);
                continue;
            }
            if (changes & NX_CCC_LOCALPOS0) {
                point.m_localPointA = toBt(data.localpos0);
                point.m_positionWorldOnA = frame0(point.m_localPointA);
            }
            if (changes & NX_CCC_LOCALPOS1) {
                point.m_localPointB = toBt(data.localpos1);
                point.m_positionWorldOnB = frame1(point.m_localPointB);
            }
            if (changes & (NX_CCC_LOCALPOS0 | NX_CCC_LOCALPOS1))
                point.m_distance1 = (point.m_positionWorldOnA - point.m_positionWorldOnB).dot(point.m_normalWorldOnB);
            if (changes & NX_CCC_ERROR) point.m_distance1 = -data.error.magnitude();
            if (changes & (NX_CCC_DYNAMICFRICTION0 | NX_CCC_DYNAMICFRICTION1))
                point.m_combinedFriction = 0.5f * (data.dynamicFriction0 + data.dynamicFriction1);
            if (changes & NX_CCC_RESTITUTION) point.m_combinedRestitution = data.restitution;
            // The solver drives contacts to rest along the normal only: a
            // target velocity other than zero is not carried over.
        }
    }
}

void stepFinished(btDynamicsWorld* world, btScalar timeStep)
{
    limitAngularVelocities(world, timeStep);
    static_cast<cBtScene*>(world->getWorldUserInfo())->reportContacts(timeStep);
}

void cBtScene::reportContacts(btScalar timeStep)
{
    if (!contactReport || !(timeStep > 0.0f)) return;
    std::vector<tReport> reports;
    const int nManifold = dispatcher.getNumManifolds();
    for (int m = 0; m < nManifold; ++m) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        if (manifold->getNumContacts() == 0) continue;
        auto* body0 = manifold->getBody0();
        auto* body1 = manifold->getBody1();
        auto* actor0 = static_cast<cBtActor*>(body0->getUserPointer());
        auto* actor1 = static_cast<cBtActor*>(body1->getUserPointer());
        if (!actor0 || !actor1) continue;

        // One report per actor pair, in the order the pairs first appear.
        tReport* report = nullptr;
        bool flipped = false;
        for (tReport& r : reports) {
            if (r.actors[0] == actor0 && r.actors[1] == actor1) report = &r;
            if (r.actors[0] == actor1 && r.actors[1] == actor0) report = &r, flipped = true;
            if (report) break;
        }
        if (!report) {
            reports.push_back(tReport{{actor0, actor1}, {}});
            report = &reports.back();
        }
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            NxShape* s0;
            NxShape* s1;
            if (!contactShapes(*manifold, point, s0, s1)) continue;
            btVector3 normal = point.m_normalWorldOnB;
            btVector3 lateral = point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
            if (flipped) {
                std::swap(s0, s1);
                normal = -normal;
                lateral = -lateral;
            }
            report->normalImpulse += normal * point.getAppliedImpulse();
            report->frictionImpulse += lateral;
            cBtContactStream::tShapePair& pair = shapePair(report->stream, s0, s1);
            NxVec3 n = fromBt(normal);
            cBtContactStream::tPatch* patch = nullptr;
            for (cBtContactStream::tPatch& candidate : pair.patches)
                if (sameNormal(candidate.normal, n)) patch = &candidate;
            if (!patch) {
                pair.patches.push_back({n, {}});
                patch = &pair.patches.back();
            }
            patch->points.push_back(
                {fromBt(point.getPositionWorldOnB()), point.getAppliedImpulse() / timeStep, point.getDistance()});
        }
    }

    std::vector<tTouch> now;
    for (tReport& r : reports) {
        if (r.stream.pairs.empty()) continue;
        now.push_back({{r.actors[0], r.actors[1]}});
    }
    auto flagsOf = [&](const cBtActor* a, const cBtActor* b) -> NxU32 {
        if (a->actorGroup >= NX_NUM_COLLISION_GROUPS || b->actorGroup >= NX_NUM_COLLISION_GROUPS) return 0;
        return actorGroupPairs[a->actorGroup][b->actorGroup];
    };
    auto wasTouching = [](const std::vector<tTouch>& list, const cBtActor* a, const cBtActor* b) {
        for (const tTouch& t : list)
            if ((t.actors[0] == a && t.actors[1] == b) || (t.actors[0] == b && t.actors[1] == a)) return true;
        return false;
    };
    std::vector<tTouch> before;
    before.swap(touching);
    touching = now;

    // The report may release actors; every pair is checked against the scene
    // before it is handed on.
    auto alive = [&](const cBtActor* a) { return std::find(actors.begin(), actors.end(), a) != actors.end(); };
    for (tReport& r : reports) {
        if (r.stream.pairs.empty() || !alive(r.actors[0]) || !alive(r.actors[1])) continue;
        NxU32 events = NX_NOTIFY_ON_TOUCH;
        if (!wasTouching(before, r.actors[0], r.actors[1])) events |= NX_NOTIFY_ON_START_TOUCH;
        events &= flagsOf(r.actors[0], r.actors[1]);
        if (!events) continue;
        NxContactPair pair;
        pair.actors[0] = r.actors[0];
        pair.actors[1] = r.actors[1];
        pair.stream = &r.stream;
        pair.sumNormalForce = fromBt(r.normalImpulse / timeStep);
        pair.sumFrictionForce = fromBt(r.frictionImpulse / timeStep);
        contactReport->onContactNotify(pair, events);
    }
    const cBtContactStream empty;
    for (const tTouch& t : before) {
        if (wasTouching(now, t.actors[0], t.actors[1]) || !alive(t.actors[0]) || !alive(t.actors[1])) continue;
        if (!(flagsOf(t.actors[0], t.actors[1]) & NX_NOTIFY_ON_END_TOUCH)) continue;
        NxContactPair pair;
        pair.actors[0] = t.actors[0];
        pair.actors[1] = t.actors[1];
        pair.stream = &empty;
        contactReport->onContactNotify(pair, NX_NOTIFY_ON_END_TOUCH);
    }
}

NxContactStreamIterator::NxContactStreamIterator(const void* s) : stream(s) {}

bool NxContactStreamIterator::goNextPair()
{
    if (!stream || pair + 1 >= NxI32(streamOf(stream).pairs.size())) return false;
    ++pair;
    patch = point = -1;
    return true;
}

NxShape* NxContactStreamIterator::getShape(NxU32 index) const
{
    if (!stream || pair < 0 || index > 1) return nullptr;
    return streamOf(stream).pairs[size_t(pair)].shapes[index];
}

NxU32 NxContactStreamIterator::getNumPatches() const
{
    if (!stream || pair < 0) return 0;
    return NxU32(streamOf(stream).pairs[size_t(pair)].patches.size());
}

bool NxContactStreamIterator::goNextPatch()
{
    if (patch + 1 >= NxI32(getNumPatches())) return false;
    ++patch;
    point = -1;
    return true;
}

const NxVec3& NxContactStreamIterator::getPatchNormal() const
{
    static const NxVec3 none;
    if (!stream || pair < 0 || patch < 0) return none;
    return streamOf(stream).pairs[size_t(pair)].patches[size_t(patch)].normal;
}

NxU32 NxContactStreamIterator::getNumPoints() const
{
    if (!stream || pair < 0 || patch < 0) return 0;
    return NxU32(streamOf(stream).pairs[size_t(pair)].patches[size_t(patch)].points.size());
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
    if (getNumPoints() == 0 || point < 0) return none;
    return streamOf(stream).pairs[size_t(pair)].patches[size_t(patch)].points[size_t(point)].point;
}

NxReal NxContactStreamIterator::getPointNormalForce() const
{
    if (getNumPoints() == 0 || point < 0) return 0.0f;
    return streamOf(stream).pairs[size_t(pair)].patches[size_t(patch)].points[size_t(point)].normalForce;
}

NxReal NxContactStreamIterator::getSeparation() const
{
    if (getNumPoints() == 0 || point < 0) return 0.0f;
    return streamOf(stream).pairs[size_t(pair)].patches[size_t(patch)].points[size_t(point)].separation;
}
