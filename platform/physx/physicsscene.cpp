/*
 * Runs one Bullet world as a scene: it steps time, owns actors and materials, decides which shapes
 * may touch, sets the surface values of contacts, casts rays and collects debug lines. Flags, the
 * group table and the mask filter meet in shapesCollide, which the broadphase filter reaches
 * through actorsMayCollide and compound children reach through a Bullet callback. Changing a group
 * or mask filter marks the actors stale, and the next simulate renews their pairs before it steps.
 * Shapes keep a material's index rather than its address, so index 0 has to exist for the scene's
 * whole life.
 */
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cfloat>

#include "platform/physx/btphysx.h"

namespace {

// Works on the four words of a mask separately. An operation outside the list would leave r as
// constructed, and setFilterOps lets none through.
NxGroupsMask applyOp(NxFilterOp op, const NxGroupsMask& a, const NxGroupsMask& b)
{
    NxGroupsMask r;
    switch (op) {
    case NX_FILTEROP_AND: r = {a.bits0 & b.bits0, a.bits1 & b.bits1, a.bits2 & b.bits2, a.bits3 & b.bits3}; break;
    case NX_FILTEROP_OR: r = {a.bits0 | b.bits0, a.bits1 | b.bits1, a.bits2 | b.bits2, a.bits3 | b.bits3}; break;
    case NX_FILTEROP_XOR: r = {a.bits0 ^ b.bits0, a.bits1 ^ b.bits1, a.bits2 ^ b.bits2, a.bits3 ^ b.bits3}; break;
    case NX_FILTEROP_NAND:
        r = {~(a.bits0 & b.bits0), ~(a.bits1 & b.bits1), ~(a.bits2 & b.bits2), ~(a.bits3 & b.bits3)};
        break;
    case NX_FILTEROP_NOR:
        r = {~(a.bits0 | b.bits0), ~(a.bits1 | b.bits1), ~(a.bits2 | b.bits2), ~(a.bits3 | b.bits3)};
        break;
    case NX_FILTEROP_NXOR:
        r = {~(a.bits0 ^ b.bits0), ~(a.bits1 ^ b.bits1), ~(a.bits2 ^ b.bits2), ~(a.bits3 ^ b.bits3)};
        break;
    case NX_FILTEROP_SWAP_AND:
        // The halves are crossed: words 0 and 1 of a meet words 2 and 3 of b, and the reverse.
        // With only a.bits0 = 1 and b.bits2 = 1 the result has bits0 = 1.
        r = {a.bits0 & b.bits2, a.bits1 & b.bits3, a.bits2 & b.bits0, a.bits3 & b.bits1};
        break;
    }
    return r;
}

bool anyBit(const NxGroupsMask& m)
{
    return (m.bits0 | m.bits1 | m.bits2 | m.bits3) != 0;
}

// The user pointer is cast unchecked, so nothing but a cBtShape may be stored there. Shapes that
// Bullet makes itself, such as a mesh's triangles, have none and give null.
const cBtShape* shapeOf(const btCollisionShape* shape)
{
    return shape ? static_cast<const cBtShape*>(shape->getUserPointer()) : nullptr;
}

// Child pairs of two compounds: Bullet asks before it collides them, so the
// per-shape groups and masks hold below the actor level too.
bool childPairCollides(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    const cBtShape* a = shapeOf(shape0);
    const cBtShape* b = shapeOf(shape1);
    // A child with no shape of ours behind it is let through, as there are no groups or masks to
    // judge it by.
    if (!a || !b) return true;
    return a->actor.scene.shapesCollide(*a, *b);
}

// Per-contact surface values from the two shapes' materials; of two different
// combine modes the later one in the list AVERAGE, MIN, MULTIPLY, MAX wins.
NxReal combine(NxCombineMode mode, NxReal a, NxReal b)
{
    // For 0.2 and 0.8 the results are 0.2 for MIN, 0.16 for MULTIPLY, 0.8 for MAX and 0.5 for
    // AVERAGE, which is also what an unknown mode gets.
    switch (mode) {
    case NX_CM_MIN: return std::min(a, b);
    case NX_CM_MULTIPLY: return a * b;
    case NX_CM_MAX: return std::max(a, b);
    default: return 0.5f * (a + b);
    }
}

// The engine shape behind a contact side: a mesh's triangle is Bullet's own
// child shape, so the wrapper chain is walked up to the shape we made.
const cBtShape* shapeOf(const btCollisionObjectWrapper* wrap)
{
    // The call inside resolves to the overload for a plain shape, and the nearest wrapper with a
    // shape of ours wins.
    for (; wrap; wrap = wrap->m_parent)
        if (const cBtShape* shape = shapeOf(wrap->getCollisionShape())) return shape;
    return nullptr;
}

// Bullet calls this while it puts a point into a manifold, if either object carries its custom
// material flag. The values set here replace those Bullet derived from the objects as a whole,
// which could not tell one child shape from another.
bool contactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                  const btCollisionObjectWrapper* wrap1, int, int)
{
    const cBtShape* a = shapeOf(wrap0);
    const cBtShape* b = shapeOf(wrap1);
    if (!a || !b) return false;
    // Bullet puts the mesh on the second side of its manifolds.
    if (b->triangleMesh) smoothInternalEdge(point, wrap1, *b, wrap0);
    // Colliding shapes live in the same world, so either one's scene will do.
    cBtScene& scene = a->actor.scene;
    NxMaterial* ma = scene.getMaterialFromIndex(a->material);
    NxMaterial* mb = scene.getMaterialFromIndex(b->material);
    // A shape may still hold the index of a released material. It then falls back to material 0,
    // which releaseMaterial refuses to free, so both pointers are set from here on.
    if (!ma) ma = scene.getMaterialFromIndex(0);
    if (!mb) mb = scene.getMaterialFromIndex(0);
    NxMaterialDesc da, db;
    ma->saveToDesc(da);
    mb->saveToDesc(db);
    // The larger enum value is the winner, so MIN on one side and MULTIPLY on the other
    // multiplies: frictions 0.5 and 0.4 give 0.2.
    NxCombineMode friction = std::max(da.frictionCombineMode, db.frictionCombineMode);
    NxCombineMode restitution = std::max(da.restitutionCombineMode, db.restitutionCombineMode);
    // Bullet has a single sliding friction per contact, and the dynamic value fills it.
    point.m_combinedFriction = combine(friction, da.dynamicFriction, db.dynamicFriction);
    point.m_combinedRestitution = combine(restitution, da.restitution, db.restitution);
    // The pair is packed into the pointer-sized user field and is not an address to follow; it
    // keeps the two shapes known for as long as the point lives.
    point.m_userPersistentData = reinterpret_cast<void*>(packContactShapes(*a, *b));
    return true;
}

// Receives each object whose bounds the broadphase finds along the ray, and filters its shapes
// before the exact test. The caller fills in the fields after construction: groups starts at 0,
// which rejects every shape, and scene must be set whenever groupsMask is.
struct cBroadphaseRay : cClosestShapeRay {
    cBroadphaseRay(const btVector3& f, const btVector3& t) : cClosestShapeRay(f, t) {}

    bool process(const btBroadphaseProxy* proxy) override
    {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* actor = static_cast<cBtActor*>(object->getUserPointer());
        // Objects without an actor are passed over and the search goes on.
        if (!actor) return true;
        NxU32 kind = actor->isDynamic() ? NX_DYNAMIC_SHAPES : NX_STATIC_SHAPES;
        if (!(shapeTypes & kind)) return true;
        for (NxShape* s : actor->shapes) {
            auto* shape = static_cast<cBtShape*>(s);
            if (!shape->shape) continue; // a wheel is a ray itself
            // Bit n of groups admits group n: with groups = 8 only shapes of group 3 are tested.
            if (!((groups >> shape->group) & 1u) || shape->getFlag(NX_SF_DISABLE_RAYCASTING)) continue;
            // The shape's mask takes the first side of the filter and the ray's the second, which
            // matters once the two sides use different operations or constants.
            if (groupsMask && !scene->masksPass(shape->groupsMask, *groupsMask)) continue;
            testShape(object, shape);
        }
        return true;
    }

    const cBtScene* scene = nullptr;
    NxU32 groups = 0;
    NxU32 shapeTypes = NX_ALL_SHAPES;
    // Null skips the mask test.
    const NxGroupsMask* groupsMask = nullptr;
};

} // namespace

NxScene& cBtMaterial::getScene()
{
    return owner;
}

// The dispatcher reads the configuration while it is being built, and the world is handed the
// addresses of the other parts. Members are built in the order the class declares them, so
// configuration has to stay ahead of dispatcher there.
cBtScene::cBtScene(cBtPhysicsSDK& s, const NxSceneDesc& desc)
    : sdk(s), dispatcher(&configuration), world(*this, &dispatcher, &broadphase, &solver, &configuration),
      contactReport(desc.userContactReport), contactModify(desc.userContactModify), maxTimestep(desc.maxTimestep),
      maxIter(desc.maxIter), timeStepMethod(desc.timeStepMethod)
{
    for (NxU32 i = 0; i < NX_NUM_COLLISION_GROUPS; ++i)
        for (NxU32 j = 0; j < NX_NUM_COLLISION_GROUPS; ++j) {
            // At the start every group collides with every other, and no pair of actor groups has
            // a flag set.
            groupCollision[i][j] = true;
            actorGroupPairs[i][j] = 0;
        }
    world.setGravity(toBt(desc.gravity));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setInternalTickCallback(stepFinished, this);
    // The last argument makes this one run before each internal step, while stepFinished runs
    // after each. A simulate call that takes four steps runs both four times.
    world.setInternalTickCallback(stepWheels, this, true);
    // These three callbacks are globals of Bullet, shared by all scenes. A second scene merely
    // stores the same functions again, and they find the right scene through the shapes they are
    // given.
    gCompoundChildShapePairCallback = childPairCollides;
    gCompoundCompoundChildShapePairCallback = childPairCollides;
    gContactAddedCallback = contactAdded;
    // The default material takes index 0, the fallback used by contactAdded.
    materials.push_back(new cBtMaterial(*this, 0, NxMaterialDesc()));
}

cBtScene::~cBtScene()
{
    while (!actors.empty()) releaseActor(*actors.back());
    // Actors are released first, while the world and the scene's lists are still whole. Slots of
    // released materials are null, which delete accepts.
    for (cBtMaterial* material : materials) delete material;
}

NxUserOutputStream* cBtScene::output() const
{
    return sdk.stream;
}

void cBtScene::setGravity(const NxVec3& gravity)
{
    world.setGravity(toBt(gravity));
}

void cBtScene::getGravity(NxVec3& gravity) const
{
    gravity = fromBt(world.getGravity());
}

void cBtScene::setTiming(NxReal timestep, NxU32 iterations, NxTimeStepMethod method)
{
    // Written as a negation so that NaN is refused too; infinity needs the second test. A refused
    // call leaves the earlier timing in force.
    if (!(timestep > 0.0f) || !std::isfinite(timestep) || iterations == 0) {
        physxReport(output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__, "setTiming: invalid step %g or count %u",
                    double(timestep), unsigned(iterations));
        return;
    }
    maxTimestep = timestep;
    maxIter = iterations;
    timeStepMethod = method;
}

void cBtScene::simulate(NxReal elapsedTime)
{
    // Zero is accepted here; negative, NaN and infinite times are not.
    if (!(elapsedTime >= 0.0f) || !std::isfinite(elapsedTime)) {
        physxReport(output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__, "simulate: invalid time %g",
                    double(elapsedTime));
        return;
    }
    // Has to come before the step, as the step would otherwise still work from pairs made under
    // the old filter settings.
    refreshStalePairs();
    // The step runs here; fetchResults only reports it finished.
    // Bullet answers the steps due, not the ones it took: beyond the step
    // count of one call the time is dropped.
    if (timeStepMethod == NX_TIMESTEP_FIXED) {
        int due = world.stepSimulation(elapsedTime, int(maxIter), maxTimestep);
        // If the time is worth 12 steps and maxIter is 8, Bullet returns 12 but took 8, so 8 are
        // counted. A remainder shorter than one step is kept by Bullet for the next call.
        stepCount += std::min(NxU32(due), maxIter);
    } else {
        // A step limit of zero makes Bullet take the whole time as one step of that length.
        world.stepSimulation(elapsedTime, 0);
        ++stepCount;
    }
}

bool cBtScene::fetchResults(NxSimulationStatus, bool, NxU32* errorState)
{
    // Nothing is ever pending, so neither the status asked for nor the blocking flag changes the
    // answer.
    if (errorState) *errorState = 0;
    return true;
}

NxActor* cBtScene::createActor(const NxActorDesc& desc)
{
    if (!desc.isValid()) {
        physxReport(output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__, "createActor: invalid actor descriptor");
        return nullptr;
    }
    // All shapes are checked before the actor is built, so a refusal leaves nothing to undo. A
    // wheel is accepted only on an actor with a body.
    for (const NxShapeDesc* shape : desc.shapes) {
        if (shape->type != NX_SHAPE_SPHERE && shape->type != NX_SHAPE_BOX && shape->type != NX_SHAPE_MESH &&
            shape->type != NX_SHAPE_CONVEX && !(shape->type == NX_SHAPE_WHEEL && desc.body)) {
            physxReport(output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                        "createActor: shape type %d is not supported", int(shape->type));
            return nullptr;
        }
        // Triangle meshes have no inside, so they cannot carry a body.
        if (shape->type == NX_SHAPE_MESH && desc.body) {
            physxReport(output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                        "createActor: a triangle mesh shape cannot be dynamic");
            return nullptr;
        }
    }
    cBtActor* actor = new cBtActor(*this, desc);
    actors.push_back(actor);
    return actor;
}

// The actor's address is taken out of the scene's lists before the delete, since later steps would
// follow it from there. An actor missing from the list is refused by address alone.
void cBtScene::releaseActor(NxActor& actor)
{
    auto it = std::find(actors.begin(), actors.end(), &actor);
    if (it == actors.end()) {
        physxReport(output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__, "releaseActor: not an actor of this scene");
        return;
    }
    actors.erase(it);
    // The noted address serves for comparison only, as the actor behind it is gone when this
    // method returns.
    if (watchingReleases) releasedWhileWatched.push_back(static_cast<cBtActor*>(&actor));
    // cleanPendingPairs would otherwise reach for the body of a deleted actor.
    pendingCleans.erase(std::remove(pendingCleans.begin(), pendingCleans.end(), &actor), pendingCleans.end());
    if (nWheels) forgetWheelContacts(static_cast<cBtActor&>(actor));
    deferredForces.erase(std::remove_if(deferredForces.begin(), deferredForces.end(),
                                        [&](const tDeferredForce& d) { return d.actor == &actor; }),
                         deferredForces.end());
    // A released actor's pair ends without a report.
    for (size_t i = 0; i < touching.size();) {
        // The index moves on only when nothing was erased: after erasing entry 1 the old entry 2
        // sits at 1 and must be looked at next.
        if (touching[i].actors[0] == &actor || touching[i].actors[1] == &actor) {
            touching.erase(touching.begin() + ptrdiff_t(i));
            touchingEdited = true;
        } else
            ++i;
    }
    delete static_cast<cBtActor*>(&actor);
}

NxMaterial* cBtScene::createMaterial(const NxMaterialDesc& desc)
{
    if (!desc.isValid()) {
        physxReport(output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                    "createMaterial: invalid material descriptor");
        return nullptr;
    }
    // The lowest free index, as the index is all a shape keeps.
    size_t index = 1;
    while (index < materials.size() && materials[index]) ++index;
    // Index 65535 is the last one handed out. The search began at 1, as 0 belongs to the default
    // material.
    if (index > 0xFFFF) {
        physxReport(output(), NXE_OUT_OF_MEMORY, __FILE__, __LINE__, "createMaterial: no free material index");
        return nullptr;
    }
    if (index == materials.size()) materials.push_back(nullptr);
    // The list grows only when it has no hole: with slots 1 and 3 taken and 2 released, the new
    // material gets index 2.
    materials[index] = new cBtMaterial(*this, NxMaterialIndex(index), desc);
    return materials[index];
}

void cBtScene::releaseMaterial(NxMaterial& material)
{
    NxMaterialIndex index = material.getMaterialIndex();
    // The address is compared as well, since a material of another scene can carry the same index.
    if (index == 0 || index >= materials.size() || materials[index] != &material) {
        physxReport(output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                    "releaseMaterial: material %u cannot be released", unsigned(index));
        return;
    }
    delete materials[index];
    // The slot is emptied and not erased, as erasing would shift the indices that shapes hold for
    // later materials. A shape left with this index uses material 0 until a new material takes the
    // slot.
    materials[index] = nullptr;
}

NxMaterial* cBtScene::getMaterialFromIndex(NxMaterialIndex index)
{
    // Null for an index past the end and for a released slot alike, so callers need one check.
    return index < materials.size() ? materials[index] : nullptr;
}

void cBtScene::setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable)
{
    if (group1 >= NX_NUM_COLLISION_GROUPS || group2 >= NX_NUM_COLLISION_GROUPS) {
        physxReport(output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                    "setGroupCollisionFlag: group %u or %u out of range", unsigned(group1), unsigned(group2));
        return;
    }
    // The table is kept symmetric, so looking one way is enough. Returning early spares every
    // actor a renewal of its pairs when nothing changes.
    if (groupCollision[group1][group2] == enable) return;
    groupCollision[group1][group2] = enable;
    groupCollision[group2][group1] = enable;
    filterChanged();
}

bool cBtScene::getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const
{
    // Out of range reads as not colliding, without a report.
    if (group1 >= NX_NUM_COLLISION_GROUPS || group2 >= NX_NUM_COLLISION_GROUPS) return false;
    return groupCollision[group1][group2];
}

void cBtScene::setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags)
{
    if (group1 >= NX_NUM_COLLISION_GROUPS || group2 >= NX_NUM_COLLISION_GROUPS) {
        physxReport(output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                    "setActorGroupPairFlags: group %u or %u out of range", unsigned(group1), unsigned(group2));
        return;
    }
    // No filterChanged here: these flags take no part in shapesCollide, so existing pairs stay
    // right.
    actorGroupPairs[group1][group2] = flags;
    actorGroupPairs[group2][group1] = flags;
}

NxU32 cBtScene::getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const
{
    if (group1 >= NX_NUM_COLLISION_GROUPS || group2 >= NX_NUM_COLLISION_GROUPS) return 0;
    return actorGroupPairs[group1][group2];
}

void cBtScene::setFilterOps(NxFilterOp op0, NxFilterOp op1, NxFilterOp op2)
{
    const NxFilterOp ops[3] = {op0, op1, op2};
    // All three are checked before one is stored, so a refused call leaves the old set complete.
    for (NxFilterOp op : ops) {
        if (op < NX_FILTEROP_AND || op > NX_FILTEROP_SWAP_AND) {
            physxReport(output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__, "setFilterOps: unknown operation %d",
                        int(op));
            return;
        }
    }
    for (int i = 0; i < 3; ++i) filterOps[i] = ops[i];
    filterChanged();
}

void cBtScene::getFilterOps(NxFilterOp& op0, NxFilterOp& op1, NxFilterOp& op2) const
{
    op0 = filterOps[0];
    op1 = filterOps[1];
    op2 = filterOps[2];
}

void cBtScene::setFilterBool(bool flag)
{
    filterBool = flag;
    filterChanged();
}

void cBtScene::setFilterConstant0(const NxGroupsMask& mask)
{
    filterConstant0 = mask;
    filterChanged();
}

void cBtScene::setFilterConstant1(const NxGroupsMask& mask)
{
    filterConstant1 = mask;
    filterChanged();
}

void cBtScene::setDominanceGroupPair(NxDominanceGroup group1, NxDominanceGroup group2,
                                     NxConstraintDominance dominance)
{
    if (group1 >= NX_NUM_DOMINANCE_GROUPS || group2 >= NX_NUM_DOMINANCE_GROUPS) {
        physxReport(output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                    "setDominanceGroupPair: group %u or %u out of range", unsigned(group1), unsigned(group2));
        return;
    }
    dominancePairs[group1][group2] = dominance;
    // The mirrored entry swaps the two values, so each side keeps its own whichever way the pair
    // is looked up: (1, 0) stored for groups 2 and 5 reads as (0, 1) for 5 and 2.
    dominancePairs[group2][group1] = NxConstraintDominance(dominance.dominance1, dominance.dominance0);
}

NxConstraintDominance cBtScene::getDominanceGroupPair(NxDominanceGroup group1, NxDominanceGroup group2) const
{
    if (group1 >= NX_NUM_DOMINANCE_GROUPS || group2 >= NX_NUM_DOMINANCE_GROUPS) return NxConstraintDominance();
    return dominancePairs[group1][group2];
}

// Each mask meets its own constant, and the two results are then joined. With AND for all three,
// both constants 15 in bits0 and filterBool true, masks 6 and 3 give 6 & 3 = 2 and pass, while 4
// and 3 give 0 and fail. A false filterBool turns both answers round.
bool cBtScene::masksPass(const NxGroupsMask& mask0, const NxGroupsMask& mask1) const
{
    NxGroupsMask left = applyOp(filterOps[0], mask0, filterConstant0);
    NxGroupsMask right = applyOp(filterOps[1], mask1, filterConstant1);
    return anyBit(applyOp(filterOps[2], left, right)) == filterBool;
}

bool cBtScene::shapesCollide(const NxShape& shape0, const NxShape& shape1) const
{
    const auto& a = static_cast<const cBtShape&>(shape0);
    const auto& b = static_cast<const cBtShape&>(shape1);
    if (&a.actor == &b.actor) return false;
    // Wheels touch by their own rays, never as a pair.
    if (!a.shape || !b.shape) return false;
    // At least one side must be dynamic, as two static actors have nothing to resolve.
    if (!a.actor.isDynamic() && !b.actor.isDynamic()) return false;
    // The flag on either shape is enough.
    if ((a.flags | b.flags) & NX_SF_DISABLE_COLLISION) return false;
    // Groups index the table directly, so a shape's group must stay below NX_NUM_COLLISION_GROUPS.
    if (!groupCollision[a.group][b.group]) return false;
    return masksPass(a.groupsMask, b.groupsMask);
}

// One colliding pair of shapes is enough to let the actors meet. The pairs that should not touch
// are sorted out later, for two compounds by childPairCollides.
bool cBtScene::actorsMayCollide(const cBtActor& actor0, const cBtActor& actor1) const
{
    if (actor0.readActorFlag(NX_AF_DISABLE_COLLISION) || actor1.readActorFlag(NX_AF_DISABLE_COLLISION)) return false;
    for (NxShape* a : actor0.shapes)
        for (NxShape* b : actor1.shapes)
            if (shapesCollide(*a, *b)) return true;
    return false;
}

bool cBtScene::cFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    auto* object0 = static_cast<btCollisionObject*>(proxy0->m_clientObject);
    auto* object1 = static_cast<btCollisionObject*>(proxy1->m_clientObject);
    auto* actor0 = static_cast<const cBtActor*>(object0->getUserPointer());
    auto* actor1 = static_cast<const cBtActor*>(object1->getUserPointer());
    // Unlike the check on child pairs, an object without an actor is kept out of all pairs.
    if (!actor0 || !actor1) return false;
    return scene.actorsMayCollide(*actor0, *actor1);
}

// Only marks the actors, so several filter changes in a row cost one renewal at the next simulate.
void cBtScene::filterChanged()
{
    for (NxActor* actor : actors) static_cast<cBtActor*>(actor)->pairsStale = true;
}

// Cleaning keeps the overlapping pair but drops its collision algorithm and the contacts cached
// with it, so Bullet builds them anew at the next collision pass. The bodies must still have their
// broadphase handles.
void cBtScene::cleanPendingPairs()
{
    for (cBtActor* actor : pendingCleans)
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(actor->body->getBroadphaseHandle(), &dispatcher);
    pendingCleans.clear();
}

// The broadphase asks the filter only when a pair first overlaps, so actors
// whose filtering changed get their pairs made afresh before the next step.
void cBtScene::refreshStalePairs()
{
    for (NxActor* a : actors) {
        auto* actor = static_cast<cBtActor*>(a);
        if (!actor->pairsStale) continue;
        actor->pairsStale = false;
        // Bullet destroys the proxy and makes a new one, which is what gets the filter asked
        // again; a broadphase handle saved from before is void afterwards.
        world.refreshBroadphaseProxy(actor->body);
    }
}

NxShape* cBtScene::raycastClosestShape(const NxRay& ray, NxShapesType shapeType, NxRaycastHit& hit, NxU32 groups,
                                       NxReal maxDist, NxU32, const NxGroupsMask* groupsMask, NxShape**)
{
    // Reset first, so a miss does not leave values from an earlier cast.
    hit = NxRaycastHit();
    NxVec3 direction = ray.dir;
    // The direction becomes a unit vector, so distances along the ray are in world units. A zero
    // direction has no ray to cast.
    if (direction.normalize() == 0.0f || !(maxDist > 0.0f)) return nullptr;
    // An endless ray ends where the scene's bounds do, so the hit fraction
    // keeps its precision.
    btVector3 origin = toBt(ray.orig), dir = toBt(direction), low, high;
    broadphase.getBroadphaseAabb(low, high);
    // Finds the nearest bound ahead on each axis. From x = 0 straight along +x, with the bounds
    // ending at 50 and maxDist 1000, exit becomes 50. Axes with a zero component are skipped,
    // which also avoids dividing by zero.
    btScalar exit = maxDist;
    for (int i = 0; i < 3; ++i) {
        if (dir[i] > 0.0f) exit = std::min(exit, (high[i] - origin[i]) / dir[i]);
        if (dir[i] < 0.0f) exit = std::min(exit, (low[i] - origin[i]) / dir[i]);
    }
    // Not positive means the origin already lies at or past a bound the ray is heading away from,
    // so nothing can be hit.
    if (!(exit > 0.0f)) return nullptr;
    // One unit is added so that a surface right on the bound is still crossed, but never beyond
    // maxDist: the 50 of the example becomes 51.
    if (exit < maxDist) exit = std::min(maxDist, exit + 1.0f);
    cBroadphaseRay callback(origin, origin + dir * exit);
    callback.scene = this;
    callback.groups = groups;
    callback.shapeTypes = shapeType;
    callback.groupsMask = groupsMask;
    broadphase.rayTest(callback.from, callback.to, callback);
    if (!callback.best) return nullptr;
    hit.shape = callback.best;
    hit.worldImpact = fromBt(callback.point);
    hit.worldNormal = fromBt(callback.normal);
    // The fraction refers to the shortened ray, not to maxDist: 0.5 on the ray of 51 is a distance
    // of 25.5.
    hit.distance = callback.bestFraction * exit;
    hit.materialIndex = callback.best->material;
    return callback.best;
}

namespace {

// Bullet's debug drawing, kept as lines; points, texts and warnings are not drawn.
class cLineCollector : public btIDebugDraw {
public:
    cLineCollector(std::vector<NxDebugLine>& lines, int mode) : lines(lines), mode(mode) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override
    {
        // Clamped before the conversion so that a channel cannot spill into its neighbour.
        // Fractions are cut off: (1, 0.5, 0) gives 255, 127 and 0, packed as 0xFF7F00.
        const auto channel = [](btScalar c) { return NxU32(std::clamp(c, btScalar(0), btScalar(1)) * 255.0f); };
        lines.push_back(
            {fromBt(from), fromBt(to), channel(color.x()) << 16 | channel(color.y()) << 8 | channel(color.z())});
    }
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int m) override { mode = m; }
    int getDebugMode() const override { return mode; }

private:
    // Refers to the scene's own list, so the collector must not outlive it; it exists for a single
    // draw.
    std::vector<NxDebugLine>& lines;
    int mode;
};

} // namespace

// The result points into debugLines, which the next call clears and refills, so a caller must
// finish with one result before asking for another.
NxDebugRenderable cBtScene::getDebugRenderable()
{
    debugLines.clear();
    const NxReal scale = sdk.getParameter(NX_VISUALIZATION_SCALE);
    // The scale is the main switch: at zero or below nothing is drawn, whatever the other settings
    // say. It is also the length of the world axes below.
    if (!(scale > 0.0f)) return NxDebugRenderable(nullptr, 0);
    int mode = 0;
    if (sdk.getParameter(NX_VISUALIZE_COLLISION_SHAPES) > 0.0f) mode |= btIDebugDraw::DBG_DrawWireframe;
    if (sdk.getParameter(NX_VISUALIZE_BODY_AXES) > 0.0f) mode |= btIDebugDraw::DBG_DrawFrames;
    if (mode) {
        cLineCollector collector(debugLines, mode);
        world.setDebugDrawer(&collector);
        world.debugDrawWorld();
        // The collector dies at the end of this block, so the world must let go of its address
        // first.
        world.setDebugDrawer(nullptr);
    }
    if (sdk.getParameter(NX_VISUALIZE_WORLD_AXES) > 0.0f) {
        const NxVec3 origin(0.0f, 0.0f, 0.0f);
        debugLines.push_back({origin, NxVec3(scale, 0.0f, 0.0f), 0xFF0000});
        debugLines.push_back({origin, NxVec3(0.0f, scale, 0.0f), 0x00FF00});
        debugLines.push_back({origin, NxVec3(0.0f, 0.0f, scale), 0x0000FF});
    }
    return NxDebugRenderable(debugLines.data(), NxU32(debugLines.size()));
}
