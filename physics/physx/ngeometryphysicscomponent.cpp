/*
 * Turns render geometry into the collision shapes of one PhysX actor and keeps that actor and the
 * owner's transform in step. Geometries are collected first; create() then cooks each into a
 * convex hull for a dynamic body or into triangle meshes for a static one, and registers the
 * actor. After that the setters pass values on to the actor, placement freezes a dynamic body
 * until the next resolve(), and resolve() copies the pose of a moving body to the transform. The
 * functions at the end put these operations in a shared call table, through which other code
 * reaches them without knowing the class.
 */
#include "physics/physx/ngeometryphysicscomponent.h"

#include <cmath>
#include <memory>

#include "implementation/base/igeometry.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/geometryphysicscalls.h"
#include "kernel/dependencygraph.h"
#include "physics/physx/nphysics.h"
#include "physics/physx/nphysicsmaterial.h"
#include "physics/physx/nxstreams.h"

namespace {

const char* const CREATE = "cNGeometryPysicsComponent::create";

// NaN fails every ordinary comparison, so it needs its own test. A single NaN force would spread
// through the body's velocity into its pose.
bool hasNaN(const Vector3& v)
{
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

// Without an actor this does nothing, so the setters that use it may be called before create().
template <typename F>
void forEachShape(NxActor* actor, F f)
{
    if (!actor) return;
    NxShape* const* shapes = actor->getShapes();
    for (NxU32 i = 0; i < actor->getNbShapes(); ++i) f(shapes[i]);
}

} // namespace

cNGeometryPysicsComponent::cNGeometryPysicsComponent()
{
    classId = ClassID::PHYSICS_GEOMETRY_COMPONENT;
}

cNGeometryPysicsComponent::~cNGeometryPysicsComponent()
{
    // The service releases the actor with the component; no registry entry
    // may outlive it, or a later contact or ray would reach a deleted object.
    if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) physics->removeComponent(this);
}

void cNGeometryPysicsComponent::insert(cDependencyGraph* graph, int32_t value)
{
    // The link needs the owner, so the object must be set before the component enters the graph,
    // and must still be the same when remove() takes the link out.
    if (graph && object) graph->addLink(this, object, uint8_t(value), 0);
}

void cNGeometryPysicsComponent::remove(cDependencyGraph* graph)
{
    if (graph && object) graph->removeLink(this, object);
}

bool cNGeometryPysicsComponent::resolve()
{
    // Ends the hold that setPosition() and setOrientation() put on a dynamic body. The flag is
    // cleared so that the body can move again, and the sleep keeps it where it was placed until
    // something wakes it.
    if (frozen) {
        if (actor) {
            if (actor->readBodyFlag(NX_BF_FROZEN)) actor->clearBodyFlag(NX_BF_FROZEN);
            actor->putToSleep();
        }
        frozen = 0;
    }
    // A sleeping body has not moved, so the transform already holds its pose. This also skips a
    // body released just above, whose transform was written when it was placed.
    if (dynamic && actor && actor->isDynamic() && !actor->isSleeping()) {
        ITransform* transform = object ? object->getTransform() : nullptr;
        if (transform) {
            NxMat34 pose = actor->getGlobalPose();
            transform->setPosition(Vector4(pose.t.x, pose.t.y, pose.t.z, 1.0f));
            // The columns of the rotation are the body's axes in the world, the same layout that
            // setOrientation() writes.
            auto column = [&](int c) {
                NxVec3 v = pose.M.getColumn(c);
                return Vector3(v.x, v.y, v.z);
            };
            transform->setRotation(Matrix3(column(0), column(1), column(2)));
        }
    }
    valid = 1;
    return true;
}

void cNGeometryPysicsComponent::setMaterial(cNPhysicsMaterial* newMaterial)
{
    if (!newMaterial) return;
    NxMaterialIndex index = newMaterial->getMaterialIndex();
    // Reaches the shapes that exist now. create() chooses the default material itself, so a call
    // before it has no effect.
    forEachShape(actor, [&](NxShape* shape) { shape->setMaterial(index); });
}

void cNGeometryPysicsComponent::onContact(IPhysicsComponent* other, uint32_t, const Vector3&, const Vector3&, float)
{
    // Hands this component's mask to whatever dynamic geometry touches it. The classId test is
    // what makes the static_cast below valid. The receiver passes the mask on in turn only if its
    // own spreadGroupsMask is set.
    if (!spreadGroupsMask || !other || other->classId != ClassID::PHYSICS_GEOMETRY_COMPONENT) return;
    auto* geometry = static_cast<cNGeometryPysicsComponent*>(other);
    if (geometry->isDynamic()) geometry->setGroupsMask(groupsMask[0], groupsMask[1], groupsMask[2], groupsMask[3]);
}

void cNGeometryPysicsComponent::setMass(float value)
{
    // NaN is tested first because both range checks would be false for it and let it through.
    if (std::isnan(value))
        value = 1.0f;
    else if (value < MIN_MASS)
        value = MIN_MASS;
    else if (value > MAX_MASS)
        value = MAX_MASS;
    mass = value;
    if (actor && actor->isDynamic()) actor->setMass(mass);
}

void cNGeometryPysicsComponent::addForce(const Vector3& force, const Vector3& position)
{
    if (!dynamic || !actor) return;
    if (hasNaN(force)) {
        KLOG_WRN(MODULE_PHYSICS, "cNGeometryPysicsComponent::addForce", "NAN: %f %f %f", double(force.x),
                 double(force.y), double(force.z));
        return;
    }
    // The force acts at a point in world space, so away from the centre of mass it also turns the
    // body. The last argument wakes a sleeping body.
    actor->addForceAtPos(NxVec3(force.x, force.y, force.z), NxVec3(position.x, position.y, position.z), NX_FORCE,
                         true);
}

void cNGeometryPysicsComponent::addTorque(const Vector3& torque)
{
    if (!actor) return;
    if (hasNaN(torque)) {
        KLOG_WRN(MODULE_PHYSICS, "cNGeometryPysicsComponent::addTorque", "NAN: %f %f %f", double(torque.x),
                 double(torque.y), double(torque.z));
        return;
    }
    actor->addTorque(NxVec3(torque.x, torque.y, torque.z), NX_FORCE, true);
}

void cNGeometryPysicsComponent::setCollisionGroup(uint16_t group)
{
    collisionGroup = uint8_t(group);
    // Shapes and actor carry separate groups: the shapes' group decides what collides and what
    // rays hit, the actor's group which contacts are reported. Both are set, so that they agree
    // after a change.
    forEachShape(actor, [&](NxShape* shape) { shape->setGroup(group); });
    if (actor) actor->setGroup(group);
}

void cNGeometryPysicsComponent::setGroupsMask(uint32_t bits0, uint32_t bits1, uint32_t bits2, uint32_t bits3)
{
    // The copy lets getGroupsMask() and onContact() work without asking a shape, even when there
    // is no actor.
    groupsMask[0] = bits0;
    groupsMask[1] = bits1;
    groupsMask[2] = bits2;
    groupsMask[3] = bits3;
    NxGroupsMask mask{bits0, bits1, bits2, bits3};
    forEachShape(actor, [&](NxShape* shape) { shape->setGroupsMask(mask); });
}

void cNGeometryPysicsComponent::getGroupsMask(uint32_t& bits0, uint32_t& bits1, uint32_t& bits2, uint32_t& bits3)
{
    bits0 = groupsMask[0];
    bits1 = groupsMask[1];
    bits2 = groupsMask[2];
    bits3 = groupsMask[3];
}

void cNGeometryPysicsComponent::setMaxAngularVelocity(float value)
{
    if (actor) actor->setMaxAngularVelocity(value);
}

void cNGeometryPysicsComponent::addGeometry(IGeometry* geometry)
{
    // The geometry is read in create(), so it must be added before that and stay alive until then.
    // A refused append means the list is full, which is why its count serves as the limit in the
    // message.
    if (!geometries.append(geometry))
        KLOG_ERR(MODULE_PHYSICS, "cNGeometryPysicsComponent::addGeometry", "at most %u geometries",
                 unsigned(geometries.count));
}

void cNGeometryPysicsComponent::setPosition(const Vector4& position)
{
    if (actor) {
        if (actor->isDynamic()) {
            // The freeze keeps the simulation from moving the body between this placement and the
            // next resolve(), which lifts it. The transform is written directly below, because
            // resolve() does not copy the pose of a body it has just put to sleep.
            frozen = 1;
            actor->raiseBodyFlag(NX_BF_FROZEN);
        }
        actor->setGlobalPosition(NxVec3(position.x, position.y, position.z));
    }
    ITransform* transform = object ? object->getTransform() : nullptr;
    if (transform) transform->setPosition(position);
}

void cNGeometryPysicsComponent::setOrientation(const Vector4 rows[3])
{
    if (!rows) return;
    if (actor) {
        if (actor->isDynamic()) {
            frozen = 1;
            actor->raiseBodyFlag(NX_BF_FROZEN);
        }
        NxMat33 orientation;
        // Despite the parameter's name, each entry is an axis and becomes a column: rows[0] is
        // where the body's x axis points. The transform below gets the same three axes.
        for (int c = 0; c < 3; ++c) orientation.setColumn(c, NxVec3(rows[c].x, rows[c].y, rows[c].z));
        actor->setGlobalOrientation(orientation);
    }
    ITransform* transform = object ? object->getTransform() : nullptr;
    if (transform) transform->setRotation(Matrix3(rows[0].getXYZ(), rows[1].getXYZ(), rows[2].getXYZ()));
}

void cNGeometryPysicsComponent::setScale(const Vector4& value)
{
    // Zero and negative factors end up at MIN_SCALE too, so a hull is neither flattened nor
    // mirrored. Scale and offset are read while create() cooks a dynamic body, so they must be set
    // before it.
    for (int i = 0; i < 3; ++i) scale[i] = value[i] < MIN_SCALE ? MIN_SCALE : value[i];
}

void cNGeometryPysicsComponent::setOffset(const Vector4& value)
{
    for (int i = 0; i < 3; ++i) offset[i] = value[i];
}

void cNGeometryPysicsComponent::setDominanceGroup(uint8_t group)
{
    if (actor) actor->setDominanceGroup(group);
}

// Numbers the connected pieces of a mesh: triangles that share a vertex index, directly or through
// others, get the same id, and the number of pieces is returned. Only indices count, so two
// triangles that touch through separate copies of a vertex stay apart. For (0,1,2), (3,4,5),
// (2,3,6) the first gives id 0 to the third, the second opens id 1, then meets the third through
// index 3, and the merge leaves one piece. Each triangle is compared with all others, so the time
// grows with the square of their number.
uint32_t cNGeometryPysicsComponent::cutBySmoothGroup(const uint32_t* indices, uint32_t indexCount,
                                                     std::vector<int32_t>& ids)
{
    const uint32_t n = indexCount / 3;
    // -1 marks a triangle without a piece yet. Leftover indices that form no whole triangle are
    // dropped by the division above.
    ids.assign(n, -1);
    if (!indices) return 0;
    int32_t count = 0;
    auto shares = [&](uint32_t a, uint32_t b) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (indices[a * 3 + uint32_t(i)] == indices[b * 3 + uint32_t(j)]) return true;
        return false;
    };
    for (uint32_t i = 0; i < n; ++i) {
        if (ids[i] == -1) ids[i] = count++;
        for (uint32_t j = 0; j < n; ++j) {
            if (j == i || !shares(i, j)) continue;
            if (ids[j] == -1) {
                // A triangle not reached before simply joins; its own neighbours are followed when
                // i gets to it.
                ids[j] = ids[i];
            } else if (ids[j] != ids[i]) {
                int32_t hi = ids[j] > ids[i] ? ids[j] : ids[i];
                int32_t lo = ids[j] > ids[i] ? ids[i] : ids[j];
                // Two different ids can only meet while at least two pieces exist.
                KASSERT(MODULE_PHYSICS, "cNGeometryPysicsComponent::cutBySmoothGroup", count != 1);
                // Joins the two pieces under the lower id and closes the gap, so that ids stay 0
                // to count - 1. With four pieces, hi = 2 and lo = 1, id 2 becomes 1, id 3 becomes
                // 2 and count drops to 3. Unassigned triangles keep -1, as hi is at least 1.
                for (int32_t& id : ids) {
                    if (id == hi)
                        id = lo;
                    else if (id > hi)
                        --id;
                }
                --count;
            }
        }
    }
    return uint32_t(count);
}

// Cooks one triangle list into a static mesh shape. The cooker must already be initialised, which
// cookGeometry() does. The caller owns the returned descriptor; null means that cooking or
// creating the mesh failed. Each piece gets the whole vertex buffer, so its indices stay valid
// without renumbering.
NxTriangleMeshShapeDesc* cNGeometryPysicsComponent::cookTriangleMesh(cNPhysics* physics, const float* vertices,
                                                                     uint32_t nVertex, uint32_t stride,
                                                                     const std::vector<uint32_t>& indices,
                                                                     uint16_t group, NxU32 meshFlags)
{
    NxTriangleMeshDesc meshDesc;
    meshDesc.numVertices = nVertex;
    meshDesc.numTriangles = uint32_t(indices.size() / 3);
    // The stride comes in floats and PhysX wants bytes: 8 floats make 32 bytes. Normals and
    // properties between the positions are stepped over.
    meshDesc.pointStrideBytes = stride * uint32_t(sizeof(float));
    meshDesc.triangleStrideBytes = 3 * uint32_t(sizeof(uint32_t));
    meshDesc.points = vertices;
    meshDesc.triangles = indices.data();
    // No flag means 32-bit indices, which matches the uint32_t list.
    meshDesc.flags = 0;
    cMemoryWriteBuffer buffer;
    bool b = physics->getCookingInterface()->NxCookTriangleMesh(meshDesc, buffer);
    KASSERT(MODULE_PHYSICS, CREATE, b);
    if (!b) return nullptr;
    // The cooked data makes a round trip through memory: the cooker writes it to the buffer and
    // the SDK builds the mesh from the same bytes.
    cMemoryReadBuffer reader(buffer.getData(), buffer.getSize());
    auto* shape = new NxTriangleMeshShapeDesc;
    shape->meshData = physics->getSDK()->createTriangleMesh(reader);
    KASSERT(MODULE_PHYSICS, CREATE, shape->meshData != NULL);
    shape->meshFlags = meshFlags;
    shape->group = group;
    shape->materialIndex = material ? material->getMaterialIndex() : 0;
    shape->density = 1.0f;
    if (!shape->meshData) {
        delete shape;
        return nullptr;
    }
    return shape;
}

void cNGeometryPysicsComponent::cookGeometry(cNPhysics* physics, IGeometry* geometry, NxActorDesc& actorDesc,
                                             uint16_t group, std::vector<NxShapeDesc*>& made)
{
    NxCookingInterface* cooking = physics->getCookingInterface();
    if (!geometry || !cooking) return;
    // Refusals of the cooker reach the physics log like the SDK's own.
    cooking->NxInitCooking(nullptr, physXLog);

    auto* positions = static_cast<const float*>(geometry->getBuffer(IGeometry::POSITION_BUFFER, 0));
    auto* normals = geometry->getBuffer(IGeometry::NORMAL_BUFFER, 0);
    auto* indexBuffer = static_cast<const uint32_t*>(geometry->getBuffer(IGeometry::INDEX_BUFFER, 0));
    uint32_t nVertex = geometry->getBufferLength(IGeometry::POSITION_BUFFER);
    uint32_t nIndex = geometry->getBufferLength(IGeometry::INDEX_BUFFER);
    uint32_t stride = 3;
    // Equal pointers mean that positions and normals are interleaved in one buffer, along with the
    // properties. With 3 + 3 floats and one property of 2 the stride is 8, so vertex 10 starts at
    // float 80. Otherwise the positions are taken as tightly packed, 3 floats each.
    if (positions && normals == positions) {
        stride = geometry->getBufferElementCount(IGeometry::POSITION_BUFFER, 0) +
                 geometry->getBufferElementCount(IGeometry::NORMAL_BUFFER, 0);
        for (uint8_t i = 0; i < geometry->getNProperty(); ++i)
            stride += geometry->getBufferElementCount(IGeometry::PROPERTY_BUFFER, i);
    }
    // A geometry without vertices or triangles has nothing to cook.
    if (!positions || !indexBuffer || nVertex == 0 || nIndex < 3 || stride < 3) {
        KLOG_ERR(MODULE_PHYSICS, CREATE, "geometry without vertices or triangles skipped");
        // Each way out after NxInitCooking has to close the cooker again.
        cooking->NxCloseCooking();
        return;
    }
    // Drops an incomplete last triangle: 10 indices leave 9.
    const uint32_t nUsedIndex = nIndex - nIndex % 3;

    if (dynamic) {
        // The hull is cooked from a packed copy with scale and offset applied, in that order: a
        // coordinate of 1.5 with scale 2 and offset 0.5 becomes 2.5. The offset is therefore in
        // scaled units.
        std::vector<float> scaled(size_t(nVertex) * 3);
        for (uint32_t v = 0; v < nVertex; ++v)
            for (int c = 0; c < 3; ++c)
                scaled[size_t(v) * 3 + size_t(c)] = scale[c] * positions[size_t(v) * stride + size_t(c)] - offset[c];
        NxConvexMeshDesc convexDesc;
        convexDesc.numVertices = nVertex;
        convexDesc.numTriangles = nUsedIndex / 3;
        convexDesc.pointStrideBytes = 3 * uint32_t(sizeof(float));
        convexDesc.triangleStrideBytes = 3 * uint32_t(sizeof(uint32_t));
        convexDesc.points = scaled.data();
        convexDesc.triangles = indexBuffer;
        // The cooker builds the hull around the points itself, so hollows in the geometry are
        // filled for collision.
        convexDesc.flags = NX_CF_COMPUTE_CONVEX;
        auto buffer = std::make_unique<cMemoryWriteBuffer>();
        bool b = cooking->NxCookConvexMesh(convexDesc, *buffer);
        KASSERT(MODULE_PHYSICS, CREATE, b);
        if (b) {
            auto* shape = new NxConvexShapeDesc;
            cMemoryReadBuffer reader(buffer->getData(), buffer->getSize());
            shape->meshData = physics->getSDK()->createConvexMesh(reader);
            KASSERT(MODULE_PHYSICS, CREATE, shape->meshData != NULL);
            shape->group = group;
            shape->materialIndex = material ? material->getMaterialIndex() : 0;
            shape->density = 1.0f;
            // A shape without its mesh would only make the descriptor invalid.
            if (shape->meshData) {
                actorDesc.shapes.push_back(shape);
                // The actor descriptor only points at the shapes; made remembers them so that
                // create() can delete them once the actor is registered.
                made.push_back(shape);
            } else {
                delete shape;
            }
        }
    } else if (splitBySmoothGroup) {
        std::vector<int32_t> ids;
        // One shape per connected piece. Every id below nPiece has at least one triangle, so no
        // empty mesh is cooked.
        uint32_t nPiece = cutBySmoothGroup(indexBuffer, nUsedIndex, ids);
        for (uint32_t piece = 0; piece < nPiece; ++piece) {
            std::vector<uint32_t> pieceIndices;
            for (uint32_t t = 0; t < ids.size(); ++t)
                if (ids[t] == int32_t(piece))
                    pieceIndices.insert(pieceIndices.end(), indexBuffer + t * 3, indexBuffer + t * 3 + 3);
            NxShapeDesc* shape = cookTriangleMesh(physics, positions, nVertex, stride, pieceIndices, group,
                                                  NX_MESH_SMOOTH_SPHERE_COLLISIONS);
            if (shape) {
                actorDesc.shapes.push_back(shape);
                made.push_back(shape);
            }
        }
    } else {
        std::vector<uint32_t> all(indexBuffer, indexBuffer + nUsedIndex);
        NxShapeDesc* shape = cookTriangleMesh(physics, positions, nVertex, stride, all, group, 0);
        if (shape) {
            actorDesc.shapes.push_back(shape);
            made.push_back(shape);
        }
    }
    cooking->NxCloseCooking();
}

void cNGeometryPysicsComponent::create(cNPhysics* physics, uint16_t group)
{
    if (!KCHECK(MODULE_PHYSICS, CREATE, physics != NULL)) return;
    // Must come before the cooking loop, which puts this material's index in each shape.
    material = physics->getMaterial("default");

    NxActorDesc actorDesc;
    NxBodyDesc bodyDesc;
    if (dynamic) {
        bodyDesc.mass = 100.0f;
        // The body is what makes the actor dynamic; without it PhysX creates a static one.
        // bodyDesc is only pointed at, so it has to live until registerActor() returns.
        actorDesc.body = &bodyDesc;
        // A loose object's contacts are reported by the group it collides in
        // from the start, as after any later change of group, so the game's
        // rules for which pairs report reach it before it is first moved.
        // Level geometry keeps contact group 0: the cars' own contact lists
        // hear of the road, the kerbs and the poles through it.
        actorDesc.group = group;
    }
    std::vector<NxShapeDesc*> made;
    for (uint8_t i = 0; i < geometries.count; ++i) cookGeometry(physics, geometries[i], actorDesc, group, made);

    collisionGroup = uint8_t(group);
    KASSERT(MODULE_PHYSICS, CREATE, actorDesc.isValid());
    // Passing this ties the actor to the component, so the service can find the component for it.
    actor = physics->registerActor(actorDesc, this);
    KASSERT(MODULE_PHYSICS, CREATE, actor != NULL);
    KASSERT(MODULE_PHYSICS, CREATE, !dynamic || (actor && actor->isDynamic()));
    if (actor) {
        // A loose object starts asleep and stays where it is put until something wakes it, instead
        // of settling as soon as the level starts.
        if (dynamic && actor->isDynamic()) actor->putToSleep();
        forEachShape(actor, [](NxShape* shape) { shape->setFlag(NX_SF_VISUALIZATION, true); });
    }
    // Kept until here because actorDesc still points at them during registration.
    for (NxShapeDesc* shape : made) delete shape;
}

cBase* createGeometryPhysicsComponent()
{
    return new cNGeometryPysicsComponent;
}

namespace {

// Gives null for a null component or one of another class, and the assert reports it; the callers
// test the result before use.
cNGeometryPysicsComponent* geometryComponent(IPhysicsComponent* component)
{
    auto* geometry = dynamic_cast<cNGeometryPysicsComponent*>(component);
    KASSERT(MODULE_PHYSICS, "cNGeometryPysicsComponent", geometry != NULL);
    return geometry;
}

} // namespace

// The component has no box, ground or dynamic-mode settings: those calls stay
// null and the callers skip them.
void installGeometryPhysicsCalls()
{
    // The table is shared, so filling it here changes what all its users call.
    tGeometryPhysicsCalls& calls = geometryPhysicsCalls();
    calls.addGeometry = [](IPhysicsComponent* component, IGeometry* geometry) {
        if (auto* c = geometryComponent(component)) c->addGeometry(geometry);
    };
    calls.setDynamic = [](IPhysicsComponent* component, bool dynamic) {
        if (auto* c = geometryComponent(component)) c->setDynamic(dynamic);
    };
    calls.create = [](IPhysicsComponent* component, IPhysics* physics, uint16_t group) {
        auto* c = geometryComponent(component);
        auto* service = dynamic_cast<cNPhysics*>(physics);
        if (c && KCHECK(MODULE_PHYSICS, CREATE, service != NULL)) c->create(service, group);
    };
    calls.place = [](IPhysicsComponent* component, const Vector4& position, const Vector4 axes[3]) {
        // Unlike the calls above this one casts without the assert, so a component of another
        // class is passed over silently.
        auto* c = dynamic_cast<cNGeometryPysicsComponent*>(component);
        if (!c) return;
        // Both calls freeze a dynamic body, and the next resolve() releases it once for the two.
        c->setOrientation(axes);
        c->setPosition(position);
    };
}

void removeGeometryPhysicsCalls()
{
    // A fresh table replaces all entries at once, so none of the functions installed above stays
    // reachable through it.
    geometryPhysicsCalls() = tGeometryPhysicsCalls();
}
