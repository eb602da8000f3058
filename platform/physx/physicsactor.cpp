/*
 * Builds Bullet bodies and collision shapes from Nx descriptions and carries later Nx calls over
 * to them. An actor owns one body placed at its mass frame, a list of shapes, and a compound used
 * when the shapes cannot sit directly on the body; poses therefore pass through cmassPose on their
 * way in and out. Continuous forces go to the body or, while the scene is deferring, into the
 * scene's queue. Changes to what may collide set pairsStale, and calls that need a moving body
 * pass requireDynamic first.
 */
#include <cmath>

#include "platform/physx/btphysx.h"

namespace {

constexpr NxReal PI = 3.14159265358979f;

bool sameMask(const NxGroupsMask& a, const NxGroupsMask& b)
{
    return a.bits0 == b.bits0 && a.bits1 == b.bits1 && a.bits2 == b.bits2 && a.bits3 == b.bits3;
}

// Returns a new shape that the caller owns and writes the volume used to share out mass. A type
// without a case, such as a wheel, gives null and leaves volume alone, so callers start it at
// zero.
btCollisionShape* makeShape(const NxShapeDesc& desc, NxReal& volume)
{
    switch (desc.type) {
    case NX_SHAPE_SPHERE: {
        NxReal r = static_cast<const NxSphereShapeDesc&>(desc).radius;
        volume = 4.0f / 3.0f * PI * r * r * r;
        return new btSphereShape(r);
    }
    case NX_SHAPE_BOX: {
        const NxVec3& d = static_cast<const NxBoxShapeDesc&>(desc).dimensions;
        // The dimensions are half extents, so each edge is doubled: (1, 2, 3) gives 8 * 6 = 48.
        volume = 8.0f * d.x * d.y * d.z;
        return new btBoxShape(toBt(d));
    }
    case NX_SHAPE_MESH: {
        auto* mesh = static_cast<cBtTriangleMesh*>(static_cast<const NxTriangleMeshShapeDesc&>(desc).meshData);
        volume = 0.0f;
        return mesh->makeShape();
    }
    case NX_SHAPE_CONVEX: {
        auto* mesh = static_cast<cBtConvexMesh*>(static_cast<const NxConvexShapeDesc&>(desc).meshData);
        // The points are packed x, y, z, so 24 values make 8 points with a stride of three
        // scalars.
        auto* hull = new btConvexHullShape(mesh->points.data(), int(mesh->points.size() / 3),
                                           int(3 * sizeof(btScalar)));
        // Bullet's default margin would round the cooked corners off.
        hull->setMargin(0.0f);
        btVector3 low, high;
        hull->getAabb(btTransform::getIdentity(), low, high);
        btVector3 size = high - low;
        // The bounding box stands in for the hull, so a mass found from density comes out high for
        // a hull that does not fill its box.
        volume = size.x() * size.y() * size.z();
        return hull;
    }
    default:
        return nullptr;
    }
}

} // namespace

// Takes over the Bullet shape, which is null for a wheel, and raises the counts that the
// destructor lowers again: wheels on the actor and scene, references on a mesh.
cBtShape::cBtShape(cBtActor& a, const NxShapeDesc& desc, btCollisionShape* s)
    : actor(a), type(desc.type), shape(s), local(toBt(desc.localPose)), group(desc.group),
      groupsMask(desc.groupsMask), material(desc.materialIndex), flags(desc.shapeFlags)
{
    userData = desc.userData;
    if (shape) shape->setUserPointer(this);
    if (desc.type == NX_SHAPE_WHEEL) {
        wheel = new tBtWheel(static_cast<const NxWheelShapeDesc&>(desc));
        ++actor.nWheels;
        ++actor.scene.nWheels;
    } else if (desc.type == NX_SHAPE_MESH) {
        triangleMesh = static_cast<cBtTriangleMesh*>(static_cast<const NxTriangleMeshShapeDesc&>(desc).meshData);
        ++triangleMesh->references;
        meshHolder = new btCollisionObject();
        meshHolder->setCollisionShape(shape);
    } else if (desc.type == NX_SHAPE_CONVEX) {
        convexMesh = static_cast<cBtConvexMesh*>(static_cast<const NxConvexShapeDesc&>(desc).meshData);
        ++convexMesh->references;
    }
}

// The wheel counts are reached through the actor, so a shape must go while its actor and scene
// still exist. Meshes are counted, not owned: the reference drops and the mesh stays.
cBtShape::~cBtShape()
{
    delete shape;
    if (wheel) {
        --actor.nWheels;
        --actor.scene.nWheels;
    }
    delete wheel;
    if (triangleMesh) --triangleMesh->references;
    delete meshHolder;
    if (convexMesh) --convexMesh->references;
}

NxActor& cBtShape::getActor() const
{
    return actor;
}

void cBtShape::setGroup(NxCollisionGroup g)
{
    if (g >= NX_NUM_COLLISION_GROUPS) {
        physxReport(actor.scene.output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                    "NxShape::setGroup: group %u out of range", unsigned(g));
        return;
    }
    // Setting the present group again must not mark the pairs stale.
    if (g == group) return;
    group = g;
    actor.pairsStale = true;
}

void cBtShape::setGroupsMask(const NxGroupsMask& mask)
{
    if (sameMask(mask, groupsMask)) return;
    groupsMask = mask;
    actor.pairsStale = true;
}

void cBtShape::setFlag(NxShapeFlag flag, bool value)
{
    NxU32 old = flags;
    flags = value ? (flags | flag) : (flags & ~NxU32(flag));
    // The xor leaves the bits that changed, so pairs go stale when the collision bit flips, not
    // when it is set to what it was.
    if ((old ^ flags) & NX_SF_DISABLE_COLLISION) actor.pairsStale = true;
}

void* cBtShape::is(NxShapeType t)
{
    if (t != type) return nullptr;
    // A void pointer loses its type, so it is first converted to the interface the caller will
    // cast it back to; the two bases need not share an address.
    if (t == NX_SHAPE_WHEEL) return static_cast<NxWheelShape*>(this);
    return static_cast<NxShape*>(this);
}

btTransform cBtShape::worldTransform() const
{
    return actor.actorFrame() * local;
}

// Stores the pose first, since childTransform reads it. A lone shape placed directly on the body
// stays there if it still coincides with the mass frame; otherwise the actor moves to its
// compound, which picks up the new pose. A wheel has no child, so just its stored pose changes.
void cBtShape::setLocalPose(const NxMat34& pose)
{
    local = toBt(pose);
    if (shape && !actor.onCompound) {
        if (actor.childTransform(*this) == btTransform::getIdentity()) return;
        actor.useCompound();
        return;
    }
    int child = actor.childIndex(*this);
    if (child >= 0) {
        actor.compound.updateChildTransform(child, actor.childTransform(*this));
        actor.scene.world.updateSingleAabb(actor.body);
    }
}

void cBtShape::setLocalPosition(const NxVec3& position)
{
    NxMat34 pose = getLocalPose();
    pose.t = position;
    setLocalPose(pose);
}

NxMat34 cBtShape::getGlobalPose() const
{
    return fromBt(worldTransform());
}

// Shapes come first, then the mass frame, the collision shape, mass and inertia, and last the
// body, because the later ones are worked out from the earlier. Without a body description the
// actor is static.
cBtActor::cBtActor(cBtScene& s, const NxActorDesc& desc)
    : scene(s), dynamic(desc.body != nullptr), actorGroup(desc.group), dominanceGroup(desc.dominanceGroup),
      actorFlags(desc.flags), compound(false)
{
    userData = desc.userData;
    NxReal totalVolume = 0.0f;
    std::vector<NxReal> volumes;
    size_t nSolid = 0;
    cBtShape* solid = nullptr;
    for (const NxShapeDesc* shapeDesc : desc.shapes) {
        NxReal volume = 0.0f;
        btCollisionShape* shape = makeShape(*shapeDesc, volume);
        auto* nxShape = new cBtShape(*this, *shapeDesc, shape);
        shapes.push_back(nxShape);
        // Wheels get an entry too, so that one index serves both shapes and volumes in the inertia
        // loop.
        volumes.push_back(volume);
        totalVolume += volume;
        // Wheels touch by ray: no Bullet shape, no share of the mass.
        if (shape) {
            solid = nxShape;
            ++nSolid;
        }
    }
    const NxBodyDesc* b = desc.body;
    // The mass frame: where the description puts it, turned as its given
    // inertia's axes; an inertia found from the shapes is about the actor's
    // own axes, so that mass frame keeps them.
    if (b) {
        cmassPose = toBt(b->massLocalPose);
        if (b->massSpaceInertia.magnitudeSquared() == 0.0f) cmassPose.setBasis(btMatrix3x3::getIdentity());
    }
    // Bullet's compound algorithms cost every pair a second dispatch and
    // manifolds of their own, so a lone shape at the origin of the mass
    // frame goes without.
    onCompound = !(nSolid == 1 && childTransform(*solid) == btTransform::getIdentity());
    if (onCompound) {
        for (NxShape* s : shapes) {
            auto* shape = static_cast<cBtShape*>(s);
            if (shape->shape) compound.addChildShape(childTransform(*shape), shape->shape);
        }
    }

    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (b) {
        // A given mass wins over density; density 2 on a volume of 48 gives 96.
        mass = b->mass > 0.0f ? b->mass : desc.density * totalVolume;
        if (b->massSpaceInertia.magnitudeSquared() > 0.0f) {
            inertia = toBt(b->massSpaceInertia);
        } else {
            // Each shape's own inertia moved to the actor frame, with the mass
            // shared out by volume (the diagonal of the parallel-axis sum).
            for (size_t i = 0; i < shapes.size(); ++i) {
                auto* shape = static_cast<cBtShape*>(shapes[i]);
                if (!shape->shape) continue;
                // Mass 10 over volumes 1 and 4 gives parts of 2 and 8. If no shape has volume, the
                // solid shapes share the mass evenly, which avoids dividing by zero.
                NxReal part = totalVolume > 0.0f ? mass * volumes[i] / totalVolume : mass / NxReal(nSolid);
                btVector3 own;
                shape->shape->calculateLocalInertia(part, own);
                btVector3 d = shape->local.getOrigin();
                // A part of 2 at offset (0, 3, 0) adds 18 about x and z and nothing about y.
                inertia += own + part * btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(),
                                                  d.x() * d.x() + d.y() * d.y());
            }
        }
    }
    btRigidBody::btRigidBodyConstructionInfo info(dynamic ? mass : 0.0f, nullptr,
                                                  onCompound ? static_cast<btCollisionShape*>(&compound) : solid->shape,
                                                  inertia);
    // Bullet places a body by its mass centre, so the actor's pose is taken through the mass
    // frame; actorFrame undoes this.
    info.m_startWorldTransform = toBt(desc.globalPose) * cmassPose;
    if (b) {
        info.m_linearDamping = b->linearDamping;
        info.m_angularDamping = b->angularDamping;
        // A negative threshold asks for the SDK's default, which is held squared while Bullet
        // wants a plain speed: 0.04 becomes 0.2.
        NxReal linear = b->sleepLinearVelocity >= 0.0f
                            ? b->sleepLinearVelocity
                            : std::sqrt(scene.sdk.getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED));
        NxReal angular = b->sleepAngularVelocity >= 0.0f
                             ? b->sleepAngularVelocity
                             : std::sqrt(scene.sdk.getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED));
        info.m_linearSleepingThreshold = linear;
        info.m_angularSleepingThreshold = angular;
    }
    body = new btRigidBody(info);
    body->setUserPointer(this);
    // Bullet's contact-added callback runs just for pairs in which an object carries this flag.
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    if (b) {
        if (b->flags & NX_BF_DISABLE_GRAVITY) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        if (b->flags & NX_BF_KINEMATIC) {
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
        }
        bodyFlags = b->flags;
        applyBodyFlags();
        body->setLinearVelocity(toBt(b->linearVelocity));
        body->setAngularVelocity(toBt(b->angularVelocity));
        // Negative asks for the SDK's default. Zero is kept and means no cap, since
        // limitAngularVelocities skips it.
        maxAngularVelocity = b->maxAngularVelocity >= 0.0f ? b->maxAngularVelocity
                                                             : scene.sdk.getParameter(NX_MAX_ANGULAR_VELOCITY);
    }
    // Without BT_DISABLE_WORLD_GRAVITY the world gives the body its gravity here.
    scene.world.addRigidBody(body);
}

// The body leaves the world before it is deleted, and the shapes go after it because it still
// refers to them, directly or through the compound.
cBtActor::~cBtActor()
{
    scene.world.removeRigidBody(body);
    delete body;
    for (NxShape* shape : shapes) delete static_cast<cBtShape*>(shape);
}

NxScene& cBtActor::getScene() const
{
    return scene;
}

// The body's transform is the actor frame times cmassPose, so the inverse recovers the frame: a
// body at (5, 0, 0) with mass centre (0, 1, 0), unrotated, belongs to an actor at (5, -1, 0).
btTransform cBtActor::actorFrame() const
{
    return body->getWorldTransform() * cmassPose.inverse();
}

btTransform cBtActor::childTransform(const cBtShape& shape) const
{
    return cmassPose.inverse() * shape.local;
}

// Moves the body from its lone shape to the compound. The children come from the shape list, so a
// new shape must join that list after this call, or its caller would add it a second time.
void cBtActor::useCompound()
{
    if (onCompound) return;
    onCompound = true;
    for (NxShape* s : shapes) {
        auto* shape = static_cast<cBtShape*>(s);
        if (shape->shape) compound.addChildShape(childTransform(*shape), shape->shape);
    }
    body->setCollisionShape(&compound);
    // Bullet picks a pair's algorithm by shape type and keeps it, so pairs made for the old shape
    // no longer suit this body.
    scene.pendingCleans.push_back(this);
    scene.world.updateSingleAabb(body);
}

// Gives -1 for a shape without a child: a wheel, or a lone shape placed directly on the body.
int cBtActor::childIndex(const cBtShape& shape) const
{
    if (!shape.shape || !onCompound) return -1;
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (compound.getChildShape(i) == shape.shape) return i;
    return -1;
}

void cBtActor::setCMassOffsetLocalPosition(const NxVec3& position)
{
    if (!requireDynamic("setCMassOffsetLocalPosition")) return;
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
        physxReport(scene.output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                    "NxActor::setCMassOffsetLocalPosition: invalid position");
        return;
    }
    // Read before cmassPose changes, because actorFrame depends on it; the body is later placed
    // from this frame so that the actor does not move.
    btTransform frame = actorFrame();
    cmassPose.setOrigin(toBt(position));
    if (!onCompound && !(cmassPose == btTransform::getIdentity())) useCompound();
    for (NxShape* s : shapes) {
        auto* shape = static_cast<cBtShape*>(s);
        int child = childIndex(*shape);
        // The false puts off the bounds, which are recalculated once after the loop.
        if (child >= 0) compound.updateChildTransform(child, childTransform(*shape), false);
    }
    compound.recalculateLocalAabb();
    body->setCenterOfMassTransform(frame * cmassPose);
    scene.world.updateSingleAabb(body);
}

// Adds a shape to an existing actor, or reports and returns null. The mass and inertia stay as
// they were, since the volume is not used here.
NxShape* cBtActor::createShape(const NxShapeDesc& desc)
{
    if (!desc.isValid()) {
        physxReport(scene.output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__, "NxActor::createShape: invalid descriptor");
        return nullptr;
    }
    if (desc.type == NX_SHAPE_WHEEL && !dynamic) {
        physxReport(scene.output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                    "NxActor::createShape: a wheel needs a dynamic actor");
        return nullptr;
    }
    if (desc.type == NX_SHAPE_MESH && dynamic) {
        physxReport(scene.output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                    "NxActor::createShape: a triangle mesh shape cannot be dynamic");
        return nullptr;
    }
    NxReal volume = 0.0f;
    btCollisionShape* shape = makeShape(desc, volume);
    // Null is expected for a wheel; for another type it means makeShape has no case.
    if (!shape && desc.type != NX_SHAPE_WHEEL) {
        physxReport(scene.output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                    "NxActor::createShape: shape type %d is not supported", int(desc.type));
        return nullptr;
    }
    if (shape) useCompound();
    auto* nxShape = new cBtShape(*this, desc, shape);
    shapes.push_back(nxShape);
    if (shape) {
        compound.addChildShape(childTransform(*nxShape), shape);
        scene.world.updateSingleAabb(body);
        pairsStale = true;
    }
    return nxShape;
}

void cBtActor::setLinearMomentum(const NxVec3& momentum)
{
    if (!requireDynamic("setLinearMomentum")) return;
    // A momentum of 8 on a mass of 4 gives a velocity of 2.
    body->setLinearVelocity(toBt(momentum) * body->getInvMass());
    body->activate(true);
}

void cBtActor::setAngularMomentum(const NxVec3& momentum)
{
    if (!requireDynamic("setAngularMomentum")) return;
    body->setAngularVelocity(body->getInvInertiaTensorWorld() * toBt(momentum));
    body->activate(true);
}

// Takes the actor's pose, not the body's. The bounds are renewed at once so that queries made
// before the next step find the actor in its new place.
void cBtActor::setGlobalPose(const NxMat34& pose)
{
    body->setCenterOfMassTransform(toBt(pose) * cmassPose);
    scene.world.updateSingleAabb(body);
    if (dynamic) body->activate(true);
}

void cBtActor::setGlobalPosition(const NxVec3& position)
{
    NxMat34 pose = getGlobalPose();
    pose.t = position;
    setGlobalPose(pose);
}

void cBtActor::setGlobalOrientation(const NxMat33& orientation)
{
    NxMat34 pose = getGlobalPose();
    pose.M = orientation;
    setGlobalPose(pose);
}

// applyDominance uses the group as a table index, so a value out of range is refused and the old
// one kept.
void cBtActor::setDominanceGroup(NxDominanceGroup g)
{
    if (g >= NX_NUM_DOMINANCE_GROUPS) {
        physxReport(scene.output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                    "NxActor::setDominanceGroup: group %u out of range", unsigned(g));
        return;
    }
    dominanceGroup = g;
}

void cBtActor::setActorFlags(NxU32 flags)
{
    if ((flags ^ actorFlags) & NX_AF_DISABLE_COLLISION) pairsStale = true;
    actorFlags = flags;
}

bool cBtActor::requireDynamic(const char* operation) const
{
    if (dynamic) return true;
    physxReport(scene.output(), NXE_INVALID_OPERATION, __FILE__, __LINE__, "NxActor::%s: the actor is static",
                operation);
    return false;
}

// Impulse and velocity change act at once. The other modes become a force, which is queued while
// the scene is deferring and later applied for one step by applyDeferredForces.
void cBtActor::addForce(const NxVec3& force, NxForceMode mode, bool wakeup)
{
    if (!requireDynamic("addForce")) return;
    btVector3 f = toBt(force);
    switch (mode) {
    case NX_IMPULSE: body->applyCentralImpulse(f); break;
    case NX_VELOCITY_CHANGE: body->setLinearVelocity(body->getLinearVelocity() + f * body->getLinearFactor()); break;
    default: {
        bool impulse;
        f = stepForce(f, mode, impulse);
        if (scene.deferringForces)
            scene.deferredForces.push_back({this, f, btVector3(0.0f, 0.0f, 0.0f)});
        else
            body->applyCentralForce(f);
    }
    }
    if (wakeup) body->activate(true);
}

// Turns a mode into an impulse or a force and tells the caller which. Smooth modes are spread over
// maxTimestep: an impulse of 2 with 0.02 becomes a force of 100, which adds up to 2 again over a
// step of that length.
btVector3 cBtActor::stepForce(const btVector3& f, NxForceMode mode, bool& impulse) const
{
    impulse = false;
    switch (mode) {
    case NX_IMPULSE: impulse = true; return f;
    case NX_VELOCITY_CHANGE: impulse = true; return f * mass;
    case NX_SMOOTH_IMPULSE: return f / scene.maxTimestep;
    case NX_SMOOTH_VELOCITY_CHANGE: return f * (mass / scene.maxTimestep);
    case NX_ACCELERATION: return f * mass;
    default: return f;
    }
}

void cBtActor::addForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode, bool wakeup)
{
    if (!requireDynamic("addForceAtPos")) return;
    bool impulse;
    btVector3 f = stepForce(toBt(force), mode, impulse);
    btVector3 arm = toBt(position) - body->getCenterOfMassPosition();
    // A queued entry holds a central force and a torque, so the point of attack is folded into the
    // torque as arm cross force. The linear factor goes in first, so a push along a frozen axis
    // causes no turning either.
    if (impulse)
        body->applyImpulse(f, arm);
    else if (scene.deferringForces)
        scene.deferredForces.push_back({this, f * body->getLinearFactor(), arm.cross(f * body->getLinearFactor())});
    else
        body->applyForce(f, arm);
    if (wakeup) body->activate(true);
}

void cBtActor::addTorque(const NxVec3& torque, NxForceMode mode, bool wakeup)
{
    if (!requireDynamic("addTorque")) return;
    bool impulse;
    btVector3 t = stepForce(toBt(torque), mode, impulse);
    if (impulse)
        body->applyTorqueImpulse(t);
    else if (scene.deferringForces)
        scene.deferredForces.push_back({this, btVector3(0.0f, 0.0f, 0.0f), t});
    else
        body->applyTorque(t);
    if (wakeup) body->activate(true);
}

// Scales the inertia with the mass: going from 2 to 6 triples it. The old inertia is read back
// from Bullet's inverses, where zero marks an axis that cannot turn and stays zero.
void cBtActor::setMass(NxReal newMass)
{
    if (!requireDynamic("setMass")) return;
    // The negated test catches NaN as well; infinity passes it and needs the second check.
    if (!(newMass > 0.0f) || !std::isfinite(newMass)) {
        physxReport(scene.output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__, "NxActor::setMass: invalid mass %g",
                    double(newMass));
        return;
    }
    btVector3 inverse = body->getInvInertiaDiagLocal();
    btVector3 inertia(inverse.x() > 0.0f ? 1.0f / inverse.x() : 0.0f, inverse.y() > 0.0f ? 1.0f / inverse.y() : 0.0f,
                      inverse.z() > 0.0f ? 1.0f / inverse.z() : 0.0f);
    if (mass > 0.0f) inertia *= newMass / mass;
    mass = newMass;
    body->setMassProps(mass, inertia);
    applyBodyFlags();
}

// Works from bodyFlags, so those must be updated before the call. A factor of 0 blocks a world
// axis and 1 leaves it free.
void cBtActor::applyBodyFlags()
{
    body->setLinearFactor(btVector3((bodyFlags & NX_BF_FROZEN_POS_X) ? 0.0f : 1.0f,
                                    (bodyFlags & NX_BF_FROZEN_POS_Y) ? 0.0f : 1.0f,
                                    (bodyFlags & NX_BF_FROZEN_POS_Z) ? 0.0f : 1.0f));
    body->setAngularFactor(btVector3((bodyFlags & NX_BF_FROZEN_ROT_X) ? 0.0f : 1.0f,
                                     (bodyFlags & NX_BF_FROZEN_ROT_Y) ? 0.0f : 1.0f,
                                     (bodyFlags & NX_BF_FROZEN_ROT_Z) ? 0.0f : 1.0f));
    // A frozen axis also stops what moves along it now.
    body->setLinearVelocity(body->getLinearVelocity() * body->getLinearFactor());
    body->setAngularVelocity(body->getAngularVelocity() * body->getAngularFactor());
}

void cBtActor::raiseBodyFlag(NxBodyFlag flag)
{
    if (!requireDynamic("raiseBodyFlag")) return;
    bodyFlags |= flag;
    if (flag & NX_BF_DISABLE_GRAVITY) {
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // The body got its own gravity on joining the world, and the flag alone does not take that
        // away.
        body->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
    applyBodyFlags();
}

void cBtActor::clearBodyFlag(NxBodyFlag flag)
{
    if (!requireDynamic("clearBodyFlag")) return;
    bodyFlags &= ~NxU32(flag);
    if (flag & NX_BF_DISABLE_GRAVITY) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // Clearing the flag does not bring gravity back, so the body is given the world's current
        // value.
        body->setGravity(scene.world.getGravity());
    }
    applyBodyFlags();
}

void cBtActor::setMaxAngularVelocity(NxReal value)
{
    if (!requireDynamic("setMaxAngularVelocity")) return;
    // Zero or less lifts the cap.
    maxAngularVelocity = value;
}

void cBtActor::setLinearVelocity(const NxVec3& velocity)
{
    if (!requireDynamic("setLinearVelocity")) return;
    body->setLinearVelocity(toBt(velocity));
    body->activate(true);
}

NxVec3 cBtActor::getLinearVelocity() const
{
    return fromBt(body->getLinearVelocity());
}

void cBtActor::setAngularVelocity(const NxVec3& velocity)
{
    if (!requireDynamic("setAngularVelocity")) return;
    body->setAngularVelocity(toBt(velocity));
    body->activate(true);
}

NxVec3 cBtActor::getAngularVelocity() const
{
    return fromBt(body->getAngularVelocity());
}

bool cBtActor::isSleeping() const
{
    return dynamic && body->getActivationState() == ISLAND_SLEEPING;
}

void cBtActor::wakeUp(NxReal)
{
    if (!requireDynamic("wakeUp")) return;
    body->activate(true);
}

void cBtActor::putToSleep()
{
    if (!requireDynamic("putToSleep")) return;
    body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    // Bullet ignores this state on a body with DISABLE_DEACTIVATION, which the constructor sets
    // for kinematic ones.
    body->setActivationState(ISLAND_SLEEPING);
}

// Before every internal step moves the poses: the SDK's cap on spin.
void limitAngularVelocities(btDynamicsWorld* world, btScalar)
{
    auto* scene = static_cast<cBtScene*>(world->getWorldUserInfo());
    for (NxActor* a : scene->actors) {
        auto* actor = static_cast<cBtActor*>(a);
        if (!actor->dynamic || actor->maxAngularVelocity <= 0.0f) continue;
        btVector3 w = actor->body->getAngularVelocity();
        btScalar length = w.length();
        // Scaling keeps the axis of spin: a speed of 20 under a cap of 5 is multiplied by 0.25.
        if (length > actor->maxAngularVelocity) actor->body->setAngularVelocity(w * (actor->maxAngularVelocity / length));
    }
}
