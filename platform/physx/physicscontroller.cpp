/*
 * Moves upright capsule characters through a Bullet world behind the NxController interface. The
 * manager creates, lists and destroys the controllers, and a controller owns one scene actor that
 * it places wherever the capsule ends up. A move makes one or more attempts from the same start,
 * each built from an upward, a sideways and a downward slide; a slide repeats sweeps, and a sweep
 * asks blocks() which actors count. Controllers call back into the manager to recognise each
 * other's actors and into the scene to release their own, so both have to outlive them.
 */
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/physx/btphysx.h"
#include "platform/physx/nxcontroller.h"

namespace {

// Kept between the capsule and what it stops at, so that the next sweep does
// not start in contact.
constexpr btScalar CONTACT_OFFSET = 0.001f;
// Bounds the work in corners where each slide leads into another surface; motion still left after
// the tenth sweep is dropped.
constexpr int MAX_SLIDES = 10;
// Surfaces whose normal points up at least this much are ground.
constexpr btScalar GROUND_NORMAL = 0.5f;
// A face whose normal is closer to level than this is grazed, not stood on.
constexpr btScalar GRAZING_NORMAL = 0.1f;

class cControllerManager;

class cCapsuleController : public NxController {
public:
    cCapsuleController(cControllerManager& owner, cBtScene& scene, const NxCapsuleControllerDesc& desc,
                       NxActor* actor);
    ~cCapsuleController() override;
    cCapsuleController(const cCapsuleController&) = delete;
    cCapsuleController& operator=(const cCapsuleController&) = delete;

    void move(const NxVec3& disp, NxU32 activeGroups, NxF32 minDist, NxU32& collisionFlags, NxF32 sharpness,
              const NxGroupsMask* groupsMask) override;
    bool setPosition(const NxExtendedVec3& p) override;
    const NxExtendedVec3& getPosition() const override { return position; }
    NxActor* getActor() const override { return actor; }
    // With an offset of zero, which negative values also become, move() makes no lift and the
    // capsule climbs no steps.
    void setStepOffset(NxF32 offset) override { stepOffset = offset < 0.0f ? 0.0f : offset; }
    NxF32 getStepOffset() const override { return stepOffset; }
    void setInteraction(NxCCTInteractionFlag flag) override { interaction = flag; }
    NxCCTInteractionFlag getInteraction() const override { return interaction; }
    NxControllerType getType() const override { return NX_CONTROLLER_CAPSULE; }
    void* getUserData() const override { return userData; }

    cBtScene& scene;

private:
    // Filters of one move() call. The mask pointer is borrowed from the caller and may be null, so
    // a query must not be kept after the move.
    struct tSweep {
        NxU32 activeGroups;
        const NxGroupsMask* groupsMask;
    };
    // normal and point are filled in only when hit is true; fraction is the share of the sweep
    // covered before contact, and stays 1 for a free path.
    struct tHit {
        bool hit = false;
        btScalar fraction = 1.0f;
        btVector3 normal;
        btVector3 point;
    };

    tHit sweep(const tSweep& query, const btVector3& from, const btVector3& to) const;
    // How a pass meets a surface: STOP at it; slide along it as along a
    // WALL, every surface counted as upright so that sliding never lifts the
    // capsule over an edge the step offset would not clear; or FALL: stop on
    // anything but a near-upright face grazed at the side, which it slips
    // down. Resting on an edge is what carries the capsule onto a step.
    enum tSlide { STOP, WALL, FALL };
    NxU32 slide(const tSweep& query, btVector3& pos, btVector3 motion, tSlide mode, btVector3* lastNormal,
                btScalar* highestHit = nullptr) const;
    bool blocks(const cBtActor& other, const tSweep& query) const;

    cControllerManager& manager;
    NxActor* actor;
    // Its radius includes the skin width, so sweeps stop that much earlier than the bare radius
    // would.
    btCapsuleShape capsule;
    // The authoritative position, in double precision; the actor only receives a float copy.
    NxExtendedVec3 position;
    // Compared with the y of a unit ground normal, so it is the cosine of the steepest angle:
    // 0.707 allows about 45 degrees. Zero or less turns the check off.
    NxF32 slopeLimit;
    NxF32 stepOffset;
    NxCCTInteractionFlag interaction;
    void* userData;
};

class cControllerManager : public NxControllerManager {
public:
    explicit cControllerManager(NxUserAllocator* a) : allocator(a) {}
    ~cControllerManager() override { purgeControllers(); }
    cControllerManager(const cControllerManager&) = delete;
    cControllerManager& operator=(const cControllerManager&) = delete;

    NxU32 getNbControllers() const override { return NxU32(controllers.size()); }
    NxController* getController(NxU32 index) override
    {
        return index < controllers.size() ? controllers[index] : nullptr;
    }
    NxController* createController(NxScene* scene, const NxControllerDesc& desc) override;
    void releaseController(NxController& controller) override;
    void purgeControllers() override
    {
        while (!controllers.empty()) releaseController(*controllers.back());
    }

    // Compares addresses in a linear scan, and runs for each candidate actor of a sweep while the
    // moving controller has NX_INTERACTION_EXCLUDE.
    bool isControllerActor(const NxActor* actor) const
    {
        for (const cCapsuleController* controller : controllers)
            if (controller->getActor() == actor) return true;
        return false;
    }

    NxUserAllocator* allocator;
    // Owned here. Releasing one shifts the later ones down, so an index for getController() holds
    // only until the next release.
    std::vector<cCapsuleController*> controllers;
};

cCapsuleController::cCapsuleController(cControllerManager& owner, cBtScene& s, const NxCapsuleControllerDesc& desc,
                                       NxActor* a)
    : scene(s), manager(owner), actor(a), capsule(desc.radius + desc.skinWidth, desc.height),
      position(desc.position), slopeLimit(desc.slopeLimit), stepOffset(desc.stepOffset),
      interaction(desc.interactionFlag), userData(desc.userData)
{
}

cCapsuleController::~cCapsuleController()
{
    if (actor) scene.releaseActor(*actor);
}

// Decides for the actor as a whole: the first shape that passes the filters is enough. The
// controller's own actor is refused first, since it sits inside the capsule and would stop every
// sweep.
bool cCapsuleController::blocks(const cBtActor& other, const tSweep& query) const
{
    if (&other == actor || other.readActorFlag(NX_AF_DISABLE_COLLISION)) return false;
    // Only the moving controller's flag is read: one with EXCLUDE passes through another, which
    // may itself still be stopped by the first.
    if (interaction == NX_INTERACTION_EXCLUDE && manager.isControllerActor(&other)) return false;
    for (NxShape* s : other.shapes) {
        auto* shape = static_cast<cBtShape*>(s);
        if (!shape->shape) continue; // wheels do not block
        // The group is a bit index: activeGroups of 8 lets only group 3 block.
        if (!((query.activeGroups >> shape->group) & 1u) || shape->getFlag(NX_SF_DISABLE_COLLISION)) continue;
        if (query.groupsMask && !scene.masksPass(shape->groupsMask, *query.groupsMask)) continue;
        return true;
    }
    return false;
}

// Finds the first blocking surface between two capsule centres. The early return for a tiny
// distance also keeps the callback from normalizing a zero vector.
cCapsuleController::tHit cCapsuleController::sweep(const tSweep& query, const btVector3& from,
                                                   const btVector3& to) const
{
    struct cCallback : btCollisionWorld::ClosestConvexResultCallback {
        cCallback(const cCapsuleController& c, const tSweep& q, const btVector3& f, const btVector3& t)
            : ClosestConvexResultCallback(f, t), controller(c), query(q), direction((t - f).normalized())
        {
        }
        // Replaces Bullet's own group and mask test, so blocks() alone filters; objects without an
        // actor behind them are ignored.
        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            auto* other = static_cast<const cBtActor*>(object->getUserPointer());
            return other && controller.blocks(*other, query);
        }
        // Returning the unchanged closest fraction discards a surface while the sweep goes on
        // looking for others. Walking along (1,0,0), a floor normal of (0,1,0) gives a dot product
        // of 0 and is discarded, while a wall of (-1,0,0) gives -1 and is kept.
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
        {
            btVector3 normal = normalInWorldSpace
                                   ? result.m_hitNormalLocal
                                   : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                         result.m_hitNormalLocal;
            // A surface the capsule moves along or away from does not stop it;
            // this is what lets it walk while touching the ground.
            if (normal.dot(direction) > -1e-4f) return m_closestHitFraction;
            return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
        }
        const cCapsuleController& controller;
        const tSweep& query;
        btVector3 direction;
    };

    tHit hit;
    if ((to - from).length2() < 1e-12f) return hit;
    cCallback callback(*this, query, from, to);
    btTransform start(btMatrix3x3::getIdentity(), from), end(btMatrix3x3::getIdentity(), to);
    scene.world.convexSweepTest(&capsule, start, end, callback, 0.0f);
    if (callback.hasHit()) {
        hit.hit = true;
        hit.fraction = callback.m_closestHitFraction;
        hit.normal = callback.m_hitNormalWorld.normalized();
        hit.point = callback.m_hitPointWorld;
    }
    return hit;
}

// Advances pos by motion, turning what remains after each contact along the surface. Returns the
// flags of all contacts, while lastNormal keeps just the final one and highestHit only ever rises,
// so one variable can collect over several passes.
NxU32 cCapsuleController::slide(const tSweep& query, btVector3& pos, btVector3 motion, tSlide mode,
                                btVector3* lastNormal, btScalar* highestHit) const
{
    NxU32 flags = 0;
    for (int i = 0; i < MAX_SLIDES; ++i) {
        if (motion.length2() < 1e-12f) break;
        tHit hit = sweep(query, pos, pos + motion);
        if (!hit.hit) {
            pos += motion;
            break;
        }
        btVector3 normal = hit.normal;
        // A normal y of 0.5 lies 60 degrees from vertical; exactly 0.5 still counts as a side.
        if (normal.y() > GROUND_NORMAL)
            flags |= NXCC_COLLISION_DOWN;
        else if (normal.y() < -GROUND_NORMAL)
            flags |= NXCC_COLLISION_UP;
        else
            flags |= NXCC_COLLISION_SIDES;
        if (lastNormal) *lastNormal = normal;
        if (highestHit) *highestHit = std::max(*highestHit, hit.point.y());
        pos += motion * hit.fraction + normal * CONTACT_OFFSET;
        if (mode == STOP || (mode == FALL && std::fabs(normal.y()) > GRAZING_NORMAL)) break;
        if (mode == WALL) {
            // The true normal was needed for the flags and the offset above; only the turning uses
            // the flattened one. A level floor or ceiling has nothing left after flattening and
            // ends the pass.
            normal.setY(0.0f);
            if (normal.length2() < 1e-8f) break;
            normal.normalize();
        }
        // Removes the part of the remainder that points into the surface. With 0.6 left along x
        // and a normal of (-0.6, 0, 0.8), the dot product is -0.36 and the new motion is (0.384,
        // 0, 0.288). A head-on hit leaves nothing, which ends the loop.
        btVector3 rest = motion * (1.0f - hit.fraction);
        rest -= normal * rest.dot(normal);
        motion = rest;
    }
    return flags;
}

// collisionFlags is cleared before the early returns, so a rejected or too short displacement
// reports no contact and leaves the position alone.
void cCapsuleController::move(const NxVec3& disp, NxU32 activeGroups, NxF32 minDist, NxU32& collisionFlags,
                              NxF32, const NxGroupsMask* groupsMask)
{
    collisionFlags = 0;
    if (!std::isfinite(disp.x) || !std::isfinite(disp.y) || !std::isfinite(disp.z)) {
        physxReport(scene.output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__, "NxController::move: invalid disp");
        return;
    }
    if (disp.magnitude() < minDist) return;
    const tSweep query{activeGroups, groupsMask};
    const btVector3 start(btScalar(position.x), btScalar(position.y), btScalar(position.z));
    const btVector3 side(disp.x, 0.0f, disp.z);
    const btScalar rise = std::max(disp.y, 0.0f), fall = std::max(-disp.y, 0.0f);
    const bool walking = side.length2() > 1e-12f;
    // From the centre down to the lowest point of the capsule and its skin.
    const btScalar foot = capsule.getHalfHeight() + capsule.getRadius();

    bool tooHigh = false;
    // Up by the step offset, across, then down again: what the lift clears,
    // the capsule climbs.
    auto attempt = [&](btScalar lift, btVector3& pos, btVector3& ground) {
        // Restarting from the same point makes attempts independent: a later one replaces
        // position, flags and ground normal entirely.
        pos = start;
        NxU32 flags = 0;
        if (lift + rise > 0.0f) {
            NxU32 up = slide(query, pos, btVector3(0.0f, lift + rise, 0.0f), STOP, nullptr);
            // A ceiling met only by the step lift is not reported, as the caller asked for no
            // upward motion.
            if (rise > 0.0f) flags |= up;
        }
        // Only the height gained by the lift is taken back later, not the requested rise. With a
        // lift of 0.3 under a ceiling 0.2 away, the capsule gains 0.199 after the contact offset
        // and comes down by that.
        btScalar lifted = std::max(btScalar(0.0f), pos.y() - start.y() - rise);
        btScalar highest = -BT_LARGE_FLOAT;
        flags |= slide(query, pos, side, WALL, nullptr, &highest);
        // An edge met or stood on above the step offset is a wall: the
        // lifted capsule would otherwise come to rest on it and climb on
        // with every move.
        ground = btVector3(0.0f, 1.0f, 0.0f);
        flags |= slide(query, pos, btVector3(0.0f, -(lifted + fall), 0.0f), FALL, &ground, &highest);
        // With the centre at 1.0, foot 1.0 and lift 0.3, a contact at 0.5 is too high and one at
        // 0.2 is a step. Contacts of the sideways pass count too, so a tall wall also leads to the
        // attempt without lift.
        if (lift > 0.0f && highest > start.y() - foot + lift) tooHigh = true;
        return flags;
    };
    btVector3 pos, ground;
    NxU32 flags = attempt(walking ? stepOffset : 0.0f, pos, ground);
    // This attempt has no lift and therefore cannot set tooHigh again.
    if (tooHigh) flags = attempt(0.0f, pos, ground);
    // A slope steeper than the limit is not walked up.
    if (walking && slopeLimit > 0.0f && (flags & NXCC_COLLISION_DOWN) && ground.y() < slopeLimit &&
        pos.y() > start.y() + rise)
        flags = attempt(0.0f, pos, ground);
    collisionFlags = flags;
    // Adding the difference, not assigning pos, keeps the digits that the float start lost.
    position.x += double(pos.x() - start.x());
    position.y += double(pos.y() - start.y());
    position.z += double(pos.z() - start.z());
    actor->setGlobalPosition(NxVec3(pos.x(), pos.y(), pos.z()));
}

// Places the character without sweeping, so nothing on the way blocks it; a non-finite position is
// refused and changes nothing.
bool cCapsuleController::setPosition(const NxExtendedVec3& p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    position = p;
    actor->setGlobalPosition(NxVec3(NxReal(p.x), NxReal(p.y), NxReal(p.z)));
    return true;
}

NxController* cControllerManager::createController(NxScene* nxScene, const NxControllerDesc& desc)
{
    if (!nxScene) return nullptr;
    auto* scene = static_cast<cBtScene*>(nxScene);
    // Bullet's btCapsuleShape stands along Y and sweeps use no rotation, hence the fixed up
    // direction. The type test also has to precede the cast to the capsule descriptor.
    if (desc.getType() != NX_CONTROLLER_CAPSULE || !desc.isValid() || desc.upDirection != NX_Y) {
        physxReport(scene->output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                    "createController: only valid capsule controllers standing along Y are supported");
        return nullptr;
    }
    const auto& capsuleDesc = static_cast<const NxCapsuleControllerDesc&>(desc);
    // The actor stands for the character in the scene; the character's own
    // probes must not find it.
    NxSphereShapeDesc sphere;
    sphere.radius = capsuleDesc.radius;
    sphere.shapeFlags |= NX_SF_DISABLE_RAYCASTING;
    NxActorDesc actorDesc;
    // The descriptor stores a pointer to the local sphere, which must live until createActor()
    // returns.
    actorDesc.shapes.push_back(&sphere);
    actorDesc.globalPose.t =
        NxVec3(NxReal(desc.position.x), NxReal(desc.position.y), NxReal(desc.position.z));
    NxActor* actor = scene->createActor(actorDesc);
    if (!actor) return nullptr;
    void* memory = allocator ? allocator->malloc(sizeof(cCapsuleController)) : ::operator new(sizeof(cCapsuleController));
    // A null can come from the custom allocator, as plain operator new throws instead. No
    // controller owns the actor yet, so it is released by hand.
    if (!memory) {
        scene->releaseActor(*actor);
        return nullptr;
    }
    auto* controller = new (memory) cCapsuleController(*this, *scene, capsuleDesc, actor);
    controllers.push_back(controller);
    return controller;
}

// A controller not in this manager's list is ignored. The entry is erased before destruction so
// that the list never holds a dead pointer, and the explicit destructor call pairs with placement
// new, leaving the memory to whichever allocator supplied it.
void cControllerManager::releaseController(NxController& nxController)
{
    auto it = std::find(controllers.begin(), controllers.end(), &nxController);
    if (it == controllers.end()) return;
    cCapsuleController* controller = *it;
    controllers.erase(it);
    controller->~cCapsuleController();
    if (allocator)
        allocator->free(controller);
    else
        ::operator delete(controller);
}

} // namespace

// The allocator serves controllers only; the manager itself comes from new. It must stay valid
// until the last controller is released.
NxControllerManager* NxCreateControllerManager(NxUserAllocator* allocator)
{
    return new cControllerManager(allocator);
}

// Deleting the manager destroys its remaining controllers, which release their actors, so this has
// to happen while their scenes still exist. A null manager does nothing.
void NxReleaseControllerManager(NxControllerManager* manager)
{
    delete static_cast<cControllerManager*>(manager);
}
