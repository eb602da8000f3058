#pragma once
// Private to the layer: the Bullet objects behind the SDK's interfaces.
#include <btBulletDynamicsCommon.h>

#include <vector>

#include "platform/physx/nxphysics.h"

class cBtScene;
class cBtActor;
class cBtShape;

btVector3 toBt(const NxVec3& v);
NxVec3 fromBt(const btVector3& v);
btTransform toBt(const NxMat34& pose);
NxMat34 fromBt(const btTransform& transform);

// The SDK's output stream, or nothing when the host gave none.
void physxReport(NxUserOutputStream* stream, NxErrorCode code, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

class cBtMaterial : public NxMaterial {
public:
    cBtMaterial(cBtScene& scene, NxMaterialIndex index, const NxMaterialDesc& desc)
        : owner(scene), index(index), desc(desc)
    {
    }
    ~cBtMaterial() override = default;
    NxMaterialIndex getMaterialIndex() override { return index; }
    void loadFromDesc(const NxMaterialDesc& d) override { desc = d; }
    void saveToDesc(NxMaterialDesc& d) const override { d = desc; }
    NxScene& getScene() override;

    cBtScene& owner;
    NxMaterialIndex index;
    NxMaterialDesc desc;
};

// A cooked triangle mesh: its points and triples, and Bullet's view of them.
class cBtTriangleMesh : public NxTriangleMesh {
public:
    cBtTriangleMesh(std::vector<btScalar> points, std::vector<int> indices);
    ~cBtTriangleMesh() override;
    NxU32 getCount(NxU32, NxU32 kind) const override;
    NxU32 getReferenceCount() const override { return references; }
    // A Bullet shape over the mesh that knows the angles at its inner edges,
    // found once, when the first shape is made, and shared by all.
    btBvhTriangleMeshShape* makeShape();

    std::vector<btScalar> points;
    std::vector<int> indices;
    btTriangleIndexVertexArray* array = nullptr;
    btTriangleInfoMap* edges = nullptr;
    NxU32 references = 0;
};

// A contact point with a triangle of a mesh shape (the second side of the
// point) takes the normal of the surface where it meets an inner edge, so
// that a body sliding across the edge neither catches on it nor hops.
void smoothInternalEdge(btManifoldPoint& point, const btCollisionObjectWrapper* mesh, const cBtShape& shape,
                        const btCollisionObjectWrapper* other);

// A cooked convex mesh: the points of its hull.
class cBtConvexMesh : public NxConvexMesh {
public:
    explicit cBtConvexMesh(std::vector<btScalar> hull) : points(std::move(hull)) {}
    ~cBtConvexMesh() override = default;
    NxU32 getCount(NxU32, NxU32 kind) const override { return kind == 0 ? NxU32(points.size() / 3) : 0; }
    NxU32 getReferenceCount() const override { return references; }

    std::vector<btScalar> points;
    NxU32 references = 0;
};

// The cooking library behind NxGetCookingLib.
NxCookingInterface& btCookingLib();

// What a wheel shape keeps besides the shape's own values.
struct tBtWheel {
    explicit tBtWheel(const NxWheelShapeDesc& desc);

    NxReal radius;
    NxReal suspensionTravel;
    NxSpringDesc suspension;
    NxTireFunctionDesc longitudal;
    NxTireFunctionDesc lateral;
    NxReal inverseWheelMass;
    NxU32 flags;
    NxReal motorTorque;
    NxReal brakeTorque;
    NxReal steerAngle;
    NxReal axleSpeed = 0.0f;
    NxUserWheelContactModify* contactModify;
    // The contact of the last step; null shape for none.
    NxShape* contactShape = nullptr;
    NxWheelContactData contact;

    // What the phases of one step hand on.
    struct tStep {
        btVector3 up, push, point, longitudal, lateral;
        cBtActor* other = nullptr;
        btScalar extension = 0.0f, normalForce = 0.0f, inertia = 1.0f, hold = 0.0f;
        bool held = false, override_ = false;
    } step;
};

// Every shape answers the wheel interface so that one class serves all;
// only shapes of type NX_SHAPE_WHEEL own a wheel, and `is` hands out the
// interface only for them. A wheel has no Bullet shape: it touches by ray.
class cBtShape : public NxWheelShape {
public:
    cBtShape(cBtActor& actor, const NxShapeDesc& desc, btCollisionShape* shape);
    ~cBtShape() override;
    cBtShape(const cBtShape&) = delete;
    cBtShape& operator=(const cBtShape&) = delete;

    NxActor& getActor() const override;
    NxShapeType getType() const override { return type; }
    void* is(NxShapeType t) override;
    void setGroup(NxCollisionGroup group) override;
    NxCollisionGroup getGroup() const override { return group; }
    void setGroupsMask(const NxGroupsMask& mask) override;
    NxGroupsMask getGroupsMask() const override { return groupsMask; }
    void setMaterial(NxMaterialIndex index) override { material = index; }
    NxMaterialIndex getMaterial() const override { return material; }
    void setFlag(NxShapeFlag flag, bool value) override;
    bool getFlag(NxShapeFlag flag) const override { return (flags & flag) != 0; }
    NxMat34 getLocalPose() const override { return fromBt(local); }
    NxMat34 getGlobalPose() const override;
    void setLocalPose(const NxMat34& pose) override;
    void setLocalPosition(const NxVec3& position) override;
    void setSkinWidth(NxReal width) override { skinWidth = width; }
    NxReal getSkinWidth() const override { return skinWidth; }

    void setRadius(NxReal radius) override;
    NxReal getRadius() const override { return wheel ? wheel->radius : 0.0f; }
    void setSuspensionTravel(NxReal travel) override;
    NxReal getSuspensionTravel() const override { return wheel ? wheel->suspensionTravel : 0.0f; }
    void setSuspension(const NxSpringDesc& spring) override;
    NxSpringDesc getSuspension() const override { return wheel ? wheel->suspension : NxSpringDesc(); }
    void setLongitudalTireForceFunction(const NxTireFunctionDesc& function) override;
    NxTireFunctionDesc getLongitudalTireForceFunction() const override;
    void setLateralTireForceFunction(const NxTireFunctionDesc& function) override;
    NxTireFunctionDesc getLateralTireForceFunction() const override;
    void setInverseWheelMass(NxReal inverseMass) override;
    NxReal getInverseWheelMass() const override { return wheel ? wheel->inverseWheelMass : 0.0f; }
    void setWheelFlags(NxU32 flags) override;
    NxU32 getWheelFlags() const override { return wheel ? wheel->flags : 0; }
    void setMotorTorque(NxReal torque) override;
    NxReal getMotorTorque() const override { return wheel ? wheel->motorTorque : 0.0f; }
    void setBrakeTorque(NxReal torque) override;
    NxReal getBrakeTorque() const override { return wheel ? wheel->brakeTorque : 0.0f; }
    void setSteerAngle(NxReal angle) override;
    NxReal getSteerAngle() const override { return wheel ? wheel->steerAngle : 0.0f; }
    void setAxleSpeed(NxReal speed) override;
    NxReal getAxleSpeed() const override { return wheel ? wheel->axleSpeed : 0.0f; }
    void setUserWheelContactModify(NxUserWheelContactModify* callback) override;
    NxUserWheelContactModify* getUserWheelContactModify() override { return wheel ? wheel->contactModify : nullptr; }
    NxShape* getContact(NxWheelContactData& data) const override;

    btTransform worldTransform() const;
    // False (reported) for a shape without a wheel.
    bool requireWheel(const char* operation) const;
    // The three phases of a wheel's step: its ray, axle torques and contact;
    // the suspension's push; the tire's grip.
    void touchWheel(btScalar timeStep);
    void pushWheel(btScalar timeStep);
    void gripWheel(btScalar timeStep);

    cBtActor& actor;
    NxShapeType type;
    btCollisionShape* shape;
    btTransform local;
    NxCollisionGroup group;
    NxGroupsMask groupsMask;
    NxMaterialIndex material;
    NxU32 flags;
    // The cooked mesh the shape refers to, if any.
    cBtTriangleMesh* triangleMesh = nullptr;
    cBtConvexMesh* convexMesh = nullptr;
    // For a mesh shape on its actor's compound: an object that holds the mesh
    // alone, as Bullet's edge smoothing looks for the mesh on the object.
    btCollisionObject* meshHolder = nullptr;
    NxReal skinWidth = 0.025f;
    tBtWheel* wheel = nullptr;
};

// Every actor is one rigid body (mass 0 when static). An actor of one shape
// that sits at the body's origin collides through that shape itself; any
// other actor goes on a compound of its shapes, so each shape keeps its own
// local pose, group and material. The body sits in the actor's mass frame.
class cBtActor : public NxActor {
public:
    cBtActor(cBtScene& scene, const NxActorDesc& desc);
    ~cBtActor() override;

    NxScene& getScene() const override;
    NxU32 getNbShapes() const override { return NxU32(shapes.size()); }
    NxShape* const* getShapes() const override { return shapes.data(); }
    bool isDynamic() const override { return dynamic; }

    NxMat34 getGlobalPose() const override { return fromBt(actorFrame()); }
    NxVec3 getGlobalPosition() const override { return fromBt(actorFrame().getOrigin()); }
    NxMat33 getGlobalOrientation() const override { return getGlobalPose().M; }
    void setGlobalPose(const NxMat34& pose) override;
    void setGlobalPosition(const NxVec3& position) override;
    void setGlobalOrientation(const NxMat33& orientation) override;

    void setGroup(NxActorGroup g) override { actorGroup = g; }
    NxActorGroup getGroup() const override { return actorGroup; }
    void setDominanceGroup(NxDominanceGroup g) override;
    NxDominanceGroup getDominanceGroup() const override { return dominanceGroup; }
    void raiseActorFlag(NxActorFlag flag) override { setActorFlags(actorFlags | flag); }
    void clearActorFlag(NxActorFlag flag) override { setActorFlags(actorFlags & ~NxU32(flag)); }
    bool readActorFlag(NxActorFlag flag) const override { return (actorFlags & flag) != 0; }

    void addForce(const NxVec3& force, NxForceMode mode, bool wakeup) override;
    void addForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode, bool wakeup) override;
    void addTorque(const NxVec3& torque, NxForceMode mode, bool wakeup) override;
    void setMass(NxReal mass) override;
    void raiseBodyFlag(NxBodyFlag flag) override;
    void clearBodyFlag(NxBodyFlag flag) override;
    bool readBodyFlag(NxBodyFlag flag) const override { return (bodyFlags & flag) != 0; }
    void setMaxAngularVelocity(NxReal value) override;
    NxReal getMaxAngularVelocity() const override { return maxAngularVelocity; }
    void setLinearVelocity(const NxVec3& velocity) override;
    NxVec3 getLinearVelocity() const override;
    void setAngularVelocity(const NxVec3& velocity) override;
    NxVec3 getAngularVelocity() const override;
    NxReal getMass() const override { return mass; }
    bool isSleeping() const override;
    void wakeUp(NxReal wakeCounterValue) override;
    void putToSleep() override;
    void setLinearMomentum(const NxVec3& momentum) override;
    void setAngularMomentum(const NxVec3& momentum) override;
    void setCMassOffsetLocalPosition(const NxVec3& position) override;
    NxVec3 getCMassLocalPosition() const override { return fromBt(cmassPose.getOrigin()); }
    NxVec3 getCMassGlobalPosition() const override { return fromBt(body->getCenterOfMassPosition()); }
    NxShape* createShape(const NxShapeDesc& desc) override;

    // The actor frame: Bullet's body sits in the mass frame, cmassPose in
    // the actor's frame.
    btTransform actorFrame() const;
    // Where a shape's Bullet child goes in the body's frame.
    btTransform childTransform(const cBtShape& shape) const;
    // The compound child of the shape, or -1 (a wheel has none, nor the one
    // shape of an actor without a compound).
    int childIndex(const cBtShape& shape) const;
    // Moves the body onto the compound of its shapes, for a second shape or
    // an offset that the lone shape cannot carry by itself. The pairs'
    // collision algorithms, made for the lone shape, are dropped before the
    // next collision detection, so that no callback of a step loses the
    // manifolds the step still reads.
    void useCompound();

    bool requireDynamic(const char* operation) const;
    void setActorFlags(NxU32 flags);
    // The frozen axes of bodyFlags as Bullet's linear and angular factors.
    void applyBodyFlags();
    // A force of that mode as the force over the next step, or as an impulse.
    btVector3 stepForce(const btVector3& force, NxForceMode mode, bool& impulse) const;

    // What every step reads comes first, so that it shares a cache line.
    cBtScene& scene;
    std::vector<NxShape*> shapes;
    btRigidBody* body = nullptr;
    bool dynamic = false;
    bool onCompound = true; // false while the body's shape is its one shape
    NxActorGroup actorGroup;
    NxReal maxAngularVelocity = 0.0f;
    NxU32 nWheels = 0;
    bool pairsStale = false; // its pairs predate a change of its filtering
    NxReal mass = 0.0f;
    NxDominanceGroup dominanceGroup;
    NxU32 actorFlags;
    NxU32 bodyFlags = 0;
    btTransform cmassPose = btTransform::getIdentity();
    btCompoundShape compound;
};

void limitAngularVelocities(btDynamicsWorld* world, btScalar timeStep);
// Before every internal step: the wheels of every awake actor, then the
// pairs of actors moved onto their compounds.
void stepWheels(btDynamicsWorld* world, btScalar timeStep);
void stepWheelsOf(cBtScene& scene, btScalar timeStep);
// After every internal step: the angular cap, then the contact reports.
void stepFinished(btDynamicsWorld* world, btScalar timeStep);

// What NxContactPair::stream points at while the report runs: one pair's
// shape pairs, each with its patches, each with its points, in the scene's
// report buffers. The stream is made from the pair's manifolds when it is
// first read, so a report that reads only the actors and sums costs no copy.
struct cBtContactStream {
    struct tPoint {
        NxVec3 point;
        NxReal normalForce;
        NxReal separation;
    };
    struct tPatch {
        NxVec3 normal;
        NxU32 firstPoint;
        NxU32 nPoints;
    };
    struct tShapePair {
        NxShape* shapes[2];
        NxU32 firstPatch;
        NxU32 nPatches;
    };
    cBtScene* scene = nullptr; // none: a stream without contacts
    NxU32 report = 0;
};

// The actor pairs the contact reports have met, kept from step to step in
// one open-addressed table: what a pair did in the last step is found with
// the same look-up that files it in this one. Entries are never removed one
// by one; the scene makes the table again from its touching pairs when
// entries of pairs long apart pile up or a release edits that list.
class cBtPairTable {
public:
    static constexpr NxU32 NONE = ~NxU32(0);
    struct tEntry {
        const void* low = nullptr; // null: a free slot
        const void* high = nullptr;
        NxU32 seen = 0;    // the report step that filed it last
        NxU32 report = 0;  // its report in that step
        NxU32 touched = 0; // the report step it last touched in
        NxU32 touchIndex = 0; // its place in that step's touching list
    };
    // The pair's entry, made when missing; room must have been reserved.
    NxU32 at(const void* a, const void* b);
    tEntry& operator[](NxU32 slot) { return slots[slot]; }
    // Room for that many more pairs without moving the entries.
    void reserve(size_t more);
    void clear();
    size_t size() const { return count; }

private:
    size_t slotOf(const void* low, const void* high) const;
    std::vector<tEntry> slots;
    size_t count = 0;
};

// Which two shapes of the actors a contact point joins, kept in the point by
// the contact callback: the shapes' indices in their actors, and whether the
// first one belongs to the body at the lower address.
uintptr_t packContactShapes(const cBtShape& shape0, const cBtShape& shape1);
// The two shapes of a contact point of the manifold, on the sides of its
// bodies; false when the point names no shape of theirs.
bool contactShapes(const btPersistentManifold& manifold, const btManifoldPoint& point, NxShape*& shape0,
                   NxShape*& shape1);

class cBtPhysicsSDK;

// A contact whose target velocity a contact modification changed: the
// target's part in the contact plane, as Bullet's friction directions and
// the speeds the solver drives the contact to along them.
struct tDrivenPoint {
    btPersistentManifold* manifold;
    int index;
    btVector3 direction1, direction2;
    btScalar speed1, speed2;
};

// Bullet's solver, which takes the driven contacts' directions and speeds
// (its friction-direction caching mode, with two directions) for their
// manifolds alone, and solves every other manifold as it would.
class cBtSolver : public btSequentialImpulseConstraintSolver {
public:
    explicit cBtSolver(const std::vector<tDrivenPoint>& points) : driven(points) {}

protected:
    void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override;

private:
    const std::vector<tDrivenPoint>& driven;
};

// Bullet's world with a hook between collision detection and the solver,
// where the contact modification runs.
class cBtWorld : public btDiscreteDynamicsWorld {
public:
    cBtWorld(cBtScene& s, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
             btConstraintSolver* solver, btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), scene(s)
    {
    }

protected:
    void solveConstraints(btContactSolverInfo& solverInfo) override;
    void integrateTransforms(btScalar timeStep) override;

private:
    cBtScene& scene;
};

class cBtScene : public NxScene {
public:
    cBtScene(cBtPhysicsSDK& sdk, const NxSceneDesc& desc);
    ~cBtScene() override;

    void setGravity(const NxVec3& gravity) override;
    void getGravity(NxVec3& gravity) const override;
    void setTiming(NxReal maxTimestep, NxU32 maxIter, NxTimeStepMethod method) override;
    void simulate(NxReal elapsedTime) override;
    void flushStream() override {}
    bool fetchResults(NxSimulationStatus status, bool block, NxU32* errorState) override;
    NxU32 getStepCount() const override { return stepCount; }

    NxActor* createActor(const NxActorDesc& desc) override;
    void releaseActor(NxActor& actor) override;
    NxU32 getNbActors() const override { return NxU32(actors.size()); }
    NxActor** getActors() override { return actors.data(); }

    NxMaterial* createMaterial(const NxMaterialDesc& desc) override;
    void releaseMaterial(NxMaterial& material) override;
    NxMaterial* getMaterialFromIndex(NxMaterialIndex index) override;

    void setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable) override;
    bool getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const override;
    void setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags) override;
    NxU32 getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const override;
    void setFilterOps(NxFilterOp op0, NxFilterOp op1, NxFilterOp op2) override;
    void getFilterOps(NxFilterOp& op0, NxFilterOp& op1, NxFilterOp& op2) const override;
    void setFilterBool(bool flag) override;
    bool getFilterBool() const override { return filterBool; }
    void setFilterConstant0(const NxGroupsMask& mask) override;
    void setFilterConstant1(const NxGroupsMask& mask) override;
    NxGroupsMask getFilterConstant0() const override { return filterConstant0; }
    NxGroupsMask getFilterConstant1() const override { return filterConstant1; }
    void setDominanceGroupPair(NxDominanceGroup group1, NxDominanceGroup group2,
                               NxConstraintDominance dominance) override;
    NxConstraintDominance getDominanceGroupPair(NxDominanceGroup group1, NxDominanceGroup group2) const override;
    bool shapesCollide(const NxShape& shape0, const NxShape& shape1) const override;
    NxShape* raycastClosestShape(const NxRay& ray, NxShapesType shapeType, NxRaycastHit& hit, NxU32 groups,
                                 NxReal maxDist, NxU32 hintFlags, const NxGroupsMask* groupsMask,
                                 NxShape** cache) override;
    NxUserContactReport* getUserContactReport() const override { return contactReport; }
    NxUserContactModify* getUserContactModify() const override { return contactModify; }
    NxDebugRenderable getDebugRenderable() override;

    bool masksPass(const NxGroupsMask& mask0, const NxGroupsMask& mask1) const;
    bool actorsMayCollide(const cBtActor& actor0, const cBtActor& actor1) const;
    NxUserOutputStream* output() const;
    // Marks every actor's broadphase pairs for a fresh filter pass.
    void filterChanged();
    void refreshStalePairs();
    // Start, touch and end of the actor pairs, to the contact report.
    void reportContacts(btScalar timeStep);
    // Each contact of an actor that asks for it, through the contact modify.
    void modifyContacts();
    // The contact points as they were before the contact modify moved them:
    // a change holds for the step it was made in, as the SDK's does, and the
    // manifolds carry the points found into the next step.
    void restoreModifiedContacts();
    // Forces given while a step solves or reports its contacts come after
    // that step's velocities were integrated; they act on the next step, once.
    bool deferringForces = false;
    struct tDeferredForce {
        cBtActor* actor;
        btVector3 force, torque;
    };
    std::vector<tDeferredForce> deferredForces;
    void applyDeferredForces(btScalar timeStep);
    struct tMovedPoint {
        btPersistentManifold* manifold;
        int index;
        btVector3 localA, localB, worldA, worldB;
    };
    std::vector<tMovedPoint> movedPoints;
    std::vector<tDrivenPoint> drivenPoints; // of the step being solved
    // After the solver: the contacts of a dominance pair leave the actor of
    // dominance 0 as it was, as if the other actor met an immovable one.
    void applyDominance();
    // Wheels that touched a shape of the actor forget the contact.
    void forgetWheelContacts(const cBtActor& actor);

    struct tTouch {
        cBtActor* actors[2];
    };
    std::vector<tTouch> touching; // actor pairs in contact after the last step

    // The actors released while a callback of the step runs, so that the
    // step skips them; watched only while such callbacks run.
    void watchReleases(bool on);
    bool released(const cBtActor* actor) const
    {
        return !releasedWhileWatched.empty() && releasedBy(actor);
    }
    bool releasedBy(const cBtActor* actor) const;
    bool watchingReleases = false;
    std::vector<const cBtActor*> releasedWhileWatched;
    // Actors moved onto their compounds whose pairs still hold the lone
    // shape's algorithms; cleaned before every collision detection.
    std::vector<cBtActor*> pendingCleans;
    void cleanPendingPairs();
    NxU32 nWheels = 0; // wheel shapes in the scene
    std::vector<cBtActor*> wheelActors;
    std::vector<cBtShape*> wheelShapes;

    // The report buffers: one entry per touching actor pair of the step, the
    // manifolds behind each, and the streams built for the pairs reported.
    struct tPairReport {
        cBtActor* actors[2];
        NxU32 firstManifold, lastManifold;
        bool touching; // a point of the pair names two of its shapes
        bool wasTouching;
        bool built;  // its stream, on the first read
        bool summed; // its impulses
        NxU32 firstPair, nPairs;
        NxU32 slot; // in the pair table
        btVector3 normalImpulse, frictionImpulse;
    };
    struct tReportManifold {
        btPersistentManifold* manifold;
        bool flipped;
        NxU32 next;
    };
    // Shape pairs and patches of the pair being built, and its points in
    // the order they came, each with its patch.
    struct tBuildPair {
        NxShape* shapes[2];
        NxU32 firstPatch, lastPatch, nPatches;
    };
    struct tBuildPatch {
        NxVec3 normal;
        NxU32 next, nPoints, fill;
    };
    struct tBuildPoint {
        NxU32 patch;
        cBtContactStream::tPoint point;
    };
    // Whether the pair touches, and with `sums` its impulses over the step,
    // from one manifold or (NONE) from all of the pair's.
    void measureReport(tPairReport& report, bool sums, NxU32 manifold);
    void buildStream(tPairReport& report);
    btScalar reportStep = 0.0f;
    std::vector<tPairReport> reports;
    std::vector<tReportManifold> reportManifolds;
    std::vector<tTouch> touchingBefore;
    std::vector<uint8_t> continued; // by entry of touchingBefore
    cBtPairTable pairTable;
    NxU32 reportSerial = 1; // counts the report steps
    bool touchingEdited = false;
    // Makes the pair table again from the touching list of the last step.
    void remakePairTable();
    std::vector<tBuildPair> buildPairs;
    std::vector<tBuildPatch> buildPatches;
    std::vector<tBuildPoint> buildPoints;
    std::vector<cBtContactStream::tShapePair> streamPairs;
    std::vector<cBtContactStream::tPatch> streamPatches;
    std::vector<cBtContactStream::tPoint> streamPoints;

    cBtPhysicsSDK& sdk;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    cBtSolver solver{drivenPoints};
    cBtWorld world;
    std::vector<NxDebugLine> debugLines;

    std::vector<NxActor*> actors;
    std::vector<cBtMaterial*> materials; // by index; null for a free index
    NxUserContactReport* contactReport;
    NxUserContactModify* contactModify;

    NxReal maxTimestep;
    NxU32 maxIter;
    NxTimeStepMethod timeStepMethod;
    NxU32 stepCount = 0;

    bool groupCollision[NX_NUM_COLLISION_GROUPS][NX_NUM_COLLISION_GROUPS];
    NxU32 actorGroupPairs[NX_NUM_COLLISION_GROUPS][NX_NUM_COLLISION_GROUPS];
    NxConstraintDominance dominancePairs[NX_NUM_DOMINANCE_GROUPS][NX_NUM_DOMINANCE_GROUPS];
    NxFilterOp filterOps[3] = {NX_FILTEROP_AND, NX_FILTEROP_AND, NX_FILTEROP_AND};
    bool filterBool = false;
    NxGroupsMask filterConstant0;
    NxGroupsMask filterConstant1;

private:
    struct cFilter : btOverlapFilterCallback {
        explicit cFilter(cBtScene& s) : scene(s) {}
        bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
        cBtScene& scene;
    };
    cFilter filter{*this};
};

class cBtPhysicsSDK : public NxPhysicsSDK {
public:
    explicit cBtPhysicsSDK(NxUserOutputStream* stream);
    ~cBtPhysicsSDK() override;

    void setParameter(NxParameter parameter, NxReal value) override;
    NxReal getParameter(NxParameter parameter) const override;
    NxScene* createScene(const NxSceneDesc& desc) override;
    void releaseScene(NxScene& scene) override;
    NxU32 getNbScenes() const override { return NxU32(scenes.size()); }
    NxUserOutputStream* getOutputStream() const override { return stream; }
    NxTriangleMesh* createTriangleMesh(const NxStream& stream) override;
    void releaseTriangleMesh(NxTriangleMesh& mesh) override;
    NxU32 getNbTriangleMeshes() const override { return NxU32(triangleMeshes.size()); }
    NxConvexMesh* createConvexMesh(const NxStream& stream) override;
    void releaseConvexMesh(NxConvexMesh& mesh) override;
    NxU32 getNbConvexMeshes() const override { return NxU32(convexMeshes.size()); }
    void release() override { delete this; }

    NxUserOutputStream* stream;
    NxReal parameters[NX_PARAMS_NUM_VALUES];
    std::vector<cBtScene*> scenes;
    std::vector<cBtTriangleMesh*> triangleMeshes;
    std::vector<cBtConvexMesh*> convexMeshes;
};

// The closest shape along a segment among the broadphase's candidates; the
// caller's process() decides per actor and per shape which ones count.
struct cClosestShapeRay : btBroadphaseRayCallback {
    cClosestShapeRay(const btVector3& f, const btVector3& t) : from(f), to(t)
    {
        btVector3 direction = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = direction[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = direction.dot(to - from);
    }

    // Tests the segment against one shape and keeps it when it is the closest hit so far.
    void testShape(btCollisionObject* object, cBtShape* shape)
    {
        btCollisionWorld::ClosestRayResultCallback result(from, to);
        btTransform fromT(btMatrix3x3::getIdentity(), from), toT(btMatrix3x3::getIdentity(), to);
        btCollisionWorld::rayTestSingle(fromT, toT, object, shape->shape, shape->worldTransform(), result);
        if (result.hasHit() && result.m_closestHitFraction < bestFraction) {
            bestFraction = result.m_closestHitFraction;
            best = shape;
            point = result.m_hitPointWorld;
            normal = result.m_hitNormalWorld;
        }
    }

    btVector3 from, to;
    btScalar bestFraction = 2.0f;
    cBtShape* best = nullptr;
    btVector3 point, normal;
};
